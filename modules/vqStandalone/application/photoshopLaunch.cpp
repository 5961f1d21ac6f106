/*
 * Opens the image received from the photo host in the editor window and later reports the finished
 * picture to the usage statistics. start() needs the host's image already read into the
 * application; it creates the engine before the window, opens the image, then either shows the
 * window or restores its stored state.
 */
#include "photoshopLaunch.h"

#include "Application.h"
#include "appExitCode.h"

#include <interfaces/IUsageStatistics.h>
#include <loggerSupport/qovLog.h>
#include <mainWindow/MainWindow.h>

namespace PhotoshopLaunch {

int start(CApplication& app, bool interactive)
{
    const QovImageProxyPtr image = app.photoshopImage();
    ASSERT_X_RETURN_VALUE(image, "Image is null", AppInitCode::kStartFailed);
    ASSERT_X(!app.mainWindow(), "");
    app.setFileToOpen(QString());
    app.ensureProcessEngine();
    // The cast gives null both when no window was made and when it is of another class; either way
    // the start fails.
    auto* window = dynamic_cast<CMainWindow*>(app.createMainWindowOnce(true, false, QString()));
    ASSERT_X_RETURN_VALUE(window, "No main window for the host's image", AppInitCode::kStartFailed);
    if (!window->openPhotoshopImage(image, Qov::FileFormat(app.photoshopFileFormat())))
        return AppInitCode::kStartFailed;
    const QOV_ztnv7::PhotoshopClientDataStructure& record = *app.photoshopData();
    LOG_D("Opened image array size: " << QOV_ztnv7::PhotoshopDataStructure::pixelFileBytes(
              record.width(), record.height(), record.depth()));
    if (interactive) {
        // The platform shows the window and restores its panel width.
        if (app.platform()) {
            app.platform()->showPlatformMainWindow(window);
        } else {
            window->show();
            window->initSettingsPaneWidth();
        }
        window->showOnboardingIfNeeded();
    } else if (!record.pluginData().empty()) {
        // A repeat run with empty plugin data has no stored state to restore and goes straight on
        // to initializePS(), which both kinds of run reach.
        window->restoreWindowStateForPhotoshop();
    }
    window->initializePS();
    return AppInitCode::kMainWindowStarted;
}

void reportHandBack(CApplication& app, const Qov::Dictionary& settings)
{
    IUsageStatistics* statistics = app.usageStatistics();
    if (!statistics)
        return;
    const auto* window = dynamic_cast<const CMainWindow*>(app.mainWindow());
    // Without an editor window the picture is still counted, with an empty preset name.
    statistics->imageHandedToHost(*app.photoshopData(), settings, window ? window->presetNameEn() : QString());
}

} // namespace PhotoshopLaunch
