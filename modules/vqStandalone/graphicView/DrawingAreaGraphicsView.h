#pragma once

#include "StyledGraphicsView.h"

// The single preview view of the window's form ("graphicsViewSingle"). The
// mask brush draws its stroke in the scene as the user drags (the window's
// CMaskBrushLink), and the mask shows from the engine's render, so this view
// paints nothing of its own over the picture.
class DrawingAreaGraphicsView : public CStyledGraphicsView
{
    Q_OBJECT
public:
    explicit DrawingAreaGraphicsView(QWidget* parent = nullptr);
    ~DrawingAreaGraphicsView() override;
};
