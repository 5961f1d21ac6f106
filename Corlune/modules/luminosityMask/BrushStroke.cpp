/*
 * Converts a brush stroke to a variant map and back; both directions must keep to the same keys.
 */
#include "BrushStroke.h"

#include <QVariant>

QVariantMap BrushStroke::toVariantMap() const
{
    return {{QStringLiteral("size"), size},
            {QStringLiteral("feather"), feather},
            {QStringLiteral("opacity"), opacity},
            {QStringLiteral("add"), int(type)},
            {QStringLiteral("points"), QVariant::fromValue(points)}};
}

void BrushStroke::fromVariantMap(const QVariantMap& map)
{
    points.clear();
    size = map.value(QStringLiteral("size")).toInt();
    feather = map.value(QStringLiteral("feather")).toInt();
    opacity = map.value(QStringLiteral("opacity")).toInt();
    type = BrushType(map.value(QStringLiteral("add")).toInt());
    const QVariant stored = map.value(QStringLiteral("points"));
    // A list of points is taken as it is; another type goes through QVariant's conversion below.
    if (stored.metaType() == QMetaType::fromType<QList<QPointF>>()) {
        points = stored.value<QList<QPointF>>();
        return;
    }
    // convert() changes the variant in place, hence the copy. If it fails, points stays empty as
    // cleared above.
    QVariant converted = stored;
    if (stored.isValid() && converted.convert(QMetaType::fromType<QList<QPointF>>()))
        points = converted.value<QList<QPointF>>();
}
