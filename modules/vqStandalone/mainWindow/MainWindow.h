#pragma once

// CMainWindow: the editor window. It opens a photo in the document engine,
// shows its before and after previews in the form's views, hosts the film
// strip (presets tab) and the settings panel (settings tab), turns the photo,
// zooms, and saves. It is what the application asks of its main window
// (IShellMainWindow) and what the preset library asks of the settings
// (IPresetSettingsSource).
//
// The work is spread over files by topic: MainWindowComposition.cpp (the
// constructor: every part of the window created and joined),
// MainWindow.cpp (the window's interfaces and events), MainWindowOpen.cpp
// (opening, closing, recent menus), MainWindowPreview.cpp (renders, zoom,
// rotation), MainWindowPresets.cpp (film strip and settings panel),
// MainWindowSave.cpp (saving), MainWindowSnapshots.cpp (the snapshot strip),
// MainWindowPanels.cpp (navigator and histogram), MainWindowLayout.cpp
// (style sheet reload, preview context menu, layout kept between runs).

#include "IMainWindowSidebar.h"
#include "MainWindowNative.h"
#include "OpenFileExInfo.h"
#include "TopToolBarStates.h"
#include "closeQuestion.h"
#include "panelManagerHost.h"
#include "mainWindowDialogs.h"
#include "saveRules.h"

#include <foldWidget/foldWidgetOwner.h>
#include <interfaces/IShellMainWindow.h>
#include <keys/CEDualString.h>
#include <settingWidget/colorPickerHost.h>
#include <settingWidget/panelServices.h>
#include <vqCorrection/CorrectionFlags.h>
#include <vqPresets/presetController.h>

#include <correctionEngine/qovimageproxy.h>
#include <processEngine/saveSource.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class CBackgroundSaver;
class CBackgroundSaverProgressWidget;
class CCanvasToolBar;
class CMaskBrushLink;
class CMaskCorrection;
class CFolderFileListing;
namespace QOV_ztnv7 {
class CAboutDlg;
class CPerformanceLogger;
class ProgressPainter;
class ZoomPainter;
class NoticePainter;
}
class IBatchProcessing;
class IFileBrowserPage;
class CGraphicScene;
class CHistogramWidget;
class CNavigatorPanel;
class CPopupWidgetToolButton;
class QGraphicsView;
class CMainMenuButton;
class CMainWindowPanelManager;
class CMainWindowFilesNavigator;
class CMainWindowImageInitializer;
class CWindowUiState;
class CEngineWorkLock;
class CProcessEngine;
class CSettingsWidget;
class CSnapshotPanels;
class CFileBrowserInfoWidget;
class CFileBrowserToolbarResizeWidget;
class COnboardingDialog;
class QHBoxLayout;
class CTimeMachinePanels;
class PresetInfoWidget;
class CVQ5ToolButton;
class FilmWidget;
class QAction;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QScreen;
class QWheelEvent;
class QMenu;
class SnapshotButton;
class SnapshotWidget;
class ImageOrientation;

// How the application starts the window.
struct CMainWindowOptions
{
    // No photo given: the window starts on its (empty) browsing page.
    bool showFileBrowser = false;
    // Closing writes a "_QovPE" copy instead of asking to save.
    bool saveWithoutDialog = false;
    // Where Save writes when the launch named a target.
    QString saveImagePath;
};

