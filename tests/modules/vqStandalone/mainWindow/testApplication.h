#pragma once

// A Qt application that is the program's application (IApplication) for
// the window tests: it tells how the program was launched, names the main
// window, hands out the photo host's stored window state, remembers what was asked of the crash watcher and hands out the
// usage statistics a test gives it.

#include <interfaces/IApplication.h>

#include <QApplication>

#include <optional>

namespace WindowTest {

class CTestApplication final : public QApplication, public IApplication
{
public:
    CTestApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }
    LaunchMode mode = LaunchMode::Standalone;
    QWidget* window = nullptr;
    std::optional<bool> crashWatcher;
    IUsageStatistics* statistics = nullptr;
    // The window state the photo host's record kept from an earlier run.
    QList<QByteArray> photoshopState;

    LaunchMode launchMode() const override { return mode; }
    QString launchedInstanceName() const override { return {}; }
    QOV_ztnv7::PhotoshopClientDataStructure* photoshopData() override { return nullptr; }
    QDateTime startTime() const override { return {}; }
    QWidget* mainWindow() const override { return window; }
    bool launchedWithFiles() const override { return false; }
    QList<QByteArray> windowStateForPhotoshop() const override { return photoshopState; }
    QString previousSessionState() const override { return {}; }
    void enableCrashWatcher(bool enabled) override { crashWatcher = enabled; }
    IUsageStatistics* usageStatistics() const override { return statistics; }

    static CTestApplication& instance() { return *static_cast<CTestApplication*>(QCoreApplication::instance()); }
};

} // namespace WindowTest
