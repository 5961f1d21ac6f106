#pragma once

// FilmWidget: the film strip panel. The filter bar on top, below it the
// time machine's decades list (shown while the time machine is on) beside
// the film view.
// It owns the film model and the proxies between it and the view, wires
// them together, forwards the view's requests, records one undo step per
// applied preset and keeps the strip's selection: selecting a preset by id,
// clearing, remembering a selection the filter hides, and reporting it.

#include <utilsWidgets/widgets/serializableImpl.h>

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class CameraMatchingProxyModel;
class CategoryProxyModel;
class CFilmsUniversalFilter;
class DecadesListWidget;
class FilmModel;
class FilmProxyModel;
class FilmView;

class FilmWidget : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit FilmWidget(QWidget* parent = nullptr);
    ~FilmWidget() override;

    QByteArray serializeExclusive() const override { return QByteArray(); }
    void deserializeExclusive(const QByteArray&) override {}
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    QString selectedPresetNameEn() const;
    void resetHiddenSelectedId(const QString& id);
    QString defaultName() const;
    const FilmModel& getFilmModelConstRef() const;
    FilmModel* filmModel() const;
    FilmProxyModel* filmProxy() const;
    CFilmsUniversalFilter* universalFilter() const { return m_filter; }
    DecadesListWidget* decadesListWidget() const { return m_decades; }
    void onImageClosed();
    void setRotation(int orientation);
    void setPreviewImage(const QPixmap& image);
    void setPreviewGeometry(const QRectF& rect, double ratio);
    QRectF previewRect() const;
    double previewRatio() const;
    void applyTwoColumnsSetting();
    void reloadAllItems();
    FilmView* filmView() const { return m_view; }

signals:
    void applyPreset(const QString& id);
    void deleteCustomPresetRequired(const QString& id, bool bIsFavorite);
    void exportPreset(const QString& id);
    void updatePreset(const QString& id);
    void switchToSettings();
    void fillOfAllPresetsFinished();
    void requestHideHistoryInfo();
    void cameraMatchingPresetChanged(const QString& cameraMachedPreset);

public slots:
    bool fillFilmModel();
    void settingChanged();
    void clearSelection();
    void onDeletePreset(const QString& id, const QString& name = QString());
    void forceCloseEditor();
    void resetRotation();
    void ensureVisibleOfSelectedPreset();
    void onCustomPresetAboutToBeDeleted(const QString& id);
    QString getSelectedPresetId() const;
    void setThumbnailImage(const QString& id, const QPixmap& image, qulonglong nVersion);
    void clearThumbnails();
    bool selectPreset(const QString& id, bool scrollToTop = false);

private slots:
    void onApplyPreset(const QString& id);
    void scrollToPreset(const QPersistentModelIndex& srcNdx);
    void onCustomPresetAppend(const QString& id, bool imported);
    void onCustomPresetUpdated(const QString& id);
    void updateFilterMatchCount();
    void updateFilterTotalCount();
    void onPresetFilterTagsChanged(const QStringList& tags);
    void onTimeMachineClicked(bool on);
    void onDecadeChange(const QModelIndex& decade);

private:
    void buildForm();
    void buildModels();
    void connectParts();
    QModelIndex viewIndexOf(const QString& id) const;

    CFilmsUniversalFilter* m_filter = nullptr;
    DecadesListWidget* m_decades = nullptr;
    FilmView* m_view = nullptr;
    QPointer<FilmModel> m_filmModel;
    QPointer<CameraMatchingProxyModel> m_cameraProxy;
    QPointer<FilmProxyModel> m_filmProxy;
    QPointer<CategoryProxyModel> m_categoryProxy;
    int m_orientation = 1;
};
