#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

struct CLogLine
{
    QString level;
    QString text;
};

// One user account: a private HOME in which the log writer runs.
class CUserHome
{
public:
    CUserHome()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
    }

    QString logsFolder() const { return m_home.path() + QStringLiteral("/data/Qov_Labs/Qov Tintora 7/Logs/"); }
    QString logFile(const QString& suffix = QString(), const QString& name = QStringLiteral("ztnv7")) const
    {
        return logsFolder() + name + QStringLiteral(".txt") + suffix;
    }
    QString path(const QString& name) const { return m_home.filePath(name); }

    // Starts the log writer and leaves it running.
    std::unique_ptr<QProcess> start(const QStringList& arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QovBuildTree::qPath(QOV_LOG_WRITER), arguments);
        return process;
    }
    static bool ended(QProcess& process)
    {
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }
    bool run(const QStringList& arguments) const { return ended(*start(arguments)); }

    QList<CLogLine> lines(const QString& suffix = QString(), const QString& name = QStringLiteral("ztnv7")) const
    {
        const QRegularExpression layout(QStringLiteral("^(\\d+) \\[(\\d+)\\] (DEBUG|INFO|WARN|ERROR|FATAL) %1\\.txt <> - (.*)$")
                                            .arg(QRegularExpression::escape(name)));
        QList<CLogLine> result;
        const QString content = QovTest::readTextFile(logFile(suffix, name));
        for (const QString& line : content.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = layout.match(line);
            if (!match.hasMatch()) {
                qWarning() << "line out of layout:" << line;
                return {};
            }
            result.append({match.captured(3), match.captured(4)});
        }
        return result;
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
};

// Index of the first line whose text ends with `text`, or -1.
int indexOfText(const QList<CLogLine>& lines, const QString& text)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).text.endsWith(text))
            return i;
    return -1;
}

// How often each of the lines "<tag> 0" to "<tag> <count - 1>" is in `lines`, as the
// numbers that are not there exactly once ("7 x0", "9 x2"); empty when each is.
QStringList notOnce(const QList<CLogLine>& lines, const QString& tag, int count)
{
    QList<int> seen(count, 0);
    static const QRegularExpression numbered(QStringLiteral(": (\\S+) (\\d+)$"));
    for (const CLogLine& line : lines) {
        const QRegularExpressionMatch match = numbered.match(line.text);
        if (match.hasMatch() && match.captured(1) == tag && match.captured(2).toInt() < count)
            ++seen[match.captured(2).toInt()];
    }
    QStringList wrong;
    for (int n = 0; n < count; ++n)
        if (seen.at(n) != 1)
            wrong << QStringLiteral("%1 x%2").arg(n).arg(seen.at(n));
    return wrong;
}

// Marks the point a held log writer waits for (--hold-until).
bool release(const QString& path)
{
    return QovTest::writeFile(path, "go");
}

} // namespace

class CLoggerTest : public QObject
{
    Q_OBJECT
private slots:
    // A new log file starts with the header, the storage lines, then the lines collected before start.
    void headerAndEarlyBufferReplay()
    {
        CUserHome home;
        QVERIFY(home.run({"--collect", "W:early warning", "--collect", "D:early debug", "--line", "E:after start"}));
        const QList<CLogLine> lines = home.lines();
        QVERIFY(lines.size() > 14);

        const QString prefix = QStringLiteral("QOV_ztnv7::initLogger: ");
        QCOMPARE(lines.at(0).text, QStringLiteral("Logger::getInstance(QovLogger)"));
        QVERIFY(lines.at(1).text.startsWith(prefix + QStringLiteral("Current time (UTC): ")));
        const QDateTime stamp = QDateTime::fromString(lines.at(1).text.mid(prefix.size() + 20), Qt::ISODate);
        QVERIFY(stamp.isValid());
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 120);
        QVERIFY(lines.at(2).text.startsWith(prefix + QStringLiteral("Current timestamp: ")));
        QCOMPARE(lines.at(3).text, prefix + QStringLiteral("Qov Tintora 7 Version: 7.11.0.566"));
        QVERIFY(QRegularExpression(QStringLiteral("^UserID: [0-9a-f-]{36}$"))
                    .match(lines.at(4).text.mid(prefix.size()))
                    .hasMatch());
        QCOMPARE(lines.at(5).text, prefix + QStringLiteral("QovFramework version: 24.13.1.3"));
        QVERIFY(QRegularExpression(QStringLiteral("^App branch name: '.+', hash: '[0-9a-f]{9}'$"))
                    .match(lines.at(6).text.mid(prefix.size()))
                    .hasMatch());
        QCOMPARE(lines.at(7).text, prefix + QStringLiteral("Configuration: Release"));
        QCOMPARE(lines.at(8).text, prefix + QStringLiteral("Build type: Product"));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(lines.at(i).level, QStringLiteral("INFO"));

