#include "DirectoryScanTask.h"

#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/IFileBrowserThumbnailList.h>

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CELoader.h>

#include <Qov/FileFormat.h>

#include <QDirIterator>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

CDirectoryScanTask::CDirectoryScanTask(const QDir& dir, bool initialScan, IFileBrowserThumbnailList* consumer)
    : m_dir(dir)
    , m_initialScan(initialScan)
    , m_consumer(consumer)
{
}

int CDirectoryScanTask::classifyFile(const QFileInfo& fileInfo)
{
    if (fileInfo.isSymLink() || !fileInfo.isFile())
        return -1;
    // Reads the file's first bytes: a file that cannot be read is unknown.
    const std::string path = fileInfo.absoluteFilePath().toStdString();
    const int format = Qov::GetFileFormat(path);
    if (format == Qov::kFileFormatUnknown)
        return -1;
    // Every JPEG and TIFF file is loadable; only a raw file may be refused
    // (a camera the engine does not take), and asking reads the file again.
    if (FileBrowser::isRawFormat(format) && !CeUtils::isSupportedForLoading(fileInfo.absoluteFilePath(), 0))
        return -1;
    return format;
}

void CDirectoryScanTask::run()
{
    emit dirScanStarted(m_dir, m_initialScan);
    // Files cannot be told apart before the engine has started; a scan
    // then ends as cancelled, and the folder can be scanned again later.
    if (!CeUtils::isQovEngineStarted())
        m_stop = true;
    const bool hasContent = !m_stop && m_dir.isReadable() && scan() > 0;
    if (!m_stop)
        findUnaddressableImages();
    emit dirScanFinished(m_dir, m_stop, hasContent, m_initialScan);
    markFinished();
}

void CDirectoryScanTask::markFinished()
{
    QMutexLocker locker(&m_doneMutex);
    m_done = true;
    m_doneCondition.wakeAll();
}

void CDirectoryScanTask::waitFinished()
{
    QMutexLocker locker(&m_doneMutex);
    while (!m_done)
        m_doneCondition.wait(&m_doneMutex);
}

int CDirectoryScanTask::scan()
{
    QDirIterator entries(m_dir.absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int count = 0;
    while (!m_stop && entries.hasNext()) {
        entries.next();
        const QFileInfo fileInfo = entries.fileInfo();
        const int format = classifyFile(fileInfo);
        if (format != -1 && m_consumer->addLine(fileInfo, format, !m_initialScan))
            ++count;
    }
    return count;
}

void CDirectoryScanTask::findUnaddressableImages()
{
    // Qt skips such names when it lists a folder: the folder is read
    // through the system here, with the names' bytes as they are.
    const QByteArray folder = QFile::encodeName(m_dir.absolutePath());
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return;
    while (!m_stop) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(name)) == name)
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat status
        {
        };
        if (lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (Qov::GetFileFormat(path.toStdString()) != Qov::kFileFormatUnknown)
            m_unaddressable << QFile::decodeName(name);
    }
    closedir(dir);
}
