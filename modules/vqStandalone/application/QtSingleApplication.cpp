/*
 * Passes the single-instance calls on to one QtLocalPeer, created during construction, and
 * re-emits its messages as the application's own signal. The peer is a QObject child of the
 * application and is deleted with it.
 */
#include "QtSingleApplication.h"

#include "QtLocalPeer.h"

#include <QWidget>

QtSingleApplication::QtSingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    initPeer();
}

QtSingleApplication::~QtSingleApplication() = default;

void QtSingleApplication::initPeer()
{
    m_peer = new QtLocalPeer(this, QString());
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

bool QtSingleApplication::otherInstanceRunning()
{
    return m_peer->lockedByOtherInstance();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    return m_peer->sendMessage(message, timeoutMs);
}

void QtSingleApplication::activateWindow()
{
    // The QPointer turns null once the window is deleted.
    if (!m_activationWindow)
        return;
    // Clears just the minimized bit, so a maximized window stays maximized.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}
