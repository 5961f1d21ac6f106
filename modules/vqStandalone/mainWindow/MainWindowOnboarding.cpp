// The welcome pages ("Qov Hub"): shown at start as often as the user chose,
// and from the Help menu.

#include "MainWindow.h"
#include "ui_QovMainWindow.h"

#include <loggerSupport/qovLog.h>
#include <onboardingDialog/onboardingDialog.h>

#include <QTimer>

namespace {

// The longest the welcome pages wait for the first preview of a photo opened at start.
constexpr int kOnboardingAfterOpenWaitMs = 5000;

} // namespace

void CMainWindow::showOnboardingIfNeeded()
{
    const bool show = COnboardingDialog::shouldBeShown();
    LOG_I("Onboarding should be shown: " << (show ? 1 : 0));
    if (!show)
        return;
    if (m_openedPath.isEmpty() || m_initialFitDone) {
        onQovHubOnboarding();
        return;
    }
    // A photo opened at start shows first: the pages start a web view on this
    // thread, which would hold its first preview back. They follow that
    // preview, or a few seconds, whichever comes first (an open can fail).
    // The timer is the context of both ways: the first to come deletes it,
    // which drops the other.
    auto* fallback = new QTimer(this);
    fallback->setSingleShot(true);
    const auto openOnce = [this, fallback] {
        fallback->stop();
        fallback->deleteLater();
        onQovHubOnboarding();
    };
    connect(this, &CMainWindow::firstPreviewShown, fallback, openOnce,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    connect(fallback, &QTimer::timeout, fallback, openOnce);
    fallback->start(kOnboardingAfterOpenWaitMs);
}

void CMainWindow::onQovHubOnboarding()
{
    if (m_onboarding) {
        showOnboardingDialog();
        return;
    }
    if (m_onboardingPending)
        return;
    m_onboardingPending = true;
    // The page is chosen once per dialog: the probe of the maker's host runs
    // without blocking, and the dialog opens on its answer.
    COnboardingDialog::choosePage(this, [this](const QUrl& page) {
        m_onboardingPending = false;
        if (!m_onboarding) {
            m_onboarding = new COnboardingDialog(this, page);
            // Over the picture, the film strip beside it in sight, at every size of the window.
            m_onboarding->setPlacementWidget(m_ui->mainWidgetContainer);
        }
        showOnboardingDialog();
    });
}

void CMainWindow::showOnboardingDialog()
{
    // Modal, but without a nested event loop: the photo opened at start goes
    // on to its first preview behind the dialog, which a nested loop held
    // back (work the outer loop had scheduled waited for it to end).
    m_onboarding->setWindowModality(Qt::ApplicationModal);
    m_onboarding->show();
    m_onboarding->raise();
    m_onboarding->activateWindow();
}
