#pragma once

// What the host tests share: the real program's application object (the
// test's own QApplication) started with the product's services and the
// engine with the build's data, the launch arguments of each host, and waits
// for the editor window's pictures.

#include "hostSimulator.h"

#include <qovTestSupport.h>

#include <vqStandalone/application/Application.h>
#include <vqStandalone/application/productStartupHooks.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace HostTest {

constexpr int kWaitMs = 120000;
constexpr char kSmallPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331

// The build's engine data, as the installed program finds it beside itself.
class CBuildCorrectionEngine final : public ICorrectionEngine
{
public:
    QString frameworkVersion() const override { return QStringLiteral("build"); }
    bool start() override
    {
        return CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QStringLiteral(QOV_ENGINE_BIN)));
    }
    void release() override { CeUtils::releaseQovEngine(); }
};

inline CApplication& app()
{
    return *CApplication::instance();
}

// From initTestCase.
inline void startProduct()
{
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    CApplication::setCorrectionEngine(std::make_unique<CBuildCorrectionEngine>());
    app().setStartupHooks(std::make_unique<CProductStartupHooks>());
    // The test screen is small: the window keeps a size that fits it.
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
}

inline QString photo(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

inline QString program()
{
    return QStringLiteral(QOV_ZTNV7);
}

inline CMainWindow* window()
{
    return qobject_cast<CMainWindow*>(app().mainWindow());
}

inline QAction* windowAction(const char* name)
{
    return window() ? window()->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

// Waits until the window shows a picture and no new one has come for a while.
inline bool waitForPicture(CMainWindow* shown)
{
    if (!shown)
        return false;
    QSignalSpy pictures(shown, &CMainWindow::afterPictureShown);
    if (shown->afterPixmap().isNull() && !pictures.wait(kWaitMs))
        return false;
    while (pictures.wait(1500)) {
    }
    return true;
}

} // namespace HostTest
