#pragma once

// Reads back what a test process wrote to its own log file, so tests can
// check that a helper logged (or did not log) a failure.

#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>
#include <storageLocation/storageLocation.h>

#include <QString>
#include <QStringList>

class CCeTestLog
{
public:
    // Starts the file logger "<name>.txt" of this test process.
    explicit CCeTestLog(const QString& name)
        : m_name(name)
    {
    }

    void start()
    {
        using namespace QOV_ztnv7;
        CStorageLocation::initializeFromPreferencesFile(CStorageLocation::getDefaultPreferencesFilePath());
        initLogger(m_name, LoggerType::File);
        newLines();
    }

    // The lines written since the last call.
    QStringList newLines()
    {
        const QString content =
            QovTest::readTextFile(QOV_ztnv7::CStorageLocation::loggerFilesPath() + m_name + QStringLiteral(".txt"));
        const QString fresh = content.mid(m_seen);
        m_seen = content.size();
        return fresh.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // How many of the lines written since the last call contain `text`.
    int countNew(const QString& text)
    {
        int count = 0;
        for (const QString& line : newLines())
            if (line.contains(text))
                ++count;
        return count;
    }

private:
    QString m_name;
    qsizetype m_seen = 0;
};
