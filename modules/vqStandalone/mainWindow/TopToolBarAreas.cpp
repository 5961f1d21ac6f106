/*
 * Fills the tool bar from left to right through a local builder that appends captions and buttons
 * to one horizontal layout and collects the captions and pop-up buttons for the caller. Buttons
 * take their behaviour from the window's actions, so the code here only looks actions up, binds
 * them and sets some shortcuts and tool tips. Shortcuts have to be set before
 * appendShortcutsToToolTips runs at the end of build, since it reads them from the actions. The
 * caption visibility is not decided in build; fitCaptions does that for a given bar width.
 */
#include "TopToolBarAreas.h"

#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <previewViews/PopupWidgetToolButton.h>

#include <QFile>
#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Room between a caption and its area's first button (whose picture may
// fill the button, as the arrows' circles do).
constexpr int kCaptionGap = 6;
// Where the navigator and histogram pop-ups open below their buttons.
constexpr int kNavigatorPlacement = 2;
constexpr int kHistogramPlacement = 1;

// Lightroom counts as a host here, so it loses the Browse area and saves through actionSave, but
// build tests for Photoshop alone when it leaves out Modify.
bool isHostMode(LaunchMode mode)
{
    return mode == LaunchMode::Photoshop || mode == LaunchMode::Lightroom;
}

// Keeps a reference to the parts, not a copy, so it must not outlive the struct passed to build.
class CAreaBuilder
{
public:
    CAreaBuilder(const TopToolBarParts& parts, QHBoxLayout* layout)
        : m_parts(parts)
        , m_layout(layout)
    {
    }

    QAction* action(const char* name) const
    {
        // The search covers all descendants of the window, and the names are plain strings: an
        // action renamed in the form is noticed only when this runs, not when it is compiled.
        QAction* found = m_parts.window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_X(found, "The form has no such action");
        return found;
    }

    void setShortcut(const char* actionName, const QKeySequence& key) const
    {
        if (QAction* found = action(actionName))
            found->setShortcut(key);
    }

    // The stretch goes in front of each area and none follows the last one, so the spare width is
    // shared among the gaps before the areas and Display ends the row.
    void startArea() { m_layout->addStretch(); }

    QLabel* caption(const char* text, const char* objectName)
    {
        // The lookup uses the context "CMainWindow" together with the source text, so changing
        // either one loses the existing translation. The label has no parent yet; adding it to the
        // layout gives it one.
        auto* label = new QLabel(QCoreApplication::translate("CMainWindow", text));
        label->setObjectName(QString::fromLatin1(objectName));
        label->setFixedHeight(CTopToolBarAreas::kAreaHeight);
        label->setContentsMargins(0, 0, kCaptionGap, 0);
        m_layout->addWidget(label);
        m_contents.captions << label;
        return label;
    }

    // `folder` and `name` give ":/icons/<folder>/<name>-default.svg" and its
    // hover and pressed pictures; `pressed` empty reuses the hover one.
    CVQ5ToolButton* button(const QString& folder, const QString& name, const char* actionName,
                           bool pressedPicture = true)
    {
        // For folder "toolBar" and name "crop" without a pressed picture, this gives
        // ":/icons/toolBar/crop-default.svg", with "crop-hover.svg" used for both hover and
        // pressed.
        const QString base = QStringLiteral(":/icons/%1/%2-").arg(folder, name);
        const QString hover = base + QStringLiteral("hover.svg");
        auto* button = new CVQ5ToolButton(base + QStringLiteral("default.svg"), hover,
                                          pressedPicture ? base + QStringLiteral("onpressed.svg") : hover);
        // A command that can be disabled has its own dimmed picture.
        const QString disabled = base + QStringLiteral("disabled.svg");
        // The file's presence decides, so adding a "-disabled.svg" picture to the resources is
        // enough to give a button its dimmed state.
        if (QFile::exists(disabled))
            button->setIconFiles(base + QStringLiteral("default.svg"), hover, disabled,
                                 pressedPicture ? base + QStringLiteral("onpressed.svg") : hover);
        button->setFixedHeight(CTopToolBarAreas::kAreaHeight);
        button->setDefaultAction(action(actionName));
        m_layout->addWidget(button);
        return button;
    }

