#include "FolderScanner.h"

#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <optional>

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

// The canonical paths of the folder and of every folder above it.
QSet<QString> canonicalChain(const QString& folderPath)
{
    QSet<QString> chain;
    QString path = QDir::cleanPath(folderPath);
    while (!path.isEmpty()) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            chain.insert(canonical);
        if (path == QLatin1String("/"))
            break;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
    }
    return chain;
}

} // namespace

bool CFolderScanner::leadsBackUp(const QFileInfo& link, const QString& folderPath)
{
    if (!link.isSymLink())
        return false;
    const QString target = link.canonicalFilePath();
    return !target.isEmpty() && canonicalChain(folderPath).contains(target);
}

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
    if (m_spStop && m_spStop->load()) {
        // The tree went away; a node that left the tree stops the scan silently.
        LOG_W("Scanning interrupted");
        return true;
    }
    return m_node.expired();
}

void CFolderScanner::run()
{
    bool foundAny = false;
    bool stopped = m_path.isEmpty();
    QDirIterator it(m_path, QDir::Dirs | QDir::NoDotAndDotDot);
    SFolderBatch batch{m_node, {}};
    // Made at the first link, for the scan.
    std::optional<QSet<QString>> chain;
    while (!stopped && it.hasNext()) {
        while (it.hasNext() && batch.folders.size() < kBatchSize) {
            if ((stopped = shouldStop()))
                break;
            it.next();
            const QFileInfo info = it.fileInfo();
            if (isSystemFolder(info))
                continue;
            if (info.isSymLink()) {
                if (!chain)
                    chain = canonicalChain(m_path);
                const QString target = info.canonicalFilePath();
                if (target.isEmpty() || chain->contains(target))
                    continue;
            }
            batch.folders << info;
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
