// The mask brush's drags over the picture. While the brush tool is current
// and a brush is chosen in its pane, a left drag on the after picture is a
// stroke: its scene points go to the brush link, which hands the finished
// stroke to the tool. Panning with the space bar still pans. While the tool
// bar still slides in above the picture a press paints nothing: it was
// meant for the bar's buttons, arriving where the picture was a moment ago.

#include "MainWindow.h"
#include "MaskBrushLink.h"

#include "CanvasToolBar.h"

#include <graphicScene/graphicScene.h>
#include <uiControls/AnimationManager.h>

#include <QGraphicsView>
#include <QMouseEvent>

namespace {

const QGraphicsView* paintedView(const QWidget* viewport, const QGraphicsScene* afterScene)
{
    const auto* view = qobject_cast<const QGraphicsView*>(viewport->parentWidget());
    return view && view->scene() == afterScene ? view : nullptr;
}

// Scene units are full-size picture pixels: the view's scale is the zoom.
double zoomPercentOf(const QGraphicsView& view)
{
    return view.transform().map(QLineF(0, 0, 1, 0)).length() * 100.0;
}

} // namespace

bool CMainWindow::brushMousePress(QWidget* viewport, const QMouseEvent* event)
{
    if (!m_maskBrush || m_spacePanActive || event->button() != Qt::LeftButton || !hasImage() || !m_maskBrush->brush())
        return false;
    const QGraphicsView* view = paintedView(viewport, m_afterScene);
    if (!view)
        return false;
    if (m_canvasToolBar && CAnimationManager::isAnimationRunning(m_canvasToolBar))
        return true;
    m_maskBrush->begin(m_afterScene, view->mapToScene(event->position().toPoint()), zoomPercentOf(*view));
    return true;
}

bool CMainWindow::brushMouseMove(QWidget* viewport, const QMouseEvent* event)
{
    if (!m_maskBrush || !m_maskBrush->isDragging())
        return false;
    if (const QGraphicsView* view = paintedView(viewport, m_afterScene))
        m_maskBrush->extend(view->mapToScene(event->position().toPoint()));
    return true;
}

bool CMainWindow::brushMouseRelease(QWidget* viewport, const QMouseEvent* event)
{
    if (!m_maskBrush || !m_maskBrush->isDragging() || event->button() != Qt::LeftButton)
        return false;
    if (const QGraphicsView* view = paintedView(viewport, m_afterScene)) {
        m_maskBrush->extend(view->mapToScene(event->position().toPoint()));
        m_maskBrush->finish(zoomPercentOf(*view));
    }
    return true;
}
