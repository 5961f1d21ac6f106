/*
 * Runs a nested Qt event loop during which user input sent to one target object is dropped. exec()
 * installs the filter on the target and blocks in the loop; exit(), reached directly or through
 * quit() and failedQuit(), removes the filter and ends the loop, whose code exec() then returns.
 * The target is held weakly and tested before use, so it may be destroyed during the wait.
 */
#include "excludeUserInputEventLoop.h"

#include <loggerSupport/qovLog.h>

#include <QEvent>

CExcludeUserInpuEventsFilter::CExcludeUserInpuEventsFilter(QObject* parent)
    : QObject(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

CExcludeUserInpuEventsFilter::~CExcludeUserInpuEventsFilter()
{
    if (QObject* owner = parent())
        owner->removeEventFilter(this);
}

// Graphics-scene moves, releases and context menus are in the list, while their plain widget
// counterparts pass.
bool CExcludeUserInpuEventsFilter::isSwallowed(int eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneContextMenu:
    case QEvent::GraphicsSceneDragEnter:
    case QEvent::GraphicsSceneDragMove:
    case QEvent::GraphicsSceneDragLeave:
    case QEvent::GraphicsSceneDrop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

bool CExcludeUserInpuEventsFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && event && isSwallowed(event->type())) {
        // A close event starts out accepted, and filtering alone would still let the window close;
        // ignoring it keeps the window open.
        event->setAccepted(false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

CExcludeUserInpuEventLoop::CExcludeUserInpuEventLoop(QObject* target, QObject* parent)
    : QObject(parent)
    , m_target(target)
{
}

CExcludeUserInpuEventLoop::~CExcludeUserInpuEventLoop()
{
    if (m_target)
        m_target->removeEventFilter(&m_filter);
}

bool CExcludeUserInpuEventLoop::isRunning() const
{
    return m_loop.isRunning();
}

int CExcludeUserInpuEventLoop::exec()
{
    if (m_loop.isRunning()) {
        LOG_E("The wait is already running");
        return -1;
    }
    if (m_target)
        m_target->installEventFilter(&m_filter);
    const int code = m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (code != 0)
        LOG_E("Wrong exec result: " << code);
    // exit() has normally removed the filter already; this covers a loop ended another way, such
    // as by the application quitting. Removing it twice is harmless.
    if (m_target)
        m_target->removeEventFilter(&m_filter);
    return code;
}

void CExcludeUserInpuEventLoop::quit()
{
    exit(0);
}

void CExcludeUserInpuEventLoop::failedQuit()
{
    exit(1);
}

void CExcludeUserInpuEventLoop::exit(int returnCode)
{
    LOG_D("Exit with return code: " << returnCode);
    // An exit before exec() is not remembered: a later exec() still runs.
    if (!m_loop.isRunning())
        return;
    if (m_target)
        m_target->removeEventFilter(&m_filter);
    m_loop.exit(returnCode);
}
