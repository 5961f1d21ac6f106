/*
 * Prepares a process before it does any other work. The home folder is settled first, since a
 * failure there ends the start without touching anything else. The heap and stack limits come
 * next, and the pool threads last, because a default stack size applies only to threads created
 * after it is set. A missing home folder is returned to the caller as false, while a shortage of
 * threads ends the process on the spot.
 */
#include "processStart.h"

#include <utilsDll/tasks/poolThreads.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOV_ztnv7::ProcessStart {

namespace {

constexpr char kHomeVariable[] = "HOME";

// Why `path` cannot be the home folder; empty when it can.
QString homeFolderProblem(const QByteArray& path)
{
    const QString shown = QFile::decodeName(path);
    if (!path.startsWith('/'))
        return QStringLiteral("\"%1\" is not an absolute path").arg(shown);
    // Cleaning the path first also catches other spellings of the root folder, such as "//" or
    // "/home/..".
    if (QDir::cleanPath(shown) == QLatin1String("/"))
        return QStringLiteral("it is the root folder");
    struct stat info;
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" is not an existing folder").arg(shown);
    return {};
}

// The home folder the password database names for the effective user.
bool passwordDatabaseHome(QByteArray& home, QString& problem)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no suggestion; 16384 bytes are used then.
    std::vector<char> buffer(size_t(suggested > 0 ? suggested : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    int error = 0;
    // ERANGE means that the buffer is too small for the entry. From 16384 bytes it doubles at most
    // six times, to 1 MiB, and then the error is left to stand.
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    // An unknown user id is not an error for getpwuid_r: it returns 0 and leaves `found` null.
    if (error != 0 || !found || !found->pw_dir || !*found->pw_dir) {
        problem = QStringLiteral("HOME is not set, and the password database names no home folder for user id %1")
                      .arg(::geteuid());
        return false;
    }
    // pw_dir points into the local buffer, so the name is copied out before the function returns.
    home = QByteArray(found->pw_dir);
    const QString why = homeFolderProblem(home);
    if (!why.isEmpty()) {
        problem = QStringLiteral("HOME is not set, and the home folder of user id %1 in the password database cannot "
                                 "be used: %2")
                      .arg(::geteuid())
                      .arg(why);
        return false;
    }
    return true;
}

void boundHeapArenas()
{
    ::mallopt(M_ARENA_MAX, kHeapArenas);
}

// Threads made without a size of their own (QThread, QThreadPool, std::thread) take this one.
void boundThreadStacks()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    size_t current = 0;
    // The default is only ever lowered: 8 MiB becomes kThreadStackBytes (2 MiB), while 1 MiB stays
    // as it is. When a call fails, the system's default remains.
    if (::pthread_attr_getstacksize(&attributes, &current) == 0 && (current == 0 || current > kThreadStackBytes)
        && ::pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

} // namespace

bool settleHomeFolder(QString* problem)
{
    QString why;
    const QByteArray set = qgetenv(kHomeVariable);
    if (!set.isEmpty()) {
        // A HOME that is set but unusable is an error. It is not replaced from the password
        // database, so the user learns that the setting is wrong.
        why = homeFolderProblem(set);
        if (!why.isEmpty())
            why = QStringLiteral("HOME cannot be used: %1").arg(why);
    } else {
        QByteArray home;
        if (passwordDatabaseHome(home, why))
            qputenv(kHomeVariable, home);
    }
    if (problem)
        *problem = why;
    return why.isEmpty();
}

bool prepare(const char* programName)
{
    QString problem;
    if (!settleHomeFolder(&problem)) {
        std::fprintf(stderr, "%s: cannot start without a home folder: %s. Set HOME to your home folder.\n",
                     programName && *programName ? programName : "ztnv7", problem.toLocal8Bit().constData());
        return false;
    }
    boundHeapArenas();
    boundThreadStacks();
    // Qt converts and scales large images on its global pool while the
    // caller waits: its threads are made now, and kept.
    const int wanted = std::max(1, QThread::idealThreadCount() - 1);
    const int running = startPoolThreads(*QThreadPool::globalInstance(), wanted);
    if (running < wanted) {
        std::fprintf(stderr,
                     "%s: cannot start: the system gives %d of the %d threads it needs (the limit of the user's "
                     "processes is reached). Close other programs, then start it again.\n",
                     programName && *programName ? programName : "ztnv7", running, wanted);
        // The pool holds threads that never ran: destroying it at exit would wait for them forever.
        std::_Exit(kNoThreadsExitCode);
    }
    return true;
}

} // namespace QOV_ztnv7::ProcessStart
