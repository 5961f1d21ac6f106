#pragma once

// One file of the saver's work: opens the source with the document engine,
// applies the edit and saves it through the engine's own save task (which
// writes a temporary file beside the target and renames it when complete).
// finished is emitted once, later from the event loop.

#include <interprocessApi/applicationCommands.h>

#include <QObject>
#include <QString>

#include <memory>

class CProcessEngine;

struct SSaveRequest
{
    QString inputFile;
    QString outputFile;
    QString dictionaryText;
    int jpegQuality = 90;
    bool tiff8Bit = false;
    bool tiffCompression = false;
    QString cafFile;
    bool mayReplace = false;
};

class CSaveJob final : public QObject
{
    Q_OBJECT
public:
    explicit CSaveJob(const SSaveRequest& request, QObject* parent = nullptr);
    ~CSaveJob() override;

    const SSaveRequest& request() const { return m_request; }
    // Memory the job is expected to need while it runs, from the size of
    // its source picture.
    qint64 expectedBytes() const { return m_expectedBytes; }

    void start();
    // Stops the render; the job then ends as canceled, leaving no temporary
    // file (a file already written whole stays and is reported saved).
    void cancel();

signals:
    void finished(ApplicationCommand::SaveErrorCode code);

private:
    void onSaveCompleted(bool success);
    void finish(ApplicationCommand::SaveErrorCode code);

    SSaveRequest m_request;
    qint64 m_expectedBytes = 0;
    std::unique_ptr<CProcessEngine> m_engine;
    bool m_canceled = false;
    bool m_finished = false;
};