    CPopupWidgetToolButton* popupButton(QWidget* popup, int placement, const char* objectName, const char* actionName)
    {
        // Without a pop-up there is no button, and the matching pointer in the returned contents
        // stays null; callers have to check it.
        if (!popup)
            return nullptr;
        auto* button = new CPopupWidgetToolButton(popup, placement, m_parts.window);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setFixedHeight(CTopToolBarAreas::kAreaHeight);
        button->setDefaultAction(action(actionName));
        m_layout->addWidget(button);
        return button;
    }

    TopToolBarContents& contents() { return m_contents; }

private:
    const TopToolBarParts& m_parts;
    QHBoxLayout* m_layout;
    TopToolBarContents m_contents;
};

// Changes only the text: the key named here is not set as the action's shortcut. The " (key)"
// ending has the same form as in appendShortcutsToToolTips, whose endsWith test relies on that to
// avoid adding it twice.
void setToolTipWithKey(QAction* action, const QString& text, const QKeySequence& key)
{
    if (action)
        action->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

} // namespace

TopToolBarContents CTopToolBarAreas::build(const TopToolBarParts& parts)
{
    ASSERT_X_RETURN_VALUE(parts.window && parts.bar, "The tool bar needs its window and bar", {});
    auto* outer = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* contentsWidget = new QWidget(parts.bar);
    contentsWidget->setObjectName(QStringLiteral("mainPopupToolbarContentsWidget"));
    auto* inner = new QHBoxLayout(contentsWidget);
    // Together with the fixed height of the controls this makes a row of 3 + 44 + 3 = 50 pixels.
    inner->setContentsMargins(0, 3, 0, 3);
    inner->setSpacing(0);
    outer->addWidget(contentsWidget);

    // The inner layout already belongs to contentsWidget, a child of the bar, so each widget added
    // from here on becomes a descendant of the bar at once.
    CAreaBuilder area(parts, inner);
    const QString toolBar = QStringLiteral("toolBar");
    const QString buttons = QStringLiteral("buttons");
    const QString arrows = QStringLiteral("arrows");

    area.startArea();
    area.caption("Save", "saveLabel");
    // Under a host the image is saved with actionSave; standalone the same button offers
    // actionSaveAs.
    area.button(buttons, QStringLiteral("save-image"), isHostMode(parts.launchMode) ? "actionSave" : "actionSaveAs");
    area.button(buttons, QStringLiteral("save-aspreset"), "actionCreatePreset");

    area.startArea();
    // The snapshot button is optional, but the area and its split view button are built either
    // way. The caption is looked up inside the button and joins the list only if it is there.
    if (parts.snapshotButton) {
        inner->addWidget(parts.snapshotButton);
        // Its "Compare" caption comes and goes with the other areas' captions.
        if (auto* compare = parts.snapshotButton->findChild<QLabel*>(QStringLiteral("compareBtnLabel"))) {
            compare->setContentsMargins(0, 0, kCaptionGap, 0);
            area.contents().captions << compare;
        }
    }
    area.button(toolBar, QStringLiteral("preview-split"), "actionChangeView");

    area.startArea();
    area.caption("Zoom", "zoomBtnLabel");
    area.button(toolBar, QStringLiteral("fit"), "actionFit");
    area.button(toolBar, QStringLiteral("zoom"), "actionZoom_Default");

    // Photoshop ends up with four areas (Save, Compare, Zoom, Display), Lightroom with five, as it
    // keeps Modify, and the other modes with all six.
    if (parts.launchMode != LaunchMode::Photoshop) {
        area.startArea();
        area.caption("Modify", "modifyLabel");
        area.button(toolBar, QStringLiteral("crop"), "actionCrop", false);
        area.button(toolBar, QStringLiteral("rotation"), "actionRotateRight");
        area.button(toolBar, QStringLiteral("horizon"), "actionHorizon", false);
    }

    if (!isHostMode(parts.launchMode)) {
        area.startArea();
        area.caption("Browse", "browseLabel");
        area.button(arrows, QStringLiteral("left-icon"), "actionActionOpenPrevFile");
        area.button(toolBar, QStringLiteral("mainscreen"), "actionReturnToFileBrowser");
        area.button(arrows, QStringLiteral("right-icon"), "actionActionOpenNextFile");
        area.setShortcut("actionActionOpenPrevFile", QKeySequence(Qt::CTRL | Qt::Key_Left));
        area.setShortcut("actionActionOpenNextFile", QKeySequence(Qt::CTRL | Qt::Key_Right));
        if (QAction* back = area.action("actionReturnToFileBrowser"))
            setToolTipWithKey(back, back->toolTip(), QKeySequence(Qt::CTRL | Qt::Key_W));
    }

    area.startArea();
    area.caption("Display", "displayLabel");
    area.button(toolBar, QStringLiteral("sidebar"), "actionShowHideAllPanels", false);
    area.contents().navigatorButton = area.popupButton(parts.navigatorPopup, kNavigatorPlacement,
                                                       "actionNavigatorWidget", "actionNavigator");
    area.contents().histogramButton = area.popupButton(parts.histogramPopup, kHistogramPlacement,
                                                       "actionShowHideHistogramWidget", "actionShowHideHistogram");
    setToolTipWithKey(area.action("actionNavigator"), QCoreApplication::translate("CMainWindow", "Navigator"),
                      QKeySequence(Qt::Key_N));
    setToolTipWithKey(area.action("actionShowHideHistogram"), QCoreApplication::translate("CMainWindow", "HISTOGRAM"),
                      QKeySequence(Qt::Key_H));

    // A widget accepts a new layout only when it has none, so the old one has to go first.
    // Deleting a layout does not delete the widgets it arranged.
    delete parts.bar->layout();
    parts.bar->setLayout(outer);

    area.setShortcut("actionChangeView", QKeySequence(Qt::Key_V));
    area.setShortcut("actionFit", QKeySequence(Qt::Key_F3));
    area.setShortcut("actionZoom_Default", QKeySequence(Qt::Key_F4));
    // Has to stay after the setShortcut calls above, because actions without a shortcut are
    // skipped, and after the buttons are in the bar, because they are found as its descendants.
    appendShortcutsToToolTips(parts.bar);
    // Returned as a copy, so it outlives the builder; the widgets it points to belong to the bar's
    // widget tree.
    return area.contents();
}

void CTopToolBarAreas::fitCaptions(const QList<QLabel*>& captions, int barWidth)
{
    // The limit itself counts as wide. All captions switch together, and the list must hold no
    // null or deleted labels.
    const bool wide = barWidth >= kCaptionsMinimumWidth;
    for (QLabel* caption : captions)
        caption->setVisible(wide);
}

void CTopToolBarAreas::appendShortcutsToToolTips(QWidget* bar)
{
    const auto buttons = bar->findChildren<CVQ5ToolButton*>();
    for (CVQ5ToolButton* button : buttons) {
        QAction* action = button->defaultAction();
        if (!action || action->shortcut().isEmpty())
            continue;
        // A tip "Fit" with the key F3 becomes "Fit (F3)". The text is set on the action, so other
        // widgets that show the same action get it too.
        const QString suffix = QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText)
                               + QLatin1Char(')');
        // An action shared by two buttons, or given its key already, keeps one.
        if (!action->toolTip().endsWith(suffix))
            action->setToolTip(action->toolTip() + suffix);
    }
}
