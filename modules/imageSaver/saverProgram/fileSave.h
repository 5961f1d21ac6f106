#pragma once

// One file of the saver's work, written in this process or by a helper
// process. finished is emitted once, later from the event loop.

#include "saveRequest.h"

#include <interprocessApi/applicationCommands.h>

#include <QObject>

class CFileSave : public QObject
{
    Q_OBJECT
public:
    explicit CFileSave(const SSaveRequest& request, QObject* parent = nullptr);

    const SSaveRequest& request() const { return m_request; }
    // Memory the file is expected to need while it is written, from its
    // picture (saveMemory.h).
    virtual qint64 expectedBytes() const { return m_pictureBytes; }

    virtual void start() = 0;
    // Stops the render; the file then ends as canceled, leaving no temporary
    // file (a file already written whole stays and is reported saved).
    virtual void cancel() = 0;

signals:
    // How far the file's render and write are, 0 to 100; any number of times before finished.
    void progressed(double percent);
    void finished(ApplicationCommand::SaveErrorCode code);

protected:
    // Emits finished once, from the event loop, so the caller of start() or
    // cancel() still sees the object.
    void reportFinished(ApplicationCommand::SaveErrorCode code);
    bool isFinished() const { return m_finished; }

private:
    SSaveRequest m_request;
    qint64 m_pictureBytes = 0;
    bool m_finished = false;
};
