#pragma once

// What the host tests share: the real program's application object (the
// test's own QApplication) started with the product's services and the
// engine with the build's data, the launch arguments of each host, and waits
// for the editor window's pictures.

#include "hostSimulator.h"

#include <utilsDll/crashReport/crashWatcher.h>
#include <qovTestSupport.h>

#include <vqStandalone/application/Application.h>
#include <vqStandalone/application/productStartupHooks.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <settingWidget/SettingsWidget.h>
#include <uiControls/Slider.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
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

// The program the simulator starts runs outside Qt's test mode, where the
// data, settings and cache folders are those of the XDG variables: they are
// pointed at this test's own folders, so both read the same presets,
// sessions and settings, as the user's program and its host would.
inline void shareFoldersWithStartedPrograms()
{
    const struct
    {
        const char* variable;
        QStandardPaths::StandardLocation location;
    } folders[] = {
        {"XDG_DATA_HOME", QStandardPaths::GenericDataLocation},
        {"XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation},
        {"XDG_CACHE_HOME", QStandardPaths::GenericCacheLocation},
    };
    for (const auto& folder : folders)
        qputenv(folder.variable, QFile::encodeName(QStandardPaths::writableLocation(folder.location)));
}

// From initTestCase.
inline void startProduct()
{
    shareFoldersWithStartedPrograms();
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    CApplication::setCorrectionEngine(std::make_unique<CBuildCorrectionEngine>());
    // The program's crash watcher, kept for the whole test run as main()
    // keeps it for the program's.
    static auto* const crashWatcher = new QOV_ztnv7::CCrashWatcher(QStringLiteral("tst_host"));
    app().setStartupHooks(std::make_unique<CProductStartupHooks>(*crashWatcher));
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

// The user drags the exposure slider to the right on the settings tab; true
// once the brighter picture is shown.
inline bool brighten(CMainWindow* shown)
{
    shown->switchToSettingsTab();
    QCoreApplication::processEvents();
    auto* exposure = shown->settingsWidget()->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
    if (!exposure)
        return false;
    Slider* slider = exposure->innerSlider();
    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int dx = 3; dx <= 60; dx += 3)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
    return waitForPicture(shown);
}

// The program runs its event loop once per process, so each in-process run
// of a test is a child process of the test: `run` ("function" or
// "function:row") of the class that QOV_HOST_TEST_MAIN runs for children.
// Passes when the child passed it.
inline void runInChildProcess(const QString& run, const QString& childClass)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QOV_HOST_IN_PROCESS_RUN"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {run});
    QVERIFY(child.waitForFinished(600000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    const QString function = run.section(QLatin1Char(':'), 0, 0);
    QVERIFY2(output.contains(QStringLiteral("PASS   : ") + childClass + QStringLiteral("::") + function),
             qPrintable(output));
}

} // namespace HostTest

// The test's main: the program's application object; the in-process class
// in a child started by runInChildProcess, the other class otherwise.
#define QOV_HOST_TEST_MAIN(ProcessClass, InProcessClass)            \
    int main(int argc, char* argv[])                                \
    {                                                               \
        QovTest::isolateEnvironment();                              \
        CApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        if (qEnvironmentVariableIsSet("QOV_HOST_IN_PROCESS_RUN")) { \
            InProcessClass runs;                                    \
            return QTest::qExec(&runs, argc, argv);                 \
        }                                                           \
        ProcessClass test;                                          \
        return QTest::qExec(&test, argc, argv);                     \
    }
