#pragma once

// The snapshots of the open image: named after-parameter sets the user took
// (and the two fixed ones every image starts with). The current snapshot is
// shown as the before side; recalling one makes it the after parameters.
// Snapshot images for the list render on the output job. Its signals are the
// document engine's. Main thread.

#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QUuid>

class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CProcessEngineParameters;
class CProcessEnginePreviews;
class CProcessEngineRotation;

class CProcessEngineSnapshots final : public QObject
{
    Q_OBJECT
public:
    using Table = QHash<QUuid, Qov::Dictionary>;

    CProcessEngineSnapshots(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                            CProcessEnginePreviews& previews, CProcessEngineRotation& rotation,
                            CProcessEngineParameters& parameters);

    // Only the fixed snapshots, with the settings of their presets.
    void resetToFixedSnapshots();
    void clear() { m_snapshots.clear(); }
    const Table& table() const { return m_snapshots; }
    void setTable(const Table& snapshots) { m_snapshots = snapshots; }

    // Takes the after parameters (or the given ones) under a new id, once
    // the image work has ended, and shows the snapshot as the before side.
    void createSnaphot(const QUuid& snapshotId, const Qov::Dictionary* pSrcSnapshotParams);
    void deleteSnapshot(const QUuid& snapshotId);
    // Takes the after parameters under the id; isCurrent shows them as the
    // before side.
    void updateSnapshot(const QUuid& snapshotId, bool isCurrent);
    // The snapshot becomes the after parameters.
    void recallSnapshot(const QUuid& snapshotId);
    // Shows the snapshot as the before side again when it is the current one.
    void reprocessSnapshot(const QUuid& snapshotId, bool isCurrent);
    void createImageForSnapshot(const QUuid& snapshotId);

    // A snapshot image delivered on the main thread.
    void onImageForSnapshotCreated(const QovImageProxyWeakPtr& image, const QUuid& snapshotId, const QImage& snapshot);

signals:
    void snapshotWasRecalled(const QUuid& snapshotId, const Qov::Dictionary& dictionary);
    void imageForSnapshotCreated(const QUuid& snapshotId, const QPixmap& snapshot);

private:
    CProcessEngineJobsPool* pool() const;
    void applySnapshotAsBefore(const Qov::Dictionary& dictionary);
    // An open image and a stored snapshot of that id; an unknown or null id
    // is logged as a fault.
    bool hasSnapshotToUse(const QUuid& snapshotId) const;

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    CProcessEnginePreviews& m_previews;
    CProcessEngineRotation& m_rotation;
    CProcessEngineParameters& m_parameters;
    Table m_snapshots;
};
