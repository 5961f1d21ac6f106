#include "programApplication.h"

#include <qovTestSupport.h>

#include <vqStandalone/application/productStartupHooks.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <settingWidget/SettingsWidget.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <utilsDll/settings/settings.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace QovTest {
namespace {

// The build's engine data, as the installed program finds it beside itself.
class CBuildCorrectionEngine final : public ICorrectionEngine
{
public:
    QString frameworkVersion() const override { return QStringLiteral("build"); }
    bool start() override { return CProgramSession::startEngine(); }
    void release() override { CeUtils::releaseQovEngine(); }
};

// The program a test starts runs outside Qt's test mode, where the data,
// settings and cache folders are those of the XDG variables: they are
// pointed at this test's own folders.
void shareFoldersWithStartedPrograms()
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

} // namespace

CApplication& application()
{
    return *CApplication::instance();
}

void CProgramSession::startApplication()
{
    shareFoldersWithStartedPrograms();
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    CApplication::setCorrectionEngine(std::make_unique<CBuildCorrectionEngine>());
    // The program's crash watcher, kept for the whole test run as main()
    // keeps it for the program's.
    static auto* const crashWatcher = new QOV_ztnv7::CCrashWatcher(QStringLiteral("tst_host"));
    application().setStartupHooks(std::make_unique<CProductStartupHooks>(*crashWatcher));
    // The test screen is small: the window keeps a size that fits it.
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
}

CMainWindow* CProgramSession::applicationWindow()
{
    return qobject_cast<CMainWindow*>(application().mainWindow());
}

bool CProgramSession::waitForPicture(CMainWindow* shown)
{
    if (!shown)
        return false;
    QSignalSpy pictures(shown, &CMainWindow::afterPictureShown);
    if (shown->afterPixmap().isNull() && !pictures.wait(kWaitMs))
        return false;
    return settle(shown->documentEngine(), shown);
}

QAction* applicationAction(const char* name)
{
    CMainWindow* shown = CProgramSession::applicationWindow();
    return shown ? shown->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

bool brighten(CMainWindow* shown)
{
    shown->switchToSettingsTab();
    QCoreApplication::processEvents();
    auto* exposure = shown->settingsWidget()->findChild<CFloatSlider*>(QStringLiteral("brightnessSlider"));
    if (!exposure)
        return false;
    dragSlider(exposure->innerSlider(), 60);
    return CProgramSession::waitForPicture(shown);
}

void runInChildProcess(const QString& run, const QString& childClass)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QOV_APPLICATION_CHILD_RUN"), QStringLiteral("1"));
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

} // namespace QovTest
