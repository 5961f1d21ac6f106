#include "FolderScanner.h"

#include <QDirIterator>
#include <QStringList>
#include <QThread>

namespace {

// The kernel's and the session's pseudo folders at the top of the tree hold
// no pictures (the browser never scans them): the tree does not list them.
// Volumes mounted below /run/media are listed as volumes of their own.
bool isSystemFolder(const QFileInfo& folder)
{
    static const QStringList system{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                                    QStringLiteral("/run")};
    return system.contains(folder.absoluteFilePath());
}

} // namespace

CFolderScanner::CFolderScanner(const std::shared_ptr<SFolderNode>& node, std::shared_ptr<const std::atomic_bool> stop)
    : m_node(node)
    , m_path(node ? node->path() : QString())
    , m_spStop(std::move(stop))
{
    setAutoDelete(false); // a QObject of the main thread: it goes there
    static const bool registered = [] {
        qRegisterMetaType<SFolderBatch>();
        qRegisterMetaType<std::weak_ptr<SFolderNode>>();
        return true;
    }();
    Q_UNUSED(registered)
}

bool CFolderScanner::shouldStop() const
{
    return (m_spStop && m_spStop->load()) || m_node.expired();
}

void CFolderScanner::run()
{
    bool foundAny = false;
    bool stopped = m_path.isEmpty();
    QDirIterator it(m_path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    SFolderBatch batch{m_node, {}};
    while (!stopped && it.hasNext()) {
        while (it.hasNext() && batch.folders.size() < kBatchSize) {
            if ((stopped = shouldStop()))
                break;
            it.next();
            if (!isSystemFolder(it.fileInfo()))
                batch.folders << it.fileInfo();
        }
        if (stopped || (stopped = shouldStop()) || batch.folders.isEmpty())
            break;
        emit batchFound(batch);
        batch.folders.clear();
        foundAny = true;
        if (it.hasNext())
            QThread::yieldCurrentThread();
    }
    if (!stopped && !shouldStop())
        emit finished(m_node, foundAny);
    deleteLater();
}
