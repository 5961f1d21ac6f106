#pragma once

// The saver's side of the link: takes the main program's commands, runs the
// files (several at once, at most one a core, while their expected memory
// stays within the cap and their threads within the cores: a file alone in
// this process on every core, files side by side in helper processes, each on
// its share of the cores), and reports each file's start, its progress and
// its end (how far the running files are: at most every tenth of a second,
// and at once whenever they went a tenth of the way further). The work ends
// with a progress of TotalCount 0. A cancel drops the files not yet started
// (each reported canceled); the files already running go on to their end,
// as a save the user asked for. A quit, or the main program's end (its link
// closes without a quit), does the same and then ends the program: a file
// that was being written lands whole and no temporary file stays. The crash
// command crashes the program for real.

#include "saveRequest.h"

#include <interprocessApi/applicationCommands.h>

#include <interprocessApi/jsonProtocolData.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

namespace IPC {
class CDataExchange;
class CTcpTransport;
} // namespace IPC

class CFileSave;

class CSaverSession final : public QObject
{
    Q_OBJECT
public:
    // memoryCapBytes: what the running files may be expected to need at once
    // (one file always runs, however large).
    CSaverSession(IPC::CTcpTransport& transport, qint64 memoryCapBytes, QObject* parent = nullptr);
    ~CSaverSession() override;

signals:
    // The program should end with this code.
    void ended(int exitCode);

private:
    void onCommand(const IPC::CJSonProtocolData& command);
    void enqueueFile(const IPC::CJSonProtocolData& command);
    void enqueueBatch(const IPC::CJSonProtocolData& command);
    void cancelPending();
    void startWaitingFiles();
    void startNextFile();
    void onJobProgressed(CFileSave* job, double percent);
    void onJobFinished(CFileSave* job, ApplicationCommand::SaveErrorCode code);
    void endSession(const QString& reason);
    void crash();
    // The progress of the running files: the sum of their percentages.
    double runningPercent() const;
    void sendProgress();

    IPC::CTcpTransport& m_transport;
    IPC::CDataExchange* m_exchange;
    qint64 m_memoryCapBytes;
    int m_filesAtOnce;
    bool m_filesAtOnceChosen; // through the environment, whatever the cores
    // A file not started yet, and the memory it is expected to need once it is read (-1 before).
    struct SWaitingFile
    {
        SSaveRequest request;
        qint64 expectedBytes = -1;
    };
    // The files that start now beside the running ones, the next waiting one first: as many as the
    // files at once and the memory cap let in (the first always, when nothing runs).
    int filesStartingNow(qint64 runningBytes);
    QList<SWaitingFile> m_waiting;
    QList<CFileSave*> m_running;
    // The worker threads of each running file; together never more than the cores.
    QHash<CFileSave*, int> m_runningThreads;
    // Percent done of each running file.
    QHash<CFileSave*, double> m_runningPercent;
    int m_processedCount = 0;
    int m_totalCount = 0;
    bool m_ending = false;
    bool m_startScheduled = false;
    // Progress within files is sent at most every so often, or a step further.
    QTimer m_progressThrottle;
    QElapsedTimer m_progressSent;
    double m_percentSent = 0;
    // How long the running files may take to land once the program is to end.
    QTimer m_finishWatchdog;
    // How long cancelled files may take to stop after that.
    QTimer m_stopWatchdog;
};
