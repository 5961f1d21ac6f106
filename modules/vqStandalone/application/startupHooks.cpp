/*
 * Gives the start-up services their fallback behaviour for a build that lacks them. The crash
 * watcher, main window and launch module defaults log the call and return an empty, null or
 * failure result, which the caller has to check. The about box and the calibration module start do
 * real work here, so an override that still needs that work must call the base version.
 */
#include "startupHooks.h"

#include "Application.h"
#include "appExitCode.h"

#include <caf/CAFModulesManager.h>
#include <caf/CafNetworkDownloads.h>
#include <keys/interfaceConstants.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#if __has_include(<aboutDlg/aboutDlg.h>)
#include <aboutDlg/aboutDlg.h>
#define QOV_HAVE_ABOUT_DIALOG 1
#endif

QString CUnavailableCorrectionEngine::frameworkVersion() const
{
    return QStringLiteral("none");
}

bool CUnavailableCorrectionEngine::start()
{
    // Refuses on each call and keeps no state, so a repeated start gives the same answer.
    LOG_E("This build has no correction engine");
    return false;
}

QString CStartupHooks::startCrashWatcherModule(const QString& crashFlagKey)
{
    LOG_D("No crash watcher for " << crashFlagKey);
    return {};
}

void CStartupHooks::enableCrashWatcher(bool enabled)
{
    LOG_D("No crash watcher to switch " << (enabled ? "on" : "off"));
}

int CStartupHooks::showAboutDialog(Qt::WindowFlags flags)
{
#ifdef QOV_HAVE_ABOUT_DIALOG
    // Both branches declare a local named dialog, because the style sheet and exec calls after the
    // #endif are shared.
    QOV_ztnv7::CAboutDlg dialog(nullptr, flags);
#else
    // The product's about box, until the shared about dialog is linked.
    QDialog dialog(nullptr, flags);
    dialog.setObjectName(QStringLiteral("aboutDialog"));
    // The dialog lives on the stack and becomes the parent of the layout and widgets, so they are
    // destroyed with it when the method returns; none may be deleted separately.
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QString::fromLatin1(InterfaceConstants::kProductTitle), &dialog);
    title->setObjectName(QStringLiteral("labelProductTitle"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QCoreApplication::applicationVersion(), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
#endif
    QOV_ztnv7::setCustomStyleSheet(&dialog, QOV_ztnv7::LoadBaseStyleSheets | QOV_ztnv7::SkipEssentialStyleSheet,
                                   QString());
    return dialog.exec();
}

void CStartupHooks::initializeCafManager(CApplication& /*app*/)
{
    // On the first launch the modules the user already has for the sister
    // product are taken over; existing modules are never replaced.
    if (QOV_ztnv7::isFirstLaunch()) {
        // An empty folder means there is nothing to take over, and the copy is skipped without a
        // log entry.
        const QString folder = QOV_ztnv7::CStorageLocation::cafDataPathOfLensaroLatestVersion();
        if (!folder.isEmpty()) {
            LOG_D("Attempts to copy CAFs from latest version of Lensaro: " << folder);
            // The copy runs before the manager's init below. A failure here is only a warning, and
            // the start-up goes on with whatever was copied.
            if (!CAFModulesManager::instance().addCafModules(folder))
                LOG_W("Some calibration modules of " << folder << " were not copied");
        }
    }
    // Runs on every launch, not just the first, and ahead of init.
    CCafNetworkDownloads::install();
    // The method returns nothing, so a failed init shows only in the log and the caller carries
    // on.
    if (!CAFModulesManager::init(CAFModulesManager::ApplicationStartMode))
        LOG_E("Cannot initialize CAFModulesManager");
}

QWidget* CStartupHooks::createMainWindow(CApplication& /*app*/, IProcessEngine* /*engine*/, bool /*showFileBrowser*/,
                                         bool /*saveWithoutDialog*/, const QString& /*saveImagePath*/)
{
    LOG_E("This build has no main window");
    return nullptr;
}

int CStartupHooks::startLightroom(CApplication& /*app*/, const QHash<QString, QString>& /*options*/,
                                  const QStringList& /*positional*/)
{
    LOG_E("The Lightroom launch mode is not available in this build");
    return AppInitCode::kStartFailed;
}

int CStartupHooks::startPhotoshop(CApplication& /*app*/, bool /*uiRequested*/)
{
    LOG_E("The Photoshop launch mode is not available in this build");
    return AppInitCode::kStartFailed;
}
