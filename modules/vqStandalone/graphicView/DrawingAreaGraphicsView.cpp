/*
 * A plain CStyledGraphicsView under its own type, with no added behaviour.
 */
#include "DrawingAreaGraphicsView.h"

DrawingAreaGraphicsView::DrawingAreaGraphicsView(QWidget* parent)
    : CStyledGraphicsView(parent)
{
}

DrawingAreaGraphicsView::~DrawingAreaGraphicsView() = default;
