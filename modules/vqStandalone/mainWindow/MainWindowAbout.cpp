// The about command: one about box at a time, parented to the dialog that
// asked for it (the preferences' About) or else to the window.

#include "MainWindow.h"

#include <aboutDlg/aboutDlg.h>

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

QOV_ztnv7::CAboutDlg* CMainWindow::aboutDialog() const
{
    return m_aboutDialog.data();
}
