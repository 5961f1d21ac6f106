/*
 * Construction loads the translators, fills the form and then creates the recent-item menus, while
 * the launch queries are static and ask the application object afresh on each call, so they work
 * without a window.
 */
#include "MainWindowPlatformAbstract.h"

#include "ui_QovMainWindow.h"

#include <keys/settingsKeys.h>
#include <shellServices/RecentFiles.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The English texts of the window and of the modules it hosts, installed
// once, before the form is built: its texts are translated as it is set up.
void installWindowTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the loop, so a translation that fails to load is not tried again by a later
    // window.
    installed = true;
    for (const char* name : {"mainWindow_en", "settingsPanel_en", "catalogue_en", "filmStrip_en", "snapshots_en",
                             "canvasTools_en", "timeMachine_en", "onboarding_en", "learningPanel_en",
                             "backgroundSaver_en"}) {
        // The application owns each translator, because installTranslator() takes no ownership and
        // the texts must outlast this window. Qt searches the latest installed first, so a later
        // name in the list wins where two translate the same text.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral(":/translations/%1.qm").arg(QLatin1String(name))))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

MainWindowPlatformAbstract::MainWindowPlatformAbstract(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::QovClass>())
{
    installWindowTranslations();
    m_ui->setupUi(this);
    m_recentFiles = new CRecentFiles(this, this, QString::fromLatin1(ApplicationSettingsKeys::kRecentFiles), true);
    m_recentFolders = new CRecentFolders(this, this);
}

// Defined here because unique_ptr needs the complete Ui::QovClass to delete it, and the header
// only forward-declares it.
MainWindowPlatformAbstract::~MainWindowPlatformAbstract() = default;

LaunchMode MainWindowPlatformAbstract::launchMode()
{
    // The cast gives null both without an application object and for one that does not implement
    // IApplication.
    const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
    return application ? application->launchMode() : LaunchMode::Standalone;
}

bool MainWindowPlatformAbstract::isHostMode()
{
    const LaunchMode mode = launchMode();
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}
