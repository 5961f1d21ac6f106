#pragma once

// The main program's background saving: hands files to the image saver
// program (started on the first save, with the session token and our port in
// its environment), and turns its answers into signals. Nothing here waits:
// the saver's start, its connection and its answers all arrive through the
// event loop. A saver that cannot start is reported once; its batch files
// fail with ProcessingError and a single save is handed back for the
// in-process save; the next save tries to start it again. When the saver
// ends, the helpers it left are ended, what they and it left half-written is
// cleared, the files it had not finished are reported once, and its crash
// state says whether it hung ("Hangout") or crashed ("Crashed"). Main thread.

#include <interprocessApi/applicationCommands.h>
#include <processEngine/IExternalImageSaver.h>

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace IPC {
class CDataExchange;
class CTcpTransport;
} // namespace IPC

class CBackgroundSaver final : public QObject, public IExternalImageSaver
{
    Q_OBJECT
public:
    // saverProgram: the saver's path; empty for "ztnv7_saver" beside this program.
    explicit CBackgroundSaver(const QString& saverProgram = QString(), QObject* parent = nullptr);
    ~CBackgroundSaver() override;

    // IExternalImageSaver: one file (Save, Save As).
    void saveImage(const QString& sourcePath, const QString& targetPath, const Qov::Dictionary& dictionary,
                   int jpegQuality, bool tiffConvert, bool tiffCompress, const QString& cafModulePath,
                   const Qov::CSourceIdentity& source) override;
    CExternalImageSaverNotifier* notifier() override { return &m_notifier; }

    void saveBatchAsJpeg(const ApplicationCommand::BatchFilesData& files, int jpegQuality);
    void saveBatchAsTiff(const ApplicationCommand::BatchFilesData& files, bool tiff8Bit);

    bool isProcessing() const { return m_processing; }
    int pendingFileCount() const { return static_cast<int>(m_pending.size()); }
    // The saver runs and is connected (or about to be).
    bool isSaverRunning() const;

    // Every file not finished is reported canceled now; the saver drops
    // those it has not started, and the ones it is writing go on to their
    // end (reported then). A saver still starting has received nothing: it
    // is ended.
    void cancelPendingTasks();
    // Asks the saver to end (once per run of this program): it drops what
    // it has not started and ends once its running files have landed.
    void closeDaemon();
    // Makes the saver crash: a diagnostic.
    void crashDaemon();

signals:
    void imageSaveStarted(const QFileInfo& inputPath, const QFileInfo& outputPath);
    void imageSaveComplete(const QFileInfo& inputPath, const QFileInfo& outputPath);
    // path: the input file.
    void imageSaveError(const QFileInfo& path, ApplicationCommand::SaveErrorCode error);
    void progressChanged(double currentProgress, int processedCount, int totalCount);
    void backgroundProcessingStarted(int addedFilesCount);
    void backgroundProcessingFinished();
    void batchFinished();
    // The saver could not be started (once per attempt).
    void saverStartFailed(const QString& reason);
    // A single save the saver could not take: save it in this process.
    void inProcessSaveNeeded(const QString& targetPath);
    // The saver ended without being asked; for the usage statistics.
    void abnormalTermination(const QString& instanceName, const QString& reason);

private:
    struct SPendingFile
    {
        QString input; // normalised
        QString output;
        bool single = false;
        // The output as it was when the file was queued (see fileStamp):
        // another one there after the saver's end was written whole by it.
        QByteArray outputBefore;
    };
    enum class ESaverState
    {
        Stopped,
        Starting,
        Running,
    };

    void send(const IPC::CJSonProtocolData& command, const QList<SPendingFile>& files);
    void startSaver();
    void onSaverConnected(const QString& peerId);
    void onStartFailed(const QString& reason);
    void onSaverFinished(int exitCode, QProcess::ExitStatus status);
    void onCommand(const IPC::CJSonProtocolData& command);
    void onFileFinished(const IPC::CJSonProtocolData& command);
    void reportLostFiles(ApplicationCommand::SaveErrorCode code, bool fallBackForSingleSaves);
    // Reports as saved the pending files whose output was put in place
    // since they were queued (a saver ends before it has told of them).
    void reportFilesSavedBeforeTheEnd();
    void reportAbnormalTermination();
    void releaseLink();
    // Kills a saver that has not connected yet (nothing was sent to it).
    void stopStartingSaver();

    QString m_saverProgram;
    CExternalImageSaverNotifier m_notifier;
    std::unique_ptr<IPC::CTcpTransport> m_transport;
    IPC::CDataExchange* m_exchange = nullptr;
    QPointer<QProcess> m_process;
    qint64 m_saverPid = 0;
    ESaverState m_state = ESaverState::Stopped;
    QTimer m_startTimeout;
    QList<SPendingFile> m_pending;
    bool m_processing = false;
    bool m_quitSent = false;
};
