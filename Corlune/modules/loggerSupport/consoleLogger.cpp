/*
 * Prints each line to standard output behind a prefix of process, thread and time in milliseconds
 * since the epoch.
 */
#include "consoleLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cinttypes>
#include <cstdio>

namespace QOV_ztnv7 {

void CConsoleLoggerWrapper::log(char /*level*/, const char* text) const
{
    QThread* thread = QThread::currentThread();
    const QByteArray threadName = thread ? thread->objectName().toUtf8() : QByteArray();
    const auto threadId = reinterpret_cast<std::uintptr_t>(QThread::currentThreadId());
    // The line break comes first, so the text ends without one; a null text prints as empty.
    std::printf("\n[Process: %lld Thread: %016" PRIXPTR "(%s) Time: %lld] %s",
                static_cast<long long>(QCoreApplication::applicationPid()), threadId, threadName.constData(),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), text ? text : "");
    std::fflush(stdout);
}

} // namespace QOV_ztnv7
