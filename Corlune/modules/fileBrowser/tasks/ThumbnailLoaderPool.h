#pragma once

// Runs thumbnail loader tasks side by side on threads of its own (one per
// core by default, at low priority, so the open image's work on the
// processing thread goes first). Tasks start in the order they were added;
// a new task replaces a waiting one of the same file and the same kind
// (preview or full); replaced tasks report nothing, cancelled ones only
// that they were dropped. Previews may pass full decodes waiting for their
// turn.
//
// Created, fed and destroyed on the GUI thread; results arrive there through
// resultReady (queued from the loader threads).

#include "ThumbnailLoaderTask.h"

#include <QObject>

#include <functional>
#include <memory>

class CThumbnailLoaderPool : public QObject
{
    Q_OBJECT
public:
    using Predicate = std::function<bool(const CThumbnailLoaderTask& task)>;

    // Full decodes that hold a whole decoded image (a 24-megapixel photo
    // takes hundreds of MiB) running at once, whatever the thread count.
    // JPEGs decoded at reduced scale are not counted.
    static constexpr int kMaxParallelFullDecodes = 3;

    // threadCount below 1: one per core.
    explicit CThumbnailLoaderPool(int threadCount = 0, QObject* parent = nullptr);
    // Drops the waiting tasks, cancels the running ones and returns once
    // every loader thread is idle.
    ~CThumbnailLoaderPool() override;

    // Takes ownership (null: nothing).
    void addTask(CThumbnailLoaderTask* task);
    // Drops the waiting tasks the predicate accepts (each reported through
    // taskDropped) and cancels the running ones it accepts.
    void cancelTasks(const Predicate& predicate);
    // Holds back the waiting tasks (running ones finish) until resumed.
    void setPaused(bool paused);
    // Waiting or running tasks.
    bool isBusy() const;
    int threadCount() const;

signals:
    void resultReady(const CThumbnailResult& result);
    // A task cancelTasks dropped: at once for a waiting one, when it ends
    // (from its loader thread) for a running one.
    void taskDropped(const QString& filePath, bool full);

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