class CMainWindow : public MainWindowNative,
                    public IShellMainWindow,
                    public IPresetSettingsSource,
                    public IMainWindowSidebar,
                    public IPanelManagerHost,
                    public ITopToolBarHost,
                    public IColorPickerHost,
                    public ICorrectionToolHost,
                    public IFoldWidgetOwner
{
    Q_OBJECT
public:
    // Page indexes of the views' container and of the side tabs.
    enum ViewPage
    {
        PageSingle = 0,
        PageSplit = 1,
        PageDoubled = 2,
    };
    enum ControlsTab
    {
        PresetsTab = 0,
        SettingsTab = 1,
    };

    CMainWindow(CProcessEngine* engine, const CMainWindowOptions& options, QWidget* parent = nullptr);
    ~CMainWindow() override;

    void setFileDialogs(std::unique_ptr<IMainWindowDialogs> dialogs);

    // ---- IShellMainWindow ----
    Q_INVOKABLE bool openFile(const QString& path, bool addToRecentFiles = true) override;
    void onOpen(const QString& path) override;
    void onClose(const QString& folder) override;
    void switchToFilesBrowser(bool show, const QString& folder) override;
    bool isFileBrowserShown() const override;
    void startBatchProcessing(const QStringList& paths) override;
    void initSettingsPaneWidth() override;
    void loadPreviewBackgroundColor() override;
    void showOnboardingIfNeeded() override;
    void setExportAllPresetsEnabled(bool enabled) override;

    // ---- IPresetSettingsSource ----
    bool isColorTab() const override;
    QHash<QString, QVariant> getSettingsParams(bool isColor) const override;

    // ---- The window's commands (also reached by scripts) ----
    Q_INVOKABLE bool saveAs();
    Q_INVOKABLE bool save();
    // Writes the opened photo with the current settings to `path`, in the
    // format its suffix names; false when the format cannot be written or the
    // save failed. Synchronous saves wait for the file.
    Q_INVOKABLE bool saveTo(const QString& path, bool synchronous = true);
    Q_INVOKABLE void onRotateRight();
    Q_INVOKABLE void openPresets(bool open);
    Q_INVOKABLE bool isPresetsOpened() const;
    Q_INVOKABLE bool isSettingsTabOpened() const;
    Q_INVOKABLE void triggerSideBarColumns();
    Q_INVOKABLE bool isSideBarIn2Columns() const;
    Q_INVOKABLE void resetAllSettings();
    QString presetNameEn() const;

    // ---- IMainWindowSidebar ----
    QString selectedPresetId() const override;
    StringsMap currentSettings() const override;
    StringsMap heldBackSettings() const override;
    IProcessEngine* processEngine() const override;
    bool isPresetInfoVisible() const override;

    // ---- IPanelManagerHost ----
    void onSettingsPaneWidthChanged(int width) override;
    void rememberSettingsPaneWidth(int width) override;
    bool isCorrectionToolActive() const override;
    bool isBackgroundSaving() const override;

    // ---- ITopToolBarHost ----
    bool isSnapshotPanelVisible() const override;
    bool isFileBrowserPage() const override;
    bool isInPopupToolBarZone(const QPoint& globalPos) const override;

    CMainMenuButton* mainMenu() const { return m_mainMenu; }
    CMainWindowPanelManager* panelManager() const { return m_panelManager; }
    CTopToolBarStates* toolBarStates() const { return m_toolBarStates; }
    SnapshotButton* snapshotButton() const { return m_snapshotButton; }
    SnapshotWidget* snapshotWidget() const { return m_snapshotWidget; }
    // ---- Compare ----
    // The view mode: the page of the views' container.
    Q_INVOKABLE int currentView() const;
    // Kept for scripts written for an older window: it changes nothing.
    Q_INVOKABLE void showDoubleView();
    // The mode the view-switch command leads to: single, side by side, split,
    // single; while an on-canvas tool is open (it works on one picture, not
    // on the split one) single and side by side alternate.
    static int nextViewMode(int mode, bool toolOpen = false);
    Q_INVOKABLE void pressCompareButton(bool press);
    Q_INVOKABLE bool isCompareButtonPressed() const;
    // The views that show the after picture show the before one instead.
    bool isBeforeImageShown() const;

    // ---- Navigator and histogram ----
    // Trigger the buttons' actions: show or hide the docked copy.
    Q_INVOKABLE void toggleNavigator();
    Q_INVOKABLE void toggleHistogram();
    // The stored choice ("NavigatorVisible", "HistogramVisible").
    Q_INVOKABLE bool isNavigatorButtonChecked() const;
    Q_INVOKABLE bool isHistogramButtonChecked() const;
    // The docked copy is shown (also what the fold tab asks, IFoldWidgetOwner).
    Q_INVOKABLE bool isNavigatorVisible() const override;
    Q_INVOKABLE bool isHistogramVisible() const override;
    // ---- IFoldWidgetOwner ----
    QPixmap renderArea(const QRect& area) override;
    Q_INVOKABLE bool isPopupNavigatorVisible() const;
    Q_INVOKABLE bool isPopupHistogramVisible() const;
    Q_INVOKABLE void showPopupNavigator();
    Q_INVOKABLE void showPopupHistogram();

    // The context menu of the preview views, built on first use.
    QMenu* previewContextMenu();

    // Switches into or out of full screen with the tool bar and panel following.
    void setFullScreenMode(bool fullScreen);
    // The busy indicator over the preview.
    QOV_ztnv7::ProgressPainter* progressPainter() const { return m_progressPainter; }
    // The about box on show; null when none is.
    QOV_ztnv7::CAboutDlg* aboutDialog() const;
    // The measures of the engine's renders: the window names the picture on
    // open and ends the measure under way when it turns to the browser.
    void setPerformanceLogger(QOV_ztnv7::CPerformanceLogger* logger);

    // ---- Picking and on-canvas tools (MainWindowTools.cpp) ----
    // What a left click on the preview does besides panning.
    enum class PickerMode
    {
        None,         // nothing: the preview pans
        WhiteBalance, // picks the colour the white balance makes neutral
        Luminosity,   // picks the grey the selected mask's range centres on
    };
    PickerMode pickerMode() const { return m_pickerMode; }
    // The panel's white-balance picker was pressed or released.
    void onWhiteBalanceColorPickerClicked(bool checked, const CCEDualString& parameter);
    void setLuminosityPicking(bool active) override;
    // The panel's vignetting centre tools, through the correction host.
    void startTool(ETool tool) override;
    void applyCurrentTool() override;
    ETool currentTool() const override;
    void setToolActivationListener(std::function<void(bool active)> listener) override;
    void setCorrectionParams(const QHash<QString, QString>& params) override;
    // The space bar is held: the preview pans whatever the picker does.
    bool isSpacePanActive() const { return m_spacePanActive; }

    // ---- View events (MainWindowEvents.cpp) ----
    // The point of the opened picture (the engine's input image) under
    // `pos` of a preview viewport; none without a picture or projection.
    std::optional<QPointF> imagePointAt(const QWidget* viewport, const QPoint& pos) const;
    // The widgets that take the mouse over the picture, in every view mode.
    QList<QWidget*> previewViewports() const;

    // ---- Screens (MainWindowScreens.cpp) ----
    // Renders the previews and the strip's thumbnails again for a new pixel
    // density; false (nothing done) for the density they have.
    bool applyDevicePixelRatio(double ratio);

    // ---- File browser (MainWindowFileBrowser.cpp) ----
    // The browser page and batch processing, once they exist; their
    // commands are enabled from then on.
    void setFileBrowserPage(std::unique_ptr<IFileBrowserPage> page);
    void setBatchProcessing(std::unique_ptr<IBatchProcessing> batch);
    bool hasFileBrowserPage() const;
    bool hasBatchProcessing() const;

    // ---- Preferences (MainWindowPreferences.cpp) ----
    // The grey level the preview's background is painted with.
    int previewBackgroundLevel() const;

    // Opens a photo with what the previous one carries over.
    bool openFileEx(const QString& path, const OpenFileExInfo& openInfo, bool addToRecentList = true);
    CMainWindowFilesNavigator* filesNavigator() const { return m_filesNavigator; }

    // ---- Host modes (MainWindowHost.cpp) ----
    // Opens the photo host's image (no file); false outside the host modes,
    // without an image or engine, or when the engine refuses it.
    bool openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat format);
    // The photo host's tool bar, once the image is open: the main menu button
    // first, the bar shown when pinned or popped up.
    void initializePS();
    // Photoshop mode: Save is enabled only while the picture has unsaved
    // changes (its tool tip says so meanwhile); nothing in the other modes.
    void updatePhotoshopSaveAction();
    // Outside the host modes: Save is disabled on a camera raw file (it is
    // never written over; Save As is) and while an on-canvas tool is open,
    // its tool tip saying why.
    void updateStandaloneSaveAction(bool toolOpen);
    // The four entries the photo host keeps between runs: the window's own
    // state, the document engine's state, the selected preset id (UTF-8) and
    // the settings panel's state.
    QList<QByteArray> photoshopWindowState() const;
    // Hands the state to the application for the host's record.
    void saveWindowStateForPhotoshop();
    // Restores the state the application read from the record; false (and
    // nothing restored) with fewer than four entries.
    bool restoreWindowStateForPhotoshop();
    // Save in the photo host's mode: stores the state, has the picture
    // rendered for the host and closes. With the host gone the user may
    // keep the picture in a file instead. False when the user cancelled.
    bool handBackToPhotoshop(bool closeAfterwards);
    // The Save command's and the Exit command's texts of a host mode ("&"
    // doubled, so it shows); empty outside the host modes.
    static QString hostSaveText(LaunchMode mode);
    static QString hostExitText(LaunchMode mode);

    bool hasImage() const { return !m_openedPath.isEmpty() || m_hostImageOpened; }
    QString openedPath() const { return m_openedPath; }
    const QPixmap& afterPixmap() const { return m_afterPixmap; }
    const QPixmap& beforePixmap() const { return m_beforePixmap; }
    CSettingsWidget* settingsWidget() const { return m_settingsWidget; }
    FilmWidget* filmWidget() const { return m_filmWidget; }
    CTimeMachinePanels* timeMachinePanels() const { return m_timeMachinePanels; }
    // The preset information panel (also the time machine's history page).
    PresetInfoWidget* presetInfoWidget() const;
    // The preset information panel steps back (slides away) when the picture
    // behind it changes under a command: a turn, an on-canvas tool opening
    // (whose bar and frame lie under the panel).
    void stepBackPresetInfo();
    CFileBrowserInfoWidget* learningPanel() const { return m_learningPanel; }
    CFileBrowserToolbarResizeWidget* learningPanelRoom() const { return m_learningPanelRoom; }
    CProcessEngine* documentEngine() const { return m_engine; }
    // Whether the sharp region of the preview is yet to be asked of the engine.
    bool isHiResRegionScheduled() const { return m_hiResRegionTimer.isActive(); }
    // Save and Save As go to the background saver (stand-alone mode): its
    // strip goes under the preview, and a save it cannot take is made here.
    void setBackgroundSaver(CBackgroundSaver* saver);

