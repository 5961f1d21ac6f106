#include "saverProcessFiles.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace IPC {

namespace {

// The process runs a program of that name and belongs to this user.
bool isOurSaver(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    struct stat info;
    if (::stat(QFile::encodeName(proc).constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    return QFileInfo(QFile::symLinkTarget(proc + QStringLiteral("/exe"))).fileName() == kSaverProgramName;
}

// The state letter and process group of a process from /proc/<pid>/stat;
// false when no such process is there any more.
bool readProcessStat(qint64 pid, char& state, qint64& group)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.read(1024);
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 3 || fields.at(0).isEmpty())
        return false;
    state = fields.at(0).at(0);
    group = fields.at(2).toLongLong();
    return true;
}

// A zombie has ended: its files are closed, though its parent has not
// collected it yet.
bool hasEnded(char state)
{
    return state == 'Z' || state == 'X';
}

// Processes of ours in the process group, still running.
QList<qint64> runningGroupMembers(qint64 group)
{
    QList<qint64> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == ::getpid())
            continue;
        char state = 0;
        qint64 memberOf = 0;
        if (!readProcessStat(pid, state, memberOf) || hasEnded(state) || memberOf != group)
            continue;
        if (isOurSaver(pid))
            members.append(pid);
    }
    return members;
}

// The process no longer runs: gone, or a zombie (a helper killed with the
// saver stays one until the system collects it).
bool writerHasEnded(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    char state = 0;
    qint64 group = 0;
    return !readProcessStat(pid, state, group) || hasEnded(state);
}

} // namespace

QString saverPidFilePath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath() + QStringLiteral("/ztnv7-%1").arg(::getuid());
    return folder + QLatin1Char('/') + kSaverProgramName + QStringLiteral(".pid");
}

bool writeSaverPidFile()
{
    const QString path = saverPidFilePath();
    QOV_ztnv7::makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write(QByteArray::number(static_cast<qint64>(::getpid())));
    return file.commit();
}

void removeSaverPidFile()
{
    QFile::remove(saverPidFilePath());
}

bool endLeftoverSaver()
{
    QFile file(saverPidFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    file.close();
    file.remove();
    if (!ok || pid <= 1 || pid == ::getpid() || !isOurSaver(pid))
        return false;
    LOG_I("endLeftoverSaver: ending the image saver left running, pid " << pid);
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

bool endSaverHelpers(qint64 saverPid, int waitMs)
{
    if (saverPid <= 1)
        return true;
    QList<qint64> helpers = runningGroupMembers(saverPid);
    if (helpers.isEmpty())
        return true;
    LOG_I("endSaverHelpers: ending " << helpers.size() << " helpers of the image saver " << saverPid);
    for (const qint64 pid : std::as_const(helpers))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A killed process ends within moments; the wait is a short poll.
    QElapsedTimer waited;
    waited.start();
    while (!(helpers = runningGroupMembers(saverPid)).isEmpty()) {
        if (waited.elapsed() >= waitMs) {
            LOG_W("endSaverHelpers: " << helpers.size() << " helpers of the image saver still run");
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

int removeUnfinishedSaveFiles(const QString& targetPath, qint64 pid)
{
    const QFileInfo target(targetPath);
    const QString prefix = QStringLiteral(".%1.qovsave-%2-").arg(target.fileName()).arg(pid);
    const QDir folder = target.dir();
    int removed = 0;
    for (const QFileInfo& leftover : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (leftover.ownerId() == ::getuid() && QFile::remove(leftover.filePath()))
            ++removed;
    return removed;
}

int removeOrphanedSaveFiles(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    const QString prefix = QStringLiteral(".%1.qovsave-").arg(target.fileName());
    int removed = 0;
    for (const QFileInfo& leftover :
         target.dir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = leftover.fileName().mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        const bool writerGone = ok && pid > 0 && writerHasEnded(pid);
        if (writerGone && leftover.ownerId() == ::getuid() && QFile::remove(leftover.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace IPC