        const QString storage = QStringLiteral("QOV_ztnv7::CStorageLocation::logInformation: ");
        QCOMPARE(lines.at(9).text,
                 storage + QStringLiteral("Preferences file path: ")
                     + home.logsFolder().replace(QStringLiteral("Logs/"), QStringLiteral("Preferences.ini")));
        QVERIFY(lines.at(10).text.startsWith(storage + QStringLiteral("Data directory: ")));
        QVERIFY(lines.at(11).text.startsWith(storage + QStringLiteral("CafDb file path: ")));
        QVERIFY(lines.at(12).text.startsWith(storage + QStringLiteral("Caf modules path: ")));

        // Replayed in order of collection, each at its own level, before later lines.
        const int warning = indexOfText(lines, QStringLiteral("early warning"));
        const int debug = indexOfText(lines, QStringLiteral("early debug"));
        const int setter = indexOfText(
            lines, QStringLiteral("QOV_ztnv7::CStorageLocation::setDataDirectory: Data directory path is set to ")
                       + home.logsFolder().chopped(5));
        const int after = indexOfText(lines, QStringLiteral(": after start"));
        QVERIFY(warning > 12);
        QVERIFY(debug == warning + 1);
        QVERIFY(setter > debug);
        QVERIFY(after > setter);
        QCOMPARE(lines.at(warning).level, QStringLiteral("WARN"));
        QCOMPARE(lines.at(debug).level, QStringLiteral("DEBUG"));
        QCOMPARE(lines.at(after).level, QStringLiteral("ERROR"));
    }

    // The stored threshold letter decides which levels reach the file.
    void thresholds_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("kept");
        const QStringList all = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
        QTest::newRow("D") << "D" << all;
        QTest::newRow("I") << "I" << QStringList{"INFO", "WARN", "ERROR", "FATAL"};
        QTest::newRow("W") << "W" << QStringList{"WARN", "ERROR", "FATAL"};
        QTest::newRow("lower-case e") << "e" << QStringList{"ERROR", "FATAL"};
        QTest::newRow("F") << "F" << QStringList{"FATAL"};
        QTest::newRow("A") << "A" << all;
        QTest::newRow("unknown letter") << "Q" << all;
        QTest::newRow("empty") << "" << all;
    }
    void thresholds()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, kept);
        CUserHome home;
        QVERIFY(home.run({"--level", level, "--collect", "D:c-debug", "--collect", "I:c-info", "--collect", "W:c-warn",
                          "--line", "D:l-debug", "--line", "I:l-info", "--line", "W:l-warn", "--line", "E:l-error",
                          "--line", "F:l-fatal"}));
        const QList<CLogLine> lines = home.lines();
        QSet<QString> seen;
        for (const CLogLine& line : lines)
            seen.insert(line.level);
        for (const char* name : {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"})
            QCOMPARE(seen.contains(QLatin1String(name)), kept.contains(QLatin1String(name)));
        QCOMPARE(!lines.isEmpty() && lines.first().text == QStringLiteral("Logger::getInstance(QovLogger)"),
                 kept.contains("INFO"));
        QCOMPARE(indexOfText(lines, QStringLiteral("c-debug")) >= 0, kept.contains("DEBUG"));
        QCOMPARE(indexOfText(lines, QStringLiteral("c-warn")) >= 0, kept.contains("WARN"));
    }

    // Letters other than D, I, W, E and F are written at INFO.
    void unknownLineLetterIsInfo()
    {
        CUserHome home;
        QVERIFY(home.run({"--line", "x:odd letter", "--line", "A:all letter", "--line", "w:lower warning"}));
        const QList<CLogLine> lines = home.lines();
        const auto levelOf = [&](const char* text) {
            const int index = indexOfText(lines, QString::fromLatin1(text));
            return index < 0 ? QString() : lines.at(index).level;
        };
        QCOMPARE(levelOf(": odd letter"), QStringLiteral("INFO"));
        QCOMPARE(levelOf(": all letter"), QStringLiteral("INFO"));
        QCOMPARE(levelOf(": lower warning"), QStringLiteral("WARN"));
    }

    // Each start rolls the previous file to .1; twelve starts leave eleven files.
    void rotationAtStart()
    {
        CUserHome home;
        for (int run = 1; run <= 12; ++run)
            QVERIFY(home.run({"--line", QStringLiteral("I:run %1").arg(run)}));
        const QStringList files = QDir(home.logsFolder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 11);
        QVERIFY(indexOfText(home.lines(), QStringLiteral(": run 12")) >= 0);
        QVERIFY(indexOfText(home.lines(QStringLiteral(".1")), QStringLiteral(": run 11")) >= 0);
        QVERIFY(indexOfText(home.lines(QStringLiteral(".10")), QStringLiteral(": run 2")) >= 0);
        QVERIFY(!QFile::exists(home.logFile(QStringLiteral(".11"))));
    }

    // A run that writes past 1 MiB rolls over during the run.
    void rotationDuringRun()
    {
        CUserHome home;
        QVERIFY(home.run({"--fill", "2500000"}));
        QVERIFY(QFile::exists(home.logFile(QStringLiteral(".2"))));
        QVERIFY(QFileInfo(home.logFile()).size() <= 1048576 + 1024);
        QVERIFY(QFileInfo(home.logFile(QStringLiteral(".1"))).size() > 1000000);
    }

    // A log file several processes write: the one that claimed it first writes on while launches
    // that join it (as a launch handing its files to the running program does) add their lines;
    // every line of each stays, whole, once, and only the owner's start made a backup.
    void joinedLinesStayBesideTheOwners()
    {
        CUserHome home;
        const QString done = home.path(QStringLiteral("done"));
        const auto owner = home.start({"--lines", "owner", "200", "5", "--hold-until", done});
        QTRY_VERIFY(indexOfText(home.lines(), QStringLiteral(": owner 5")) >= 0);
        constexpr int kLaunches = 6;
        for (int launch = 0; launch < kLaunches; ++launch)
            QVERIFY(home.run({"--start", "join", "--lines", QStringLiteral("launch%1").arg(launch), "30", "2"}));
        QVERIFY(release(done));
        QVERIFY(CUserHome::ended(*owner));
        const QList<CLogLine> lines = home.lines();
        QVERIFY2(!lines.isEmpty(), "a line is cut or written over");
        QCOMPARE(notOnce(lines, QStringLiteral("owner"), 200), QStringList());
        for (int launch = 0; launch < kLaunches; ++launch)
            QCOMPARE(notOnce(lines, QStringLiteral("launch%1").arg(launch), 30), QStringList());
        QCOMPARE(QDir(home.logsFolder()).entryList(QDir::Files), QStringList({"ztnv7.txt", "ztnv7.txt.1"}));
    }

    // While the owner runs, a second run that would claim the file (a program's start, a host's
    // launch) finds it held: it adds its lines and rolls nothing over.
    void aHeldFileIsNotRolledByAnotherStart()
    {
        CUserHome home;
        const QString done = home.path(QStringLiteral("done"));
        const auto owner = home.start({"--lines", "owner", "60", "10", "--hold-until", done});
        QTRY_VERIFY(indexOfText(home.lines(), QStringLiteral(": owner 1")) >= 0);
        QVERIFY(home.run({"--line", "I:a second start"}));
        QVERIFY(home.run({"--start", "own", "--line", "I:a start after the instance check"}));
        QVERIFY(release(done));
        QVERIFY(CUserHome::ended(*owner));
        const QList<CLogLine> lines = home.lines();
        QVERIFY(indexOfText(lines, QStringLiteral(": a second start")) >= 0);
        QVERIFY(indexOfText(lines, QStringLiteral(": a start after the instance check")) >= 0);
        QCOMPARE(notOnce(lines, QStringLiteral("owner"), 60), QStringList());
        QCOMPARE(QDir(home.logsFolder()).entryList(QDir::Files), QStringList({"ztnv7.txt", "ztnv7.txt.1"}));
        // Once the owner has gone, the next start claims the file again and begins a new one.
        QVERIFY(home.run({"--line", "I:the next session"}));
        QVERIFY(indexOfText(home.lines(QStringLiteral(".1")), QStringLiteral(": owner 59")) >= 0);
    }

    // A launch beside the owner that writes past the size rolls the file over; the owner's next
    // lines go into the new file, which stays near its size.
    void aRollOverByAnotherWriterIsFollowed()
    {
        CUserHome home;
        const QString done = home.path(QStringLiteral("done"));
        const QString filled = home.path(QStringLiteral("filled"));
        const auto owner = home.start({"--lines", "before", "3", "0", "--hold-until", filled, "--lines", "after",
                                       "3", "0", "--hold-until", done});
        QTRY_VERIFY(indexOfText(home.lines(), QStringLiteral(": before 2")) >= 0);
        QVERIFY(home.run({"--start", "join", "--fill", "1500000"}));
        QVERIFY(release(filled));
        QTRY_VERIFY(indexOfText(home.lines(), QStringLiteral(": after 2")) >= 0);
        QVERIFY(release(done));
        QVERIFY(CUserHome::ended(*owner));
        QVERIFY(QFileInfo(home.logFile()).size() <= 1048576 + 1024);
        QVERIFY(QFile::exists(home.logFile(QStringLiteral(".2"))));
        QCOMPARE(notOnce(home.lines(), QStringLiteral("after"), 3), QStringList());
    }

    // Helpers that add to a file their starter claimed: the starter rolled the last batch's file
    // over once, and every helper's line is in the new one.
    void helpersAddToTheFileTheirStarterClaimed()
    {
        CUserHome home;
        const QString helpers = QStringLiteral("helpers");
        QVERIFY(home.run({"--name", helpers, "--start", "append", "--line", "I:the last batch"}));
        const QString done = home.path(QStringLiteral("done"));
        const auto starter = home.start({"--name", "starter", "--claim", helpers, "--line", "I:claimed",
                                         "--hold-until", done});
        QTRY_VERIFY(indexOfText(home.lines(QString(), QStringLiteral("starter")), QStringLiteral(": claimed")) >= 0);
        constexpr int kHelpers = 12;
        for (int helper = 0; helper < kHelpers; ++helper)
            QVERIFY(home.run({"--name", helpers, "--start", "append", "--line", QStringLiteral("I:helper %1").arg(helper)}));
        QVERIFY(release(done));
        QVERIFY(CUserHome::ended(*starter));
        QCOMPARE(notOnce(home.lines(QString(), helpers), QStringLiteral("helper"), kHelpers), QStringList());
        QVERIFY(indexOfText(home.lines(QStringLiteral(".1"), helpers), QStringLiteral(": the last batch")) >= 0);
        QVERIFY(!QFile::exists(home.logFile(QStringLiteral(".2"), helpers)));
    }

    // Threads that log (directly and through Qt's messages) while a waiting file starts: every
    // line reaches the file once.
    void linesLoggedWhileTheFileStartsAllArrive()
    {
        CUserHome home;
        constexpr int kThreads = 8;
        QVERIFY(home.run({"--start", "own", "--race", QString::number(kThreads)}));
        const QList<CLogLine> lines = home.lines();
        QVERIFY(!lines.isEmpty());
        static const QRegularExpression raced(QStringLiteral("race (\\d+) (\\d+)"));
        QList<QList<int>> seen(kThreads, QList<int>(500, 0));
        for (const CLogLine& line : lines) {
            const QRegularExpressionMatch match = raced.match(line.text);
            if (match.hasMatch())
                ++seen[match.captured(1).toInt()][match.captured(2).toInt()];
        }
        QStringList wrong;
        for (int t = 0; t < kThreads; ++t)
            for (int n = 0; n < 500; ++n)
                if (seen[t][n] != 1)
                    wrong << QStringLiteral("thread %1 line %2: x%3").arg(t).arg(n).arg(seen[t][n]);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QLatin1Char('\n'))));
    }

    // Storing "0" under loggerEnabled really stops file logging.
    void disabledLoggerWritesNothing()
    {
        CUserHome home;
        QVERIFY(home.run({"--disable", "--line", "E:should not appear"}));
        QVERIFY(!QFile::exists(home.logFile()));
    }

    // A second start keeps the first logger, logs the assertion line and a second header.
    void secondStartAsserts()
    {
        CUserHome home;
        QVERIFY(home.run({"--twice"}));
        const QList<CLogLine> lines = home.lines();
        int assertion = -1;
        int headers = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).text.contains(QStringLiteral("ASSERT_X_RETURN in "))
                && lines.at(i).text.endsWith(QStringLiteral(":Logger is initialized several times"))) {
                assertion = i;
                QCOMPARE(lines.at(i).level, QStringLiteral("ERROR"));
            }
            if (lines.at(i).text.startsWith(QStringLiteral("QOV_ztnv7::initLogger: Build type: ")))
                ++headers;
        }
        QVERIFY(assertion > 0);
        QCOMPARE(headers, 2);
    }

    // Qt messages go into the same file at their level.
    void qtMessagesAreLogged()
    {
        CUserHome home;
        QVERIFY(home.run({"--qt-warning", "qt says hi"}));
        const QList<CLogLine> lines = home.lines();
        bool found = false;
        for (const CLogLine& line : lines) {
            if (line.text.startsWith(QStringLiteral("qt says hi ("))) {
                found = true;
                QCOMPARE(line.level, QStringLiteral("WARN"));
                QVERIFY(
                    QRegularExpression(QStringLiteral("^qt says hi \\(.*:\\d+, .*\\)$")).match(line.text).hasMatch());
            }
        }
        QVERIFY(found);
    }
};

QOV_TEST_GUILESS_MAIN(CLoggerTest)
#include "tst_logger.moc"
