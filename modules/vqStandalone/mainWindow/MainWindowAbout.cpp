// The about command: one about box at a time, parented to the dialog that
// asked for it (the preferences' About) or else to the window. The box has
// no frame and no close button: a press outside it or Escape closes it,
// and the window's shortcuts wait while it is open.

#include "MainWindow.h"

#include <aboutDlg/aboutDlg.h>

#include <QKeyEvent>
#include <QMouseEvent>

void CMainWindow::onAbout()
{
    if (m_aboutDialog) {
        m_aboutDialog->show();
        m_aboutDialog->activateWindow();
        m_aboutDialog->raise();
        return;
    }
    auto* parent = qobject_cast<QWidget*>(sender());
    if (!parent || parent == this || !parent->isVisible())
        parent = this;
    auto* about = new QOV_ztnv7::CAboutDlg(parent);
    // Closed, it is forgotten: the next command makes a new one.
    connect(about, &QDialog::finished, about, &QObject::deleteLater);
    m_aboutDialog = about;
    about->myExec();
}

void CMainWindow::closeAboutBox()
{
    if (!m_aboutDialog)
        return;
    m_aboutDialog->hide();
    m_aboutDialog->deleteLater();
    m_aboutDialog.clear();
}

bool CMainWindow::aboutBoxTakesEvent(QEvent* event)
{
    // Escape hides the box as it is pressed and deletes it as it is let go.
    if (!m_aboutDialog || (!m_aboutDialog->isVisible() && event->type() != QEvent::KeyRelease))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QOV_ztnv7::CAboutDlg* about = aboutDialog();
        if (!about || about->isPointInside(global))
            return false;
        // The press only closes the box: it does not reach what lies under it.
        closeAboutBox();
        return true;
    }
    case QEvent::NonClientAreaMouseButtonPress:
        closeAboutBox();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        m_aboutDialog->hide();
        return true;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            closeAboutBox();
        return true;
    }
    case QEvent::ShortcutOverride:
        // Every key goes on as a plain key press (Escape among them, also
        // where it is a shortcut): no command of the window fires behind the box.
        event->accept();
        return true;
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

QOV_ztnv7::CAboutDlg* CMainWindow::aboutDialog() const
{
    // Null while the box is being destroyed.
    return qobject_cast<QOV_ztnv7::CAboutDlg*>(m_aboutDialog.data());
}
