// ImageOrientation::toTransform apart from the rest of ImageOrientation.cpp:
// QTransform is Qt Gui's, and a program that only saves links the rest
// without Gui.

#include "ImageOrientation.h"

QTransform ImageOrientation::toTransform() const
{
    QTransform transform;
    transform.rotate(angle(), Qt::ZAxis);
    if (hasHorizontalFlip())
        transform.scale(-1, 1);
    else if (hasVerticalFlip())
        transform.scale(1, -1);
    return transform;
}
