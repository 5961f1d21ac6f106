#pragma once

#include <Qov/Dictionary.h>

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Builds the engine dictionaries of a batch, one per photo, on the thread
// pool: reading a photo's metadata takes tens of milliseconds, too long for
// the GUI thread when a batch holds hundreds of photos. `finished` comes on
// the builder's thread once every job has stopped; destroying the builder
// cancels and waits for the photos being read.
class CBatchDictionaryBuilder final : public QObject
{
    Q_OBJECT
public:
    using BuildFunction = std::function<Qov::Dictionary(const QString& path)>;

    explicit CBatchDictionaryBuilder(QObject* parent = nullptr);
    ~CBatchDictionaryBuilder() override;

    // Starts building with up to `jobs` photos at once; false while a run
    // is still going.
    bool start(const QStringList& paths, BuildFunction build, int jobs);
    // No photo is started after this; those being read end on their own.
    void cancel();
    bool isRunning() const { return m_running; }
    // The dictionaries in the order of the paths, once `finished(true)`.
    QList<Qov::Dictionary> takeResults();

signals:
    // `complete` is false after a cancel.
    void finished(bool complete);

private:
    struct SRun;
    void onRunEnded();
    void waitForJobs();

    std::shared_ptr<SRun> m_run;
    bool m_running = false;
};
