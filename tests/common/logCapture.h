#pragma once

// The program's file logger, started for a test process and read back, so that a test can check
// what a call logged (or that it logged nothing). Needs the program's shared library: link
// QovTestLogSupport.
//
//   QovTest::CLogCapture m_log{QStringLiteral("tst_foo")};
//   void initTestCase() { m_log.start(); }
//   ...
//   m_log.newLines();                        // forget what came before
//   helper(nullptr);
//   QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 1);

#include <testFiles.h>

#include <loggerSupport/loggerInterface.h>
#include <storageLocation/storageLocation.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace QovTest {

class CLogCapture final
{
public:
    // Reads the log file "<name>.txt" of the program's log folder.
    explicit CLogCapture(QString name)
        : m_name(std::move(name))
    {
    }

    // Points the storage locations at the default preferences and starts the file logger.
    // Once per process, from initTestCase(); what was logged before is skipped by newLines().
    void start()
    {
        using namespace QOV_ztnv7;
        CStorageLocation::initializeFromPreferencesFile(CStorageLocation::getDefaultPreferencesFilePath());
        initLogger(m_name, LoggerType::File);
        m_seen = mark();
    }

    QString path() const { return QOV_ztnv7::CStorageLocation::loggerFilesPath() + m_name + QStringLiteral(".txt"); }

    // Everything logged so far.
    QString text() const { return readTextFile(path()); }

    // Where the log ends now; since(mark) gives only what is logged later.
    qsizetype mark() const { return text().size(); }
    QString since(qsizetype mark) const { return text().mid(mark); }

    // The lines logged since the last newLines() or countNew() (or since start()).
    QStringList newLines()
    {
        const QString all = text();
        const QString fresh = all.mid(m_seen);
        m_seen = all.size();
        return fresh.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // How many of the lines logged since the last newLines() or countNew() contain `text`.
    int countNew(const QString& text)
    {
        int count = 0;
        for (const QString& line : newLines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

    // Whether a log line's text names the logging function twice, as
    // "C::f: C::f: ...", "ns::f: f: ..." or "C::f: C::g: ...", or an
    // assertion's message does after its source position ("C::f: ASSERT_X
    // in file line 9:f: ..."): the logging macro names the function already,
    // so a message must not start with a function's name.
    static bool namesItsFunctionTwice(const QString& line)
    {
        static const QRegularExpression twice(
            QStringLiteral(R"( - (?:[^\s:]+::)*([^\s:]+): (?:ASSERT\S* in \S+ line \d+:)?)"
                           R"((?:(?:[^\s:]+::)*\1|[^\s:]+(?:::[^\s:]+)+): )"));
        return twice.match(line).hasMatch();
    }

    // The lines logged so far that name their function twice.
    QStringList linesNamingTheirFunctionTwice() const
    {
        QStringList found;
        for (const QString& line : text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (namesItsFunctionTwice(line))
                found << line;
        return found;
    }

private:
    QString m_name;
    qsizetype m_seen = 0;
};

} // namespace QovTest
