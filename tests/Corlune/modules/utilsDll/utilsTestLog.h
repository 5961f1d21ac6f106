#pragma once

// The earlier form of QovTest::CLogCapture (logCapture.h), kept for the tests that still call it;
// new tests use CLogCapture.

#include <logCapture.h>

namespace UtilsTest {

inline QString logFilePath(const QString& name)
{
    return QovTest::CLogCapture(name).path();
}

// Call once, from initTestCase().
inline void startFileLogger(const QString& name)
{
    QovTest::CLogCapture(name).start();
}

// Size of the log file now; pass it to logSince() to see only later lines.
inline qsizetype logMark(const QString& name)
{
    return QovTest::CLogCapture(name).mark();
}

inline QString logSince(const QString& name, qsizetype mark)
{
    return QovTest::CLogCapture(name).since(mark);
}

} // namespace UtilsTest
