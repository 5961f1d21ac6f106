#pragma once

// Opens, closes and resizes the settings panel, the last section of the
// editing splitter: the panel animation, the drag rules of the splitter
// handle, the peek strip over the handle of a closed panel, and the
// show/hide-controls action with its tool bar button and the docked
// histogram and navigator toggles, kept in step with the panel.
// The window creates it after its form exists and calls init(); the form's
// actions are found by object name under the window. GUI thread only.

#include "mainWindowGeometry.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

class CAnimatedFoldWidget;
class CSplitterAnimation;
class CVQ5ToolButton;
class IFoldWidgetOwner;
class IPanelManagerHost;
class QAction;
class QSplitter;
class QWidget;

class CMainWindowPanelManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = MainWindowGeometry::kSettingsPaneMinWidth;
    static constexpr int kLargestWidth = MainWindowGeometry::kSettingsPaneMaxWidth;
    // Distances of the cursor from the window's right edge while dragging.
    static constexpr int kSnapDistance = 229;
    static constexpr int kReopenDistance = 249;
    static constexpr int kResetDelayMs = 100;

    // `window` parents the manager and holds the form's actions; the
    // splitter's second section is the settings panel. `foldOwner` tells the
    // fold tab over the handle whether the histogram or navigator is docked
    // and paints what lies under it.
    CMainWindowPanelManager(QWidget* window, QSplitter* splitter, IPanelManagerHost* host,
                            IFoldWidgetOwner* foldOwner = nullptr);
    ~CMainWindowPanelManager() override;

    void init();

    // A third of the window width, kept within 459..648.
    static int largestPanelWidth(int windowWidth);
    // The window is too narrow for the panel to grow past its smallest width.
    static bool isPanelWidthFixed(int windowWidth);

    // The splitter's second size (0 and an assertion without two sections).
    int settingsPaneWidth() const;
    bool isSettingsPanelVisible() const;
    // Only for an open panel, a width of 459 or more that differs from the
    // current one; `required` also remembers it. Returns whether it acted.
    bool setSettingsPaneWidth(int width, bool required = false);

    // Sets the open state from the splitter sizes, after the window restored them.
    void syncWithSplitter();
    // Entering full screen closes the panel at once; leaving restores it.
    void applyScreenMode(bool fullScreen);
    void updateFoldWidgetGeometry(int top, int height);
    void hideFoldWidget();

    void updateHistogramButtonIcon(bool checked);
    void updateNavigatorButtonIcon(bool checked);

    enum class DockedPanel
    {
        Navigator,
        Histogram,
    };
    // The navigator or histogram toggle: on an open panel the stored choice
    // flips; a closed panel opens with the widget shown. Stores the choice,
    // updates the toggle's icon and returns whether the docked widget is to
    // show; nothing while the panel or the widget moves.
    std::optional<bool> toggleDockedPanel(DockedPanel panel, bool dockedWidgetMoving);

    CSplitterAnimation* animation() const { return m_animation; }
    CAnimatedFoldWidget* foldWidget() const { return m_foldWidget; }

public slots:
    void disableAllAnimation();
    void onShowHideAllPanels();
    void onShowHideSettingsPanel();
    void updateHideShowSettingsActionText();
    void updateHideShowAllPanelsActionText();
    void onBackgroundSavingStarted();
    void onBackgroundSavingFinished();
    void onSetDefaultSplitterSize();
    bool closePanel();
    bool openPanel();
    bool openPanelToMaximum();
    bool openPanelToDefault();
    bool isOpened() const;
    int panelWidth() const;

private slots:
    void onSettingsAnimationAboutToStart();
    void onSettingsAnimationFinished();
    void onSplitterValueChanged(const QVariant& value);
    // The user dragged the handle: the panel opens at that width from now on.
    void onSplitterMoved(int pos, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the move event is consumed.
    bool onHandleMouseMove(const QPoint& globalPos);
    QAction* formAction(const char* name) const;
    CVQ5ToolButton* showHideButton();
    QWidget* handle() const;

    QPointer<QWidget> m_window;
    QPointer<QSplitter> m_splitter;
    IPanelManagerHost* m_host;
    IFoldWidgetOwner* m_foldOwner;
    CAnimatedFoldWidget* m_foldWidget = nullptr;
    CSplitterAnimation* m_animation = nullptr;
    QPointer<CVQ5ToolButton> m_showHideButton;
    QPoint m_pressPos;
    QPoint m_lastPos;
    bool m_handleDragged = false;
    bool m_keptOpen = false;
    int m_keptWidth = 0;
};
