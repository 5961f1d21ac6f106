#pragma once

// The window's side of the mask brush: it records a drag over the picture
// while a brush is chosen and hands the finished stroke to the tool in the
// coordinates the engine keeps strokes in (fractions of the stored picture,
// so the stroke stays on its content through zoom, turns and crops); the
// tool's stroke goes to the selected mask of the settings panel. It asks
// the engine for the selected mask's picture whenever the selection or the
// masks change while the tool is current, and closes the tool when no mask
// is selected any more. While a drag lasts the path painted so far shows
// over the picture.

#include <luminosityMask/BrushStroke.h>

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUuid>

#include <optional>

class CLiveStrokeItem;
class CMaskCorrection;
class QGraphicsScene;
class CProcessEngine;
class CSettingsWidget;

class CMaskBrushLink : public QObject
{
    Q_OBJECT

public:
    CMaskBrushLink(CMaskCorrection* tool, CProcessEngine* engine, CSettingsWidget* panel);

    CMaskCorrection* tool() const;
    bool isToolCurrent() const;
    // The brush chosen in the tool's pane while the tool is current.
    std::optional<BrushType> brush() const;
    bool isDragging() const { return !m_scenePoints.isEmpty(); }
    // A drag in scene coordinates (the full-size output picture), drawn in
    // `scene` as it goes; `zoomPercent` is the view's zoom.
    void begin(QGraphicsScene* scene, const QPointF& scenePos, double zoomPercent);
    void extend(const QPointF& scenePos);
    // Ends the drag; `zoomPercent` is the view's zoom.
    void finish(double zoomPercent);
    // A circle of the brush's size on screen.
    QCursor brushCursor() const;
    // Asks the engine for the selected mask's picture (none empties it).
    void showSelectedMask();
    // The after view shows `region` (scene units) at `zoom` (1 = 100 %): from
    // 100 % up the overlay there is drawn from the full-resolution mask.
    void showMaskRegion(const QRectF& region, double zoom);
    // The host's current tool changed.
    void onCurrentToolChanged(const QUuid& current);

signals:
    void brushStrokeFinished(QList<QPointF> stroke, BrushType type, double zoomValue);
    // The brush or its settings changed: the cursor follows.
    void brushChanged();

private:
    QPointer<CMaskCorrection> m_tool;
    QPointer<CProcessEngine> m_engine;
    QPointer<CSettingsWidget> m_panel;
    QList<QPointF> m_scenePoints;
    // The scene owns it (and deletes it with a new picture).
    QPointer<CLiveStrokeItem> m_liveStroke;
};