signals:
    void cameraMatchingPresetChanged(QString cameraMatchingPreset);
    // The film id of the open photo's camera film (empty: none).
    void cameraMatchingFilmChanged(QString filmId);
    void imageDeleted();
    // The first after picture of an opened photo is on screen.
    void firstPreviewShown();
    // Every after picture that reached the views.
    void afterPictureShown();
    // One per finished save, with its target and result.
    void imageSaved(const QString& path, bool success);
    // A click while picking: the point of the opened picture (input image).
    void colorPicked(const QPointF& imagePos);
    void luminosityPicked(const QPointF& imagePos);
    // The first show has placed the window; then every show.
    void firstTimeShowed();
    void windowIsShown();
    // The reference the before picture shows: the chosen snapshot's name.
    void currentSnapshotChanged(const QString& name);

public slots:
    // Shows the about box, or brings the one on show to the front.
    void onAbout();
    // The fold-palettes command (Ctrl+F): folds or unfolds the settings
    // panel's palettes, only while the panel is open on its settings tab and
    // the editing page shows.
    void onTogglePalettes();
    // Opens the welcome pages ("Qov Hub") modally once their page is chosen
    // (at most 3 s later; the window stays responsive meanwhile).
    void onQovHubOnboarding();
    void showOnboardingDialog();
    void onSaveAs();
    void onSave();
    void onZoomPlusManual();
    void onZoomMinusManual();
    void onFitManual();
    void onDefaultManual();
    // The zoom shown as a percentage over the preview for a second.
    void showZoomValue();
    int zoomOverlayTop() const;
    void onShowSettings(bool checked);
    void onBackToPresetsButtonClicked();
    void switchToSettingsTab();
    void onDisplayColumnTriggered();
    void onControlsTabChanged(int tab);
    // Opens the information panel's page that names a new preset made of
    // the current settings; nothing while the file browser shows.
    void onCreatePresetTriggered();
    void onActionChangeView();
    void onCompareActionActivated();
    void onCompareActionDeactivated();
    void onScreenChanged(QScreen* screen);
    // Runs the preferences dialog (one at a time) and applies its choices.
    void onSettings();
    // ---- Snapshots ----
    // Opens the snapshot strip under the compare control.
    void onShowSnapshot();
    // The take-snapshot command: the strip opens with a new snapshot to name.
    void onTakeSnapshot();
    // A snapshot of the current look under `name` (the first free default
    // name when empty), without opening the strip.
    Q_INVOKABLE void onTakeSnapshot(const QString& name);
    Q_INVOKABLE void onTakeSnapshot(const QString& name, const QUuid& id);
    void onSnapshotHidden();
    // ---- Navigator and histogram ----
    void onNavigator();
    void onShowHideHistogram();
    // Both histograms show the channel one of them was switched to.
    void onChannelChanged(int channel);
    // The navigator's frame was moved: the current view scrolls there.
    void onChangeProportion(double x, double y);
    // The strip chose the reference (or took a snapshot, which becomes it).
    void onTakeSnapshotTriggered(const QUuid& snapshotId, const QString& name);
    // The style sheet again, with the rules of "custom.qss" beside the
    // program first (a styling aid; a missing file is reported).
    Q_INVOKABLE void onUpdate_qss();
    // The preview context menu at `point` of `widget`, unless an on-canvas tool is open.
    void showGraphicContexMenu(const QPoint& point, QWidget* widget);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Construction.
    void setupActions();
    void applyLaunchModeToActions();
    void initRecentMenus();
    void initViews();
    void initSettingsAndPresetPanels();
    // The preset information panel joined to the film strip, the snapshot
    // strip, the preset library and the create-preset commands.
    void initPresetInfoConnections();
    // "Export all presets" is enabled while a user preset file exists.
    void onCustomPresetCountChanged();
    // A new user preset: the export command follows, the presets tab shows.
    void onCustomPresetAppend();
    // An imported pack: the presets tab shows its looks.
    void onPresetPackImported();
    QHBoxLayout* fileBrowserRow();
    void initOnboarding();
    void offerLearningPanel();
    void connectEngine();
    // The calibration-module prompts over the preview, and applying a module
    // the user accepted to the open image.
    void initCalibrationDownloads();
    // The module goes into the open photo; the "Auto-corrected" snapshot and
    // the strip's tiles are rendered again with it.
    void onApplyDownloadedCAFToImage(const QString& cid);
    // The top tool bar, main menu button, panel manager, full screen and help.
    void initChrome();
    // The snapshot strip, hidden until its button opens it.
    void initSnapshotWidget();
    // The strip hangs from the tool bar: a collapsed bar pops up for it.
    void showToolBarForSnapshotStrip();
    // A hidden top tool bar slides out while the pointer is near the top
    // edge (or over the pop-up navigator or histogram), while a menu opened
    // from the bar is open or the snapshot strip shows, and back in when
    // none holds; the window's event filter runs it on every mouse move.
    void updatePopupToolBarZone(const QPoint& globalPos);
    // The main menu, or another pop-up opened from a widget of the top bar, is open.
    bool isMenuOpenFromToolBar() const;
    // The docked and pop-up navigator and histogram; created before the tool
    // bar (whose buttons show the pop-ups), connected after it.
    void createPanelWidgets();
    void initPanelWidgets();
    // The buttons' checked look: the stored choices on an open panel, else off.
    void updatePanelButtons(bool panelOpen);
    // A docked navigator or histogram is shown on screen.
    bool isDockedOnScreen(const QWidget* docked) const;
    void updateHistograms();
    void updateNavigators();
    void showAfterPictureInNavigators();
    void clearPanelWidgets();
    QGraphicsView* currentAfterView() const;
    void initPreviewContextMenus();
    // The side panel's splitter and width (not in full screen) and the
    // window's screen, kept between runs; restored at the first show.
    void saveLayoutState();
    void restoreLayoutState();
    void fitToolBar();
    // The window's width changed: the side panel's largest width is a third
    // of it; a panel at its largest follows, a wider one is taken down.
    void fitSettingsPaneToWindow();
    // The view-switch action's state and tool tip, and its button's pictures,
    // name the mode the next switch leads to.
    void updateSwitchViewButton(bool enabled);
    void showBeforeImage(bool show);
    // The scroll positions of the views that show the after picture, kept
    // over a comparison: the before picture shows the same region, and the
    // after picture comes back where it was.
    void keepScrollPositions();
    void setSnapshotCommandsEnabled(bool enabled);
    void restoreScrollPositions();
    // True when the event was Ctrl+D pressed or D released (handled here).
    bool keyboardShortcutShowsBeforeImage(QEvent* event);
    void updateDisplayColumnsActionText();
    void updateTitle();
    void updateImageActions();

    // Opening and closing.
    // False when the user cancelled (or a chosen save did not happen).
    // closing: the window goes next, so a save chosen here is written
    // before this returns (never left to the background saver).
    bool askToSaveChanges(bool closing = false);
    // What closing finds: unsaved changes (a save of them under way counts
    // as saved), background saves, the launch.
    CloseQuestion::CloseState closeState() const;
    // Files still waiting to be saved in the background: the user stays
    // (false), or quits, and what waits is canceled first.
    bool askToQuitWhileSaving();
    // A save started for the picture's changes as they are now has not ended yet.
    bool isSaveOfCurrentChangesUnderWay() const;
    // The unattended save of a close, in a host mode: written whole, or
    // false (the user is told nothing: the close asks instead).
    bool saveUnattendedForHost(const QString& target);
    // `initializer`: what the panel and strip show meanwhile; the opening one when null.
    void closeImage(const CMainWindowImageInitializer* initializer);
    void resetForNewImage(const CMainWindowImageInitializer* initializer);
    void initFilesNavigator();
    Qov::Dictionary startingParameters(const OpenFileExInfo& openInfo) const;
    void initToolsAfterOpenFile(const QString& path, bool addToRecentList);
    // The photo just opened from path has broken data (part of its picture
    // is missing): the user is told, once it shows.
    void warnIfDamaged(const QString& path);
    void onRecentFileClick(const QString& path);
    void onRecentFolderClick(const QString& folder);
    void showWarning(const QString& text);

    // Preview.
    void onLowResImagesRendered(const QPixmap& before, const QSize& beforeSize, const QPixmap& after,
                                const QSize& afterSize);
    void applyFirstAfterImage();
    void onThumbnailCreated(const QString& id, const QPixmap& image, quint64 version);
    void onHiResRegionRendered(bool before, const QPixmap& image, const QRectF& rect, const QSize& originalSize);
    void onRotationChanged(ImageOrientation orientation);
    // The user's quarter turn on the pictures shown, before the engine renders it.
    void showQuarterTurnAtOnce();
    // The film strip's tiles follow the picture's crop and horizon.
    void updateStripPreviewGeometry();
    void onZoomChanged(double zoom);
    void scheduleHiResRegion();
    // A fitted picture stays fitted when the view changes size.
    void onPreviewAreaSizeChanged();
    // After every reset of the settings: a fitted split page whose halves
    // came apart is fitted again.
    void onResetAll();
    void doUpdateHiResRegion();
    void showOutOfMemoryMessage();
    void onProcessingError(int errorCode);
    // The side-by-side views go one above the other, or back side by side.
    void onRotateViews();
    void layOutDoubledViews(Qt::Orientation orientation);
    // The busy indicator follows the engine's work.
    void onStartImageProcessing();
    void onStopImageProcessing();
    bool isPreviewViewport(const QObject* object) const;

    // Picking and on-canvas tools.
    void initTools();
    // Creates the on-canvas tools, registers them with the correction host
    // and gives them the tool bar, the picture's scene and the engine.
    void initCanvasTools();
    // The window goes: the host forgets its tools before the scenes go.
    void releaseCanvasTools();
    void switchCanvasTool(const QUuid& uuid, bool on);
    // The current tool closes before the scene is emptied for a new picture.
    void hideCanvasToolBeforeOpen();
    // The emptied scene gets the tools' items afresh.
    void rebuildCanvasToolItems();
    // Escape: the current tool returns to where it started; false without one.
    bool cancelCanvasTool();
    // A left press on one of the current tool's items belongs to the scene.
    bool canvasToolTakesPress(QWidget* viewport, const QMouseEvent* event) const;
    void onCurrentToolChanged(const QUuid& uuid, CorrectionFlags flags);
    // Links the mask brush to the panel's masks, the engine and the views.
    void initMaskBrush(CMaskCorrection* tool);
    // A left drag paints into the selected mask while a brush is chosen
    // (MainWindowBrush.cpp); true when the brush takes the event.
    bool brushMousePress(QWidget* viewport, const QMouseEvent* event);
    bool brushMouseMove(QWidget* viewport, const QMouseEvent* event);
    bool brushMouseRelease(QWidget* viewport, const QMouseEvent* event);
    void updateCanvasToolActions();
    // The views' cursor and interactivity for the picker mode and the space bar.
    void updateViewsCursor();
    void stopPicking();
    // Switches picking of `kind` on, or off when it is the current mode.
    void setPickerMode(PickerMode kind, bool active);

    // While the about box is open: a press outside it closes it, Escape
    // closes it wherever the pointer is, and no shortcut of the window
    // fires. True when the event was used up.
    bool aboutBoxTakesEvent(QEvent* event);
    void closeAboutBox();

    // View events: true when the event was used up.
    bool handleKeyEvent(QObject* watched, QKeyEvent* event);
    bool handleViewEvent(QWidget* viewport, QEvent* event);
    bool onViewMousePress(QWidget* viewport, QMouseEvent* event);
    void onViewMouseMove(QMouseEvent* event);
    void onViewMouseRelease(QMouseEvent* event);
    bool onViewDoubleClick(QWidget* viewport, QMouseEvent* event);
    void onViewWheel(QWidget* viewport, QWheelEvent* event);
    void scrollViewsBy(const QPoint& delta);
    void scrollViewsToRatio(const QPointF& ratio);
    // The zoom cursor of a double click on `viewport`, for a moment.
    void showZoomCursor(QWidget* viewport, bool zoomedIn);
    void onDoubleClickCursorTimeout();
    bool acceptsDrops() const;
    void onDrop(const QStringList& paths);

    // File browser.
    void initFileBrowserCommands();
    // The recent images' list changed: a browser showing it follows.
    void onRecentFilesUpdated();
    // Asks for a folder and shows it in the browser (closing the photo first).
    void onOpenFolder();
    void updateFileBrowserCommands();
    // The browser's folder was removed or went with its volume: the recent
    // folders forget a removed one; a browser on show says so and shows the
    // sample pictures or the user's pictures instead.
    void onBrowserFolderLost(const QString& folder, bool withVolume);

    // Screens.
    void followScreenChanges();
    void onFirstShow();
    // Once a run, after the first show: the user learns that what the
    // program cannot write in its own folders will be lost.
    void warnAboutUnwritableFolders();
    // The stored screen, size and maximized state; stored again by closing.
    void restorePlacement();
    void storePlacement();

    // Saving.
    // Asks for the file and its options and saves to it; synchronous: written before this returns.
    bool saveAsChosenFile(bool synchronous);
    bool saveWithFormat(const QString& path, Qov::FileFormat format, const SaveRules::SaveOptions& options,
                        bool synchronous);
    void onFileSaveCompleted(bool success, Qov::FileFormat format);
    // A save this process wrote (the saver did not) failed: it shows in the
    // saving strip as the saver's failures do.
    void onSaveWrittenHereFailed(const QString& path);
    void startNextQueuedSave();
    // A save into `path` landed with the picture's changes `changeState`.
    void savedPictureChanges(const QString& path, const QList<int>& changeState);
    // The opened file on disk shows the picture as it is now.
    bool openedFileShowsThePicture() const;
    // The background saver could not take the save of target: the engine saves it.
    void saveInProcess(const QString& target);
    // A save to `path` that would replace a file another program put there, wrote or (unless the
    // user chose the name in the dialog) removed since the photo was opened does not write: the
    // user is asked and may save under another name, the result then; where nobody can be asked
    // (a host's run) a message says why, and the result is false. Nothing when the save may go on.
    std::optional<bool> askAboutReplacedFile(const QString& path, bool chosenInDialog, bool synchronous);
    // Runs the event loop until every queued save has been reported.
    void waitForQueuedSaves();
    bool writeCopyBeforeClosing();
    void setupHostMenuTexts();
    // Save in the catalogue host's mode: the file is written whole through a
    // temporary file, or the user is told it was not and the window stays.
    bool saveForCatalogueHost(const QString& target);

    CProcessEngine* m_engine = nullptr;
    CMainWindowOptions m_options;
    std::unique_ptr<IMainWindowDialogs> m_dialogs;
    CSettingsWidget* m_settingsWidget = nullptr;
    FilmWidget* m_filmWidget = nullptr;
    CTimeMachinePanels* m_timeMachinePanels = nullptr;
    // Beside the file browser; offered once per session unless the user closed it.
    CFileBrowserInfoWidget* m_learningPanel = nullptr;
    CFileBrowserToolbarResizeWidget* m_learningPanelRoom = nullptr;
    QHBoxLayout* m_fileBrowserRow = nullptr;
    bool m_learningPanelOffered = false;
    QPointer<COnboardingDialog> m_onboarding;
    bool m_onboardingPending = false;
    std::unique_ptr<CMainWindowImageInitializer> m_imageInitializer;
    // The side tab shown, as part of every undo step.
    std::unique_ptr<CWindowUiState> m_uiState;
    // Holds the commands back while the engine renders the photo.
    std::unique_ptr<CEngineWorkLock> m_engineWork;
    CFolderFileListing* m_folderListing = nullptr;
    CMainWindowFilesNavigator* m_filesNavigator = nullptr;
    CGraphicScene* m_beforeScene = nullptr;
    CGraphicScene* m_afterScene = nullptr;

    QString m_openedPath;
    // The photo host's image is open (it has no path).
    bool m_hostImageOpened = false;
    QString m_lastSaveDir;
    // Saves wait in turn: the engine runs one at a time.
    struct SQueuedSave
    {
        QString path;
        Qov::FileFormat format = Qov::kFileFormatJPEG;
        SaveRules::SaveOptions options;
        // For the usage statistics, as they were when the save was asked.
        SSavedImageFacts facts;
        Qov::Dictionary settings;
        // The picture's changes the save holds (committed when it lands).
        QList<int> changeState;
        // What the save renders, taken when it was asked for: a save that starts after the next
        // photo opened still renders this one, or fails.
        SSaveSource source;
    };
    // The save request with what the usage statistics say of it (MainWindowStatistics.cpp).
    SQueuedSave saveRequest(const QString& path, Qov::FileFormat format, const SaveRules::SaveOptions& options) const;
    void reportImageSaved(const SQueuedSave& save) const;
    QList<SQueuedSave> m_saveQueue;
    // The target of the save the engine runs now; empty when none.
    QString m_activeSave;
    SQueuedSave m_activeSaveRequest;
    QPointer<CBackgroundSaver> m_backgroundSaver;
    QPointer<CBackgroundSaverProgressWidget> m_progressStrip;
    QPixmap m_beforePixmap;
    QPixmap m_afterPixmap;
    bool m_initialFitDone = false;
    bool m_firstImageOpened = false;
    bool m_rotationInProgress = false;
    bool m_stripPreviewSet = false;
    // Set while a synchronous save waits: commands are held back.
    bool m_holdCommands = false;
    bool m_firstShowDone = false;
    // A close went through: a second one passes without a question.
    bool m_closeAccepted = false;
    // A render ended with changes since the photo opened (and no "Don't
    // save" since): a host's run asks about them when it closes, besides
    // the application's flag that its file was written.
    bool m_pictureEditedInThisRun = false;
    // The photo host's stored state was put over the first preview of its picture.
    bool m_photoshopStateRestored = false;
    QTimer m_hiResRegionTimer;
    QOV_ztnv7::ZoomPainter* m_zoomPainter = nullptr;
    // Tells why a command did nothing.
    QOV_ztnv7::NoticePainter* m_noticePainter = nullptr;
    // The picture's changes that the opened file on disk shows: none when it
    // opened with nothing applied to it, or what the last save into it held.
    // Empty when the file shows less than some state of the picture.
    std::optional<QList<int>> m_openedFileShowsState;
    // The busy indicator over the preview while the engine renders.
    QOV_ztnv7::ProgressPainter* m_progressPainter = nullptr;
    // Held as a widget: the application's event filter reads it while the
    // box is being destroyed, when it is no longer a CAboutDlg.
    QPointer<QWidget> m_aboutDialog;
    QPointer<QOV_ztnv7::CPerformanceLogger> m_performanceLogger;

    // Chrome.
    QWidget* m_toolBarWidget = nullptr;
    QList<QLabel*> m_toolBarCaptions;
    SnapshotButton* m_snapshotButton = nullptr;
    SnapshotWidget* m_snapshotWidget = nullptr;
    std::unique_ptr<CSnapshotPanels> m_snapshotPanels;
    QPointer<CNavigatorPanel> m_navigator;
    QPointer<CNavigatorPanel> m_popupNavigator;
    QPointer<CHistogramWidget> m_histogram;
    QPointer<CHistogramWidget> m_popupHistogram;
    QPointer<CPopupWidgetToolButton> m_navigatorPopupButton;
    QPointer<CPopupWidgetToolButton> m_histogramPopupButton;
    QPointer<QMenu> m_previewContextMenu;
    CMainMenuButton* m_mainMenu = nullptr;
    CTopToolBarStates* m_toolBarStates = nullptr;
    CMainWindowPanelManager* m_panelManager = nullptr;
    QPointer<CVQ5ToolButton> m_switchViewButton;
    bool m_showingBefore = false;
    // The before picture shows because Ctrl+D is held.
    bool m_compareByShortcut = false;
    // Horizontal and vertical scroll values of the single view, the
    // side-by-side after view and the split view's after view.
    QPoint m_keptSingleScroll;
    QPoint m_keptDoubledScroll;
    QPoint m_keptSplitScroll;

    // Picking and view events.
    PickerMode m_pickerMode = PickerMode::None;
    QPointer<CCanvasToolBar> m_canvasToolBar;
    std::function<void(bool active)> m_toolActivationListener;
    bool m_spacePanActive = false;
    // The viewport position of the last press or drag step while panning.
    std::optional<QPoint> m_panPressPos;
    std::unique_ptr<CMaskBrushLink> m_maskBrush;
    // The viewport that shows the zoom cursor of a double click for a moment.
    QPointer<QWidget> m_zoomCursorView;
    QTimer m_zoomCursorTimer;
    std::unique_ptr<IFileBrowserPage> m_fileBrowserPage;
    std::unique_ptr<IBatchProcessing> m_batchProcessing;
    // The pixel density the previews were rendered for.
    double m_devicePixelRatio = 0;
    // The side panel's largest width for the window's width; 0 until the
    // first show has laid the panel out.
    int m_largestPaneWidth = 0;
};
