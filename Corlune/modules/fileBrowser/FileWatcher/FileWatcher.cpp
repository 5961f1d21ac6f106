/*
 * Hands each caller a subscriber that passes its folder requests on to one shared back end, with
 * itself as the key. A subscriber registers when constructed and unregisters when destroyed, and
 * it holds the back end through a QPointer, so either of the two may go first.
 */
#include "FileWatcher.h"

#include "FileWatcherInternal.h"
#include "InotifyFileWatcher.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QPointer>

CFileWatcher* CFileWatcher::create(QObject* parent)
{
    // Owned by the application, so it goes before the event dispatcher its
    // socket notifier is registered with.
    static QPointer<CFileWatcherInternal> backEnd;
    if (!backEnd)
        backEnd = new CInotifyFileWatcher(QCoreApplication::instance());
    return new CFileWatcher(backEnd, parent);
}

CFileWatcher::CFileWatcher(CFileWatcherInternal* backEnd, QObject* parent)
    : CFileWatcherSignals(parent)
    , m_backEnd(backEnd)
{
    ASSERT_X_RETURN(m_backEnd, "A file watcher needs a back end");
    m_backEnd->subscribe(this);
}

CFileWatcher::~CFileWatcher()
{
    // Null once the application has deleted the back end, and with it the table this subscriber
    // was listed in.
    if (m_backEnd)
        m_backEnd->unsubscribe(this);
}

bool CFileWatcher::addDir(const QString& path)
{
    ASSERT_X_RETURN_VALUE(m_backEnd, "A file watcher needs a back end", false);
    return m_backEnd->addDir(this, path);
}

void CFileWatcher::removeDir(const QString& path)
{
    ASSERT_X_RETURN(m_backEnd, "A file watcher needs a back end");
    m_backEnd->removeDir(this, path);
}

void CFileWatcher::clear()
{
    ASSERT_X_RETURN(m_backEnd, "A file watcher needs a back end");
    m_backEnd->clear(this);
}
