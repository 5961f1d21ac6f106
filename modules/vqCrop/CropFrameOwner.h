#pragma once

#include <QPolygonF>
#include <QRectF>

// What the crop frame asks of the crop tool that owns it.
class ICropFrameOwner
{
public:
    virtual ~ICropFrameOwner() = default;
    // The frame's width over height on the scene; -1 for a free frame.
    virtual double getSceneAspectRatio() const = 0;
    // Where the frame may lie in scene coordinates; empty: the whole scene.
    virtual QPolygonF getAllowedPolygon() const = 0;
    // The current crop as fractions of the scene; a null rectangle for the
    // engine's default crop.
    virtual QRectF currentCrop() const = 0;
    // When the scene changes size: true to keep the frame where the user has
    // it (the frame around the picture changed while the tool is in use),
    // false to place it afresh from the current crop.
    virtual bool keepsFrameOnSceneChange() const = 0;
};
