#pragma once

#include <QPointF>
#include <QSizeF>

// The vignetting centre is kept as stored; the pin shows it turned with the
// picture (display mapping); the engine mapping undoes that turn. Angles are
// the picture's turn in degrees.
namespace VignettingMapping {

QPointF toDisplay(QPointF centre, double angle);
QPointF toEngine(QPointF centre, double angle);
// The turn of an orientation code (1 to 8): 180, 90, 270 or 0 degrees.
double angleOfOrientation(int orientation);
// The centre that keeps its place in the picture when the scene around it
// grows from oldSize to newSize (the picture centred in it); an axis without
// a valid size keeps its value.
QPointF keepPlaceInResizedScene(QPointF centre, QSizeF oldSize, QSizeF newSize);

} // namespace VignettingMapping
