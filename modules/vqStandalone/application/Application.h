#pragma once

#include "StandaloneApplicationPlatform.h"

#include <interfaces/IApplication.h>

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The program's application object: the single-instance Qt application, the
// start-up sequence that returns the init code (appExitCode.h), and the run
// of the event loop.
//
// This is the process frame's share of it: the command line, the
// single-instance hand-over, metatypes, the result-file paths and the engine
// flag. The launch modes (stand-alone main window, Lightroom, Photoshop), the
// about box and the engine start are completed with the application shell.
class CApplication final : public StandaloneApplicationPlatform, public IApplication
{
    Q_OBJECT
public:
    CApplication(int& argc, char** argv);
    ~CApplication() override;

    // The running application object, or null.
    static CApplication* instance();

    // Runs the start-up and returns the init code.
    int initialize();
    // Runs the event loop; 0 when the picture was changed while the program
    // ran, 3 when it was not.
    int run();

    // True while the correction engine is started (process-wide).
    static bool isEngineStarted();
    // Releases the engine when it is started and clears the flag.
    static void releaseEngine();

    QString exitCodeXmlFilePath() const { return m_exitCodeXmlFilePath; }
    QString exitCodeFilePath() const { return m_exitCodeFilePath; }

    // Command line after parsing: "--name value" or "--name=value"; other
    // arguments are positional (the files to open).
    bool hasOption(const char* name) const;
    QString optionValue(const char* name) const;
    QStringList positionalArguments() const { return m_positional; }
    // Whether the running instance acknowledged this launch's arguments.
    bool handOverDelivered() const { return m_handOverDelivered; }

    // IApplication
    LaunchMode launchMode() const override { return m_launchMode; }
    QString launchedInstanceName() const override;
    QOV_ztnv7::PhotoshopClientDataStructure* photoshopData() override { return nullptr; }
    QDateTime startTime() const override { return m_startTime; }
    QWidget* mainWindow() const override { return m_mainWindow; }
    bool launchedWithFiles() const override { return !m_positional.isEmpty(); }
    QList<QByteArray> windowStateForPhotoshop() const override { return {}; }
    QString previousSessionState() const override { return {}; }

public slots:
    void onSingleApplicationMessageReceived(const QString& message);

private:
    void parseCommandLine();
    bool startEngine();
    int startLaunchModule();

    QDateTime m_startTime;
    LaunchMode m_launchMode = LaunchMode::Standalone;
    QHash<QString, QString> m_options;
    QStringList m_positional;
    QString m_exitCodeXmlFilePath;
    QString m_exitCodeFilePath;
    QPointer<QWidget> m_mainWindow;
    bool m_handOverDelivered = false;
};
