#pragma once

#include <QByteArray>
#include <QList>

namespace QovTest {

struct SRawRun
{
    int exitCode = -1; // -1 when the program could not start or did not exit normally
    QByteArray output; // standard output, byte for byte
};

// Runs a program with exactly these argument bytes (argv[0] is the program),
// standard input empty and standard error discarded, and waits for it. Unlike
// QProcess it passes bytes that are not UTF-8 unchanged, and it keeps the
// calling process's resource limits and ignored signals, so a file-size limit
// set by the test applies to the program too.
SRawRun runRaw(const QByteArray& program, const QList<QByteArray>& arguments);

} // namespace QovTest
