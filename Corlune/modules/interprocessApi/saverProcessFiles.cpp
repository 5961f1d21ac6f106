#include "saverProcessFiles.h"

#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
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
        const bool writerGone = ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (writerGone && leftover.ownerId() == ::getuid() && QFile::remove(leftover.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace IPC
