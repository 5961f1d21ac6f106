#pragma once

// Starts the file logger of a test program and reads back what it wrote.

#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>
#include <storageLocation/storageLocation.h>

namespace UtilsTest {

inline QString logFilePath(const QString& name)
{
    return QOV_ztnv7::CStorageLocation::loggerFilesPath() + name + QStringLiteral(".txt");
}

// Call once, from initTestCase().
inline void startFileLogger(const QString& name)
{
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    QOV_ztnv7::initLogger(name, QOV_ztnv7::LoggerType::File);
}

// Size of the log file now; pass it to logSince() to see only later lines.
inline qsizetype logMark(const QString& name)
{
    return QovTest::readTextFile(logFilePath(name)).size();
}

inline QString logSince(const QString& name, qsizetype mark)
{
    return QovTest::readTextFile(logFilePath(name)).mid(mark);
}

} // namespace UtilsTest
