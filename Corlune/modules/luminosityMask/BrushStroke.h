#pragma once

// One drag of the mask brush: the path, the brush in force and whether it
// added to the mask or erased from it. Points are kept as the engine reads
// them (fractions of the stored image), the size in stored-image pixels.

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QVariantMap>

#include <optional>

enum BrushType : int
{
    Add = 0,
    Erase = 1,
};

struct BrushStroke
{
    QList<QPointF> points;
    int size = 0;
    int feather = 100;
    int opacity = 100;
    BrushType type = Add;

    // "size", "feather", "opacity", "add" (0 add, 1 erase) and "points".
    QVariantMap toVariantMap() const;
    // Missing numbers read as 0; points that are not a list of points read
    // as none.
    void fromVariantMap(const QVariantMap& map);

    friend bool operator==(const BrushStroke&, const BrushStroke&) = default;
};

Q_DECLARE_METATYPE(BrushType)
Q_DECLARE_METATYPE(std::optional<BrushType>)
Q_DECLARE_METATYPE(BrushStroke)
