// No dead command: in every launch mode, each command the window offers
// (its form's actions, the main menu, the preview's context menu and the
// actions added to the window for their keys) does something when the user
// triggers it, or is disabled with a tool tip that says why. The window is
// the one the program builds (CMainWindowParts), on the real engine.

#include "testApplication.h"
#include <programWindow.h>

#include <actionableMenu/ActionableMenu.h>
#include <linkButtons/vq5ToolButton.h>
#include <backgroundSaver/backgroundSaver.h>
#include <caf/CAFModulesManager.h>
#include <caf/CafNetworkDownloads.h>
#include <mainWindow/MainMenuButton.h>
#include <mainWindow/crashMenu.h>

#include <QActionGroup>
#include <QMenu>
#include <QMetaMethod>
#include <QToolButton>

namespace {

using CModeApplication = WindowTest::CTestApplication;

// QObject::receivers is protected; a using-declaration in a derived class
// makes a pointer to the base's own member, callable on any QObject.
struct SReceiversAccess : QObject
{
    using QObject::receivers;
};

int receiverCount(const QObject* object, const char* signal)
{
    const auto receivers = &SReceiversAccess::receivers;
    return (object->*receivers)(signal);
}

// Menus and buttons listen to the actions they show (Qt's tool buttons and
// our tool-bar buttons connect to their default action); only what the
// program itself connected counts.
int programReceivers(const QAction* action, const char* signal)
{
    int shownOnly = 0;
    if (qstrcmp(signal, SIGNAL(triggered(bool))) == 0) {
        const QList<QObject*> shownBy = action->associatedObjects();
        for (const QObject* object : shownBy) {
            const auto* barButton = qobject_cast<const CVQ5ToolButton*>(object);
            if (qobject_cast<const QMenu*>(object) || qobject_cast<const QToolButton*>(object)
                || (barButton && barButton->defaultAction() == action))
                ++shownOnly;
        }
        if (action->actionGroup())
            ++shownOnly;
    }
    return receiverCount(action, signal) - shownOnly;
}

bool isWired(const QAction* action)
{
    if (programReceivers(action, SIGNAL(triggered(bool))) > 0)
        return true;
    if (action->isCheckable() && programReceivers(action, SIGNAL(toggled(bool))) > 0)
        return true;
    // An action of a group acts through the group's signal.
    const QActionGroup* group = action->actionGroup();
    return group && receiverCount(group, SIGNAL(triggered(QAction*))) > 0;
}

// Disabled on purpose: the tool tip says why, not just the command's name
// (with its shortcut).
bool isDisabledWithReason(const QAction* action)
{
    if (action->isEnabled())
        return false;
    QString name = action->text();
    name.remove(QLatin1Char('&'));
    const QString tip = action->toolTip();
    return !tip.isEmpty() && (name.isEmpty() || !tip.startsWith(name));
}

QString describe(const QAction* action)
{
    return action->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(action->text()) : action->objectName();
}

} // namespace

class CEveryCommandIsWiredTest : public QObject
{
    Q_OBJECT
private slots:
    void everyCommandIsWired_data();
    void everyCommandIsWired();
    void crashEntriesOnlyInDeveloperBuilds();
    void downloadedModulesApplyInTheStandAloneProgramOnly_data() { everyCommandIsWired_data(); }
    void downloadedModulesApplyInTheStandAloneProgramOnly();
};

void CEveryCommandIsWiredTest::everyCommandIsWired_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::newRow("stand-alone") << LaunchMode::Standalone;
    QTest::newRow("catalogue host") << LaunchMode::Lightroom;
    QTest::newRow("photo host") << LaunchMode::Photoshop;
}

void CEveryCommandIsWiredTest::everyCommandIsWired()
{
    QFETCH(LaunchMode, mode);
    CModeApplication::instance().mode = mode;
    QovTest::CProgramSession session;
    session.launchMode = mode;
    session.start();
    CModeApplication::instance().window = session.window.get();
    const QList<QAction*> commands = QovTest::windowCommands(*session.window);
    QVERIFY2(commands.size() > 30, qPrintable(QString::number(commands.size())));

    QStringList dead;
    for (const QAction* action : commands) {
        if (!isWired(action) && !isDisabledWithReason(action))
            dead << describe(action);
    }
    dead.sort();
    CModeApplication::instance().window = nullptr;
    session.stop();
    QVERIFY2(dead.isEmpty(),
             qPrintable(QStringLiteral("commands that do nothing: ") + dead.join(QStringLiteral(", "))));
}

void CEveryCommandIsWiredTest::crashEntriesOnlyInDeveloperBuilds()
{
    // The crash-menu switch on: the Help menu's crash entries exist in
    // developer builds only, and there each reaches what it crashes.
    CModeApplication::instance().mode = LaunchMode::Standalone;
    QovTest::CProgramSession session;
    session.saveInBackground = true;
    session.crashMenu = true;
    session.start();
    const auto* crash = session.window->findChild<CCrashMenu*>();
    QMenu* help = session.window->mainMenu()->helpMenu();
    QStringList helpEntries;
    for (const QAction* entry : help->actions())
        helpEntries << entry->text();
    const bool builtIn = CCrashMenu::isBuiltIn();
    QCOMPARE(helpEntries.contains(QStringLiteral("Crash image saver")), builtIn);
    if (builtIn) {
        QVERIFY(crash && crash->entries().size() == 3);
        QVERIFY(session.window->findChild<CBackgroundSaver*>());
        QVERIFY(receiverCount(crash, SIGNAL(imageSaverCrashRequested())) > 0);
    }
    session.stop();
}

void CEveryCommandIsWiredTest::downloadedModulesApplyInTheStandAloneProgramOnly()
{
    // A calibration module downloaded for the open photo is applied to it by
    // the stand-alone program; a host's picture is not changed behind it.
    QFETCH(LaunchMode, mode);
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    CCafNetworkDownloads::install();
    QVERIFY(CAFModulesManager::init(CAFModulesManager::RestartMode));
    CAFModulesManager& manager = CAFModulesManager::instance();
    const char* const applyRequest = SIGNAL(requestApplyModule(QString));
    const int before = receiverCount(&manager, applyRequest);
    CModeApplication::instance().mode = mode;
    QovTest::CProgramSession session;
    session.launchMode = mode;
    session.start();
    const int joined = receiverCount(&manager, applyRequest) - before;
    session.stop();
    CAFModulesManager::shutdown();
    QCOMPARE(joined, mode == LaunchMode::Standalone ? 1 : 0);
}

QOV_TEST_MAIN_IMPL(CEveryCommandIsWiredTest, CModeApplication)
#include "tst_everyCommandIsWired.moc"
