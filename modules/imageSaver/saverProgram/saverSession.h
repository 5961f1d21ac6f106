#pragma once

// The saver's side of the link: takes the main program's commands, runs the
// files (several at once while their expected memory stays within the cap:
// one in this process, the others in helper processes),
// and reports each file's start and end and the progress of the work. The
// work ends with a progress of TotalCount 0. A cancel drops the files not yet
// started (each reported canceled); a quit or the main program's end lets
// the running files stop and ends the program without leaving a temporary
// file; the crash command crashes the program for real.

#include "saveRequest.h"

#include <interprocessApi/applicationCommands.h>

#include <interprocessApi/jsonProtocolData.h>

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
    void onJobFinished(CFileSave* job, ApplicationCommand::SaveErrorCode code);
    void endSession();
    void crash();
    void sendProgress(double percent);

    IPC::CTcpTransport& m_transport;
    IPC::CDataExchange* m_exchange;
    qint64 m_memoryCapBytes;
    int m_filesAtOnce;
    QList<SSaveRequest> m_waiting;
    QList<CFileSave*> m_running;
    int m_processedCount = 0;
    int m_totalCount = 0;
    bool m_ending = false;
    bool m_startScheduled = false;
    QTimer m_endWatchdog;
};
