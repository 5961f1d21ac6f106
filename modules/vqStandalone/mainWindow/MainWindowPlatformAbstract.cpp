#include "MainWindowPlatformAbstract.h"

#include "ui_QovMainWindow.h"

#include <keys/settingsKeys.h>
#include <shellServices/RecentFiles.h>

#include <QCoreApplication>

MainWindowPlatformAbstract::MainWindowPlatformAbstract(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::QovClass>())
{
    m_ui->setupUi(this);
    m_recentFiles = new CRecentFiles(this, this, QString::fromLatin1(ApplicationSettingsKeys::kRecentFiles), true);
    m_recentFolders = new CRecentFolders(this, this);
}

MainWindowPlatformAbstract::~MainWindowPlatformAbstract() = default;

LaunchMode MainWindowPlatformAbstract::launchMode()
{
    const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
    return application ? application->launchMode() : LaunchMode::Standalone;
}

bool MainWindowPlatformAbstract::isHostMode()
{
    const LaunchMode mode = launchMode();
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}
