#pragma once

// One file written by a helper process: this program started again in its
// one-file mode (see helperMain.h), with its own document engine. Files
// written side by side each need a process of their own: the engine runs one
// task at a time in a process, and its one task queue lets a task replace a
// queued task of the same id whatever engine owns it (the newest request
// wins), so a second engine's save queued behind the first one's would be
// dropped without its engine ever hearing of it.

#include "fileSave.h"

#include <QProcess>

class CHelperSave final : public CFileSave
{
    Q_OBJECT
public:
    // program: this program's path; workerThreads: the threads its engine renders on (at least 1,
    // at most the cores).
    CHelperSave(const QString& program, const SSaveRequest& request, int workerThreads, QObject* parent = nullptr);
    ~CHelperSave() override;

    // The file's memory and what a process with an engine holds besides.
    qint64 expectedBytes() const override;
    // What a helper process with its engine holds before its picture.
    static qint64 processBytes();

    void start() override;
    void cancel() override;

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void readProgress();
    void finish(ApplicationCommand::SaveErrorCode code);

    QString m_program;
    QProcess m_process;
    qint64 m_pid = 0;
    bool m_canceled = false;
    QByteArray m_output; // the helper's output not yet read as lines
};
