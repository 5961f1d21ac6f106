#pragma once

// FilmModel: every look the user can apply, in eight fixed sections
// (favourites, negative films, slide films, designer presets, digital
// films, cinematic looks, time machine, the user's presets). Rows 0..7 are
// the section headers; an item has one row in each section its tags (or
// the favourites) ask for, all rows sharing one FilmItem. Rows are appended
// in arrival order: sorting, grouping and filtering are the proxy's.
//
// Thumbnails: each item shows the open photo rendered with its preset. The
// renders come from the document engine (through the preset controller),
// asked for page by page, the visible page first, at the request size; every
// request carries the thumbnail version, and an answer of an older version
// is dropped.

#include <FilmStrip/filmRoles.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/presetPack.h>

#include <undo/undoTargets.h>

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <memory>

class QRunnable;

class CFilmModelBuilder;
class QSemaphore;
class CFilmsCollection;
class IProcessEngine;

class FilmModel : public QAbstractListModel, public IFilmItemRenamer
{
    Q_OBJECT
public:
    // The header rows in order, by the tag index of their section.
    static const QList<int>& sectionKinds();
    static constexpr int kSectionCount = 8;

    explicit FilmModel(QObject* parent = nullptr);
    ~FilmModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The edit role renames a user preset; the favourite role marks it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The catalogue and the installed packs, in this thread; once.
    void loadPresets();
    bool setFavoriteData(const QModelIndex& index, const QVariant& value);
    // "New preset", or "New preset N" with the first N no row shows yet.
    QString defaultName() const;
    // The display name of the id's first row; invalid when not held.
    QVariant presetName(const QString& id) const;
    // Whether the id was entered; any thread (the builder's filter).
    bool isEntered(const QString& id) const;
    // The first row of the id (of the section `kind` when not negative).
    QModelIndex indexOfId(const QString& id, int kind = -1) const;

    // --- Thumbnails, geometry and paging ---

    // The open photo's unprocessed preview; recomputes the sizes.
    void setPreviewPixmap(const QPixmap& pixmap);
    // Back to the state without a photo.
    void resetPreview();
    void setRotation(int orientation);
    void setPreviewGeometry(const QRectF& rect, double ratio);
    QRectF previewGeometry() const;
    double previewRatio() const;
    void applyTwoColumnsSetting();
    void setTimeMachineMode(bool on);
    void clearThumbnails();
    // Every item is reloaded from its file and loses its thumbnail.
    void reloadAllItems();
    QSize itemSize() const;
    QSize thumbnailRequestSize() const;
    quint64 thumbnailVersion() const;

    // IFilmItemRenamer: the undo steps of a rename.
    void renameFilmItem(const QString& presetId, const QString& newName) override;

public slots:
    void clearAllFavorite();
    // Starts reading the user's presets on a pool worker; false when started
    // before.
    bool fill();
    void addItem(const FilmItem& item, bool bUpdateIfCustom = false);
    void onViewSizeChanged(const QSize& size);
    void onCustomPresetAdded(const FilmItem& item, bool imported);
    void onRemoveItem(const QString& id);
    void onCustomPresetUpdated(const QString& id);
    void onPresetPackAdded(const PresetPack& packItems);
    void enableThumbnailProcessing(bool bEnable);
    void upToDatePages(const QStringList& currentPage, const QStringList& topPage, const QStringList& bottomPage);
    void setThumbnailImage(const QString& id, const QPixmap& image, qulonglong nVersion);

signals:
    void customPresetRenamed(const QPersistentModelIndex& ndx);
    void customPresetAppend(const QString& id, bool imported);
    void customPresetUpdated(const QString& id);
    void favoriteStateChanged(const QPersistentModelIndex& ndx);
    void newTagsAdded(const QStringList& tags);
    void fillOfAllPresetsFinished();
    void requesForceUpdateModelsPages();

private slots:
    void onCustomPresetRenamed(const QString& id, const QString& newPresetName);
    void onCustomPresetMarkFavorite(const QString& id, bool bMark);

private:
    struct ThumbnailState;

    QVariant headerData(int row, int role) const;
    QVariant itemData(int row, int role) const;
    // The decoration of an item row, asking the engine for a render when none
    // is on its way.
    QVariant decoration(int row) const;
    void recomputeSizes();
    void notifyHeader(int headerRow);
    void removeRow(int row);
    static IProcessEngine* engine();
    void cancelRenders(const QStringList& ids) const;

    std::unique_ptr<CFilmsCollection> m_collection;
    std::unique_ptr<ThumbnailState> m_thumbs;
    std::unique_ptr<CFilmModelBuilder> m_builder;
    // Released when the pool has run the builder (or will never run it).
    std::shared_ptr<QSemaphore> m_builderDone;
    QRunnable* m_builderTask = nullptr;
    bool m_presetsLoaded = false;
    bool m_fillStarted = false;
    bool m_beingDestroyed = false;
};
