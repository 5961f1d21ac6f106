#pragma once

#include <correctionEngine/ImageOrientation.h>
#include <undo/undoTargets.h>

#include <QAbstractListModel>
#include <QFlags>
#include <QPixmap>
#include <QUuid>

#include <memory>

// The rows of the snapshot strip: the two fixed snapshots "No correction" and
// "Auto-corrected", then the user's snapshots in the order they were taken.
// A row holds the thumbnail (kept unrotated; the delegate turns it by the
// image's orientation), the name, the identifier the document engine keeps
// the parameters under, and the film-strip preset of the snapshot. The
// parameters themselves live in the engine. GUI thread only.
class SnapshotModel : public QAbstractListModel, public ISnapshotListTarget
{
    Q_OBJECT
public:
    enum ContextMenu
    {
        AllowRecall = 1,
        AllowUpdate = 2,
        AllowRename = 4,
        AllowDelete = 8,
    };
    Q_DECLARE_FLAGS(ContextMenus, ContextMenu)

    enum Role
    {
        ContextMenuRole = Qt::UserRole,
        IdRole = Qt::UserRole + 1,
        ImageSizeRole = Qt::UserRole + 2,
        OrientationRole = Qt::UserRole + 3,
    };

    static constexpr int kFixedRows = 2;
    static const QUuid& noCorrectionId();
    static const QUuid& autoCorrectedId();

    // The fixed rows show defaultPixmap until init() is given a picture.
    SnapshotModel(QObject* parent, const QPixmap& defaultPixmap);
    ~SnapshotModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Qt::EditRole only: a QPixmap replaces the thumbnail (fixed rows too); a
    // text renames a user snapshot and records one undo step.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Back to the two fixed rows, showing pixmap (or the default picture).
    // Drops every user snapshot: only for a newly opened image.
    void init(const QPixmap& pixmap);
    // init() with a picture shown in `orientation`, turned back so that the
    // model keeps it unrotated.
    void initOriented(const QPixmap& pixmap, ImageOrientation orientation);

    // Appends a row showing the "No correction" picture and asks for its
    // thumbnail; an id already present gives its row, a null id nothing.
    QModelIndex add(const QString& name, const QString& presetId, const QUuid& id);

    QString presetIdBySnapshotId(const QUuid& snapshotId) const;
    QModelIndex indexById(const QUuid& id) const;
    QModelIndex indexById(const QString& id) const;
    // The first row named `name`, ignoring case, other than *exclude.
    QModelIndex indexByName(const QString& name, const QModelIndex* exclude = nullptr) const;
    QUuid snapshotId(const QModelIndex& index) const;
    ImageOrientation orientation() const;

    // ISnapshotListTarget, for the undo steps.
    void renameSnapshot(const QUuid& snapshotId, const QString& name) override;
    void setSnapshotPreset(const QUuid& snapshotId, const QString& presetId) override;

signals:
    // The row's thumbnail needs rendering.
    void updateShapshotImage(const QUuid& snapshotId);
    void snapshotRenamed(const QUuid& snapshotId, const QString& newName, const QString& oldName);

public slots:
    void setCurrentRotation(ImageOrientation orient);
    void onSnapshotCreated(const QUuid& snapshotId, const QPixmap& snapshot);
    void deleteBySnapshotId(const QUuid& snapshotId);
    void update(const QUuid& snapshotId, const QString& presetId);
    void onRenameSnapshot(const QUuid& snapshotId, const QString& oldName, const QString& newName);

private:
    void updateSizes(bool notify);

    struct pimpl;
    std::unique_ptr<pimpl> m_d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SnapshotModel::ContextMenus)
Q_DECLARE_METATYPE(SnapshotModel::ContextMenus)
