#pragma once

// The preset information panel: a 280-pixel strip that slides in from the
// left. It shows a preset's title and description (information mode), edits
// a user preset's name and identity card (create and modify modes), or lists
// a decade's film-history events (history mode). A stack of the modes shown
// lets Close and Cancel step back, and hides the panel when none is left.
// The panel writes no preset itself: Ok emits createPreset, modifyPresetCard
// or renamePreset (connectToPresetController wires them to the controller).

#include "historyEventWidget.h"

#include <vqPresets/presetTypes.h>

#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

class CPresetController;
class CPresetInfoManager;

class PresetInfoWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int horizontalTranslation READ horizontalTranslation WRITE setHorizontalTranslation)
public:
    enum Mode
    {
        InfoMode = 0,
        CreateMode = 1,
        ModifyMode = 2,
        HistoryMode = 3,
    };

    // Reads the program's preset information store.
    explicit PresetInfoWidget(QWidget* parent = nullptr);
    // Reads `store` (which must outlive the panel).
    PresetInfoWidget(CPresetInfoManager& store, QWidget* parent);
    ~PresetInfoWidget() override;

    int horizontalTranslation() const;
    void setHorizontalTranslation(int x);

    void setFilmNameProvider(const FilmNameFunction& filmName);
    HistoryEventWidget* historyEventWidget() const;

    // The creator proposed for new presets: the saved name, or "Me".
    static QString savedCreatorName();

    // Gone at once, every mode forgotten: a page of the photo that leaves
    // (a new preset's name, a description) does not stay over the next one.
    void closeAllModes();

    bool isInfoShown() const;
    int currentMode() const;
    QList<int> modeStack() const; // bottom to top
    QString currentPresetId() const;

signals:
    void requestUpdateGeometry();
    void presetAboutToBeModified();
    void requestApplyPreviousPreset();
    void requestApplyNextPreset();
    void requestNextDecade();
    void requestPreviousDecade();
    void createPreset(const QString& name, const PresetIdCard& card, QString* id = nullptr);
    void modifyPresetCard(const QString& id, const QString& name, const PresetIdCard& card);
    void renamePreset(const QString& id, const QString& newName, const QString& oldName);

public slots:
    void animatedShow(bool bShow = true);
    void animatedHide();
    void onCurrentPresetChanged(const QString& presetId);
    void showRequest(const QString& id);
    void showRequestIfHidden(const QString& id);
    void showHistoryEvents(const QModelIndex& index);
    void updateHistoryEvents(const QModelIndex& index);
    void enableSelectPresetInfo(bool enablePrevious, bool enableNext);
    void showCreateMode(const QString& presetName = QString(), const QString& creator = QString());
    void onSyncTitleChanged(const QString& txt, const QString& id, bool editorDestroyed);
    void onPrevImageClicked();
    void onNextImageClicked();
    // Leaves the history page: back to the mode below it, or hidden.
    void onHideHistoryInfoRequest();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onChanged(const QString& id);
    void updateInternalContent();
    void onModifyRequest();
    void onAutoShowPresetInfoChanged(bool show);
    void onAutoShowHistoricalInfoChanged(bool show);
    void onSettingsValueChanged(const QString& key);
    void onAnimationFinished();
    void onPresetNameChanged(const QString& text);
    void onSaveClicked();
    void onCancelClicked();
    void onGlobalFocusChanged(QWidget* old, QWidget* current);
    void onHistoryItemClicked(const QModelIndex& index);

private:
    void buildForm();
    void initConnections();
    void initEditConnections();
    void showPresetInfo(const QString& id);
    void restorePreviousMode();
    void switchToEdit(const QString& name, const PresetIdCard& card, int mode);
    void processOk();
    void pushMode(int mode);
    int popMode();
    void stepToEvent(bool forward);

    struct PresetInfoWidgetData;
    std::unique_ptr<PresetInfoWidgetData> m_data;
};

// Ok's requests reach the preset controller.
void connectToPresetController(PresetInfoWidget* panel, CPresetController& controller);
