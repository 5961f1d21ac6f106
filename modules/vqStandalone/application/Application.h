#pragma once

#include "StandaloneApplicationPlatform.h"
#include "startupHooks.h"

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>
#include <interfaces/IApplication.h>
#include <photoshopRecord/PhotoshopClientDataStructure.h>

#include <Qov/Dictionary.h>

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>

class QTimer;

// The program's application object: the single-instance Qt application, the
// start-up sequence that returns the init code (appExitCode.h), the launch
// modules it hands over to, the receiving side of a second launch and the run
// of the event loop.
class CApplication final : public StandaloneApplicationPlatform, public IApplication
{
    Q_OBJECT
public:
    using Options = QHash<QString, QString>;

    CApplication(int& argc, char** argv);
    ~CApplication() override;

    // The running application object, or null.
    static CApplication* instance();

    // Replace the services of the start-up (before initialize()).
    void setStartupHooks(std::unique_ptr<CStartupHooks> hooks);
    static void setCorrectionEngine(std::unique_ptr<ICorrectionEngine> engine);
    CStartupHooks& startupHooks() const { return *m_hooks; }

    // Runs the start-up over the process's arguments and returns the init code.
    int initialize();
    // The same over the given argument list (the first one is the program).
    int initialize(const QStringList& arguments);
    // Runs the event loop; 0 when the picture was changed while the program
    // ran, 3 when it was not.
    int run();

    // Starts the correction engine once; false (after the "Initializing CE"
    // warning) when it does not start.
    static bool startEngine();
    // True while the correction engine is started (process-wide).
    static bool isEngineStarted();
    // Releases the engine when it is started and clears the flag.
    static void releaseEngine();

    static void setPictureChanged(bool changed);
    static bool isPictureChanged();

    // Reads the arguments after the first (the program path) into options and
    // positional arguments; always true. `positional` may be null. Arguments
    // that look like options ("--name") of no known name also go to
    // `unknownOptions` (may be null).
    static bool parseCmdParams(QStringList arguments, Options* options, QStringList* positional,
                               QStringList* unknownOptions = nullptr);
    // "Num args: N", then "arg i: <argument>" for each argument after the first.
    static void addArgsToLog(const QStringList& arguments);
    // The crash-flag settings key of a launch-module name; empty (and logged)
    // for an unknown module.
    static QString crashWatcherKey(const QString& launchModule);
    // The launch mode of a launch-module name (exact, case-sensitive).
    static LaunchMode launchModeFor(const QString& launchModule);
    // The warning for paths that cannot be opened, naming them; on standard
    // error too, one line a file, for paths given on the command line.
    static void warnUnsupportedFiles(const QStringList& paths, bool givenOnTheCommandLine);
    // A line on standard error, the terminal a launch was typed in.
    static void printRefusal(const QString& text);
    // Shows the about box with the given window flags; returns its result.
    static int showAboutDialog(Qt::WindowFlags flags);

    QString exitCodeXmlFilePath() const { return m_exitCodeXmlFilePath; }
    QString exitCodeFilePath() const { return m_exitCodeFilePath; }
    bool hasOption(const char* name) const;
    QString optionValue(const char* name) const;
    const Options& options() const { return m_options; }
    QStringList positionalArguments() const { return m_positional; }
    // Whether the running instance acknowledged this launch's arguments.
    bool handOverDelivered() const { return m_handOverDelivered; }
    bool crashTestEntriesEnabled() const { return m_crashTestEntriesEnabled; }
    bool isHostLaunch() const;
    QString fileToOpen() const { return m_fileToOpen; }
    void setFileToOpen(const QString& path) { m_fileToOpen = path; }
    IProcessEngine* processEngine() const { return m_processEngine.get(); }
    // Creates the process engine on first use (see CStartupHooks).
    IProcessEngine* ensureProcessEngine();
    // Creates the main window once and keeps it; a second call is logged as
    // a fault and gives the window there.
    QWidget* createMainWindowOnce(bool showFileBrowser, bool saveWithoutDialog, const QString& saveImagePath);

    // Launch modules of the stand-alone editor.
    bool startApp();
    int openLaunchFiles(const QStringList& paths);
    void openImageByDropOnBinaryApp(const QString& path);
    void openFolderByDropOnBinaryApp(const QString& path);

    // IApplication
    LaunchMode launchMode() const override { return launchModeFor(m_launchModule); }
    QString launchedInstanceName() const override;
    QOV_ztnv7::PhotoshopClientDataStructure* photoshopData() override { return &m_photoshopData; }
    QDateTime startTime() const override { return m_startTime; }
    QWidget* mainWindow() const override { return m_mainWindow.data(); }
    bool launchedWithFiles() const override { return m_launchedWithFiles; }
    QList<QByteArray> windowStateForPhotoshop() const override;
    void storeWindowStateForPhotoshop(const QList<QByteArray>& state) override;
    void renderImageForPS() override;
    void setImageModified(bool modified) override { setPictureChanged(modified); }
    bool isImageModified() const override { return isPictureChanged(); }
    // The photo host's image, read from the record at start; null when the
    // record gave none.
    QovImageProxyPtr photoshopImage() const { return m_spImage; }
    // The file format of the host's document (-1 when not known).
    int photoshopFileFormat() const { return m_psFileFormat; }
    // Reads the record named at launch and makes its image, with the
    // metadata of the host's document when that file is readable, else of
    // the record's XMP text.
    void loadDataFromPS();
    QString previousSessionState() const override { return m_previousSessionState; }
    void enableCrashWatcher(bool enabled) override { m_hooks->enableCrashWatcher(enabled); }
    IUsageStatistics* usageStatistics() const override { return m_hooks->usageStatistics(); }

    Q_INVOKABLE bool presetCardIdAvailable(const QString& presetId);

    // How often messages held back by a modal dialog are looked at again;
    // 250 ms unless set. Tests shorten it.
    void setPendingMessageInterval(std::chrono::milliseconds interval);

public slots:
    void onSingleApplicationMessageReceived(const QString& message);

protected:
    bool event(QEvent* event) override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void handleForwardedMessage(const QString& message);
    void processPendingMessages();
    IShellMainWindow* shellWindow() const;
    // The photo host's run: the event loop when the window is shown, then
    // the answer in the record.
    int runPhotoshop();
    void showMainWindow();
    // Hands the images to the main window's batch processing from the event loop.
    void queueBatchProcessing(const QStringList& images);

    QDateTime m_startTime;
    QString m_exitCodeFilePath;
    QString m_exitCodeXmlFilePath;
    QString m_fileToOpen;
    QString m_launchModule;
    QOV_ztnv7::PhotoshopClientDataStructure m_photoshopData;
    QovImageProxyPtr m_spImage;
    PixelDataPtr m_renderedPSImage;
    // The corrections the handed-back picture was rendered with.
    Qov::Dictionary m_psDictionary;
    int m_psFileFormat = -1;
    bool m_windowStateStoredForPS = false;
    bool m_crashTestEntriesEnabled = false;
    bool m_launchedWithFiles = false;
    QString m_previousSessionState;
    std::unique_ptr<IProcessEngine> m_processEngine;
    QPointer<QWidget> m_mainWindow;

    std::unique_ptr<CStartupHooks> m_hooks;
    Options m_options;
    QStringList m_positional;
    QStringList m_unknownOptions;
    bool m_handOverDelivered = false;
    // Messages of later launches that arrived while a modal dialog was open.
    QStringList m_pendingMessages;
    QTimer* m_pendingTimer = nullptr;
    std::chrono::milliseconds m_pendingMessageInterval;
};
