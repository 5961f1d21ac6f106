#pragma once

// The window's batch command: runs the batch dialog, one at a time, with the
// program's background saver.

#include <mainWindow/fileBrowserSeams.h>

#include <QPointer>

class CBackgroundSaver;

class CStandaloneBatchProcessing final : public IBatchProcessing
{
public:
    explicit CStandaloneBatchProcessing(CBackgroundSaver* saver);

    bool isRunning() const override { return m_running; }
    void run(QWidget* parent, const QStringList& files) override;

private:
    QPointer<CBackgroundSaver> m_saver;
    bool m_running = false;
};
