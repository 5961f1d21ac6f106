#pragma once

// Builds the six areas of the editor's top tool bar (Save, Compare, Zoom,
// Modify, Browse, Display), spread over its width: captions and picture
// buttons bound to the form's actions, which are found by object name under
// the window. The launch mode leaves out what a host program does itself.

#include "mainWindowGeometry.h"

#include <interfaces/IApplication.h>

#include <QList>

class CPopupWidgetToolButton;
class QLabel;
class QWidget;

struct TopToolBarParts
{
    QWidget* window = nullptr; // holds the form's actions
    QWidget* bar = nullptr;    // receives the areas in a new layout
    LaunchMode launchMode = LaunchMode::Standalone;
    QWidget* snapshotButton = nullptr; // the Compare area's first control
    QWidget* navigatorPopup = nullptr; // shown by the navigator button
    QWidget* histogramPopup = nullptr; // shown by the histogram button
};

struct TopToolBarContents
{
    QList<QLabel*> captions;
    CPopupWidgetToolButton* navigatorButton = nullptr;
    CPopupWidgetToolButton* histogramButton = nullptr;
};

class CTopToolBarAreas
{
public:
    static constexpr int kAreaHeight = 44;
    // Captions show from this bar width on.
    static constexpr int kCaptionsMinimumWidth = MainWindowGeometry::kToolBarWidthForCaptions;

    static TopToolBarContents build(const TopToolBarParts& parts);

    // Shows the captions only when the bar is wide enough for them.
    static void fitCaptions(const QList<QLabel*>& captions, int barWidth);

    // Appends " (<shortcut>)" to the tool tip of every tool button's action
    // under `bar` that has a shortcut.
    static void appendShortcutsToToolTips(QWidget* bar);
};
