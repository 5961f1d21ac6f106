/*
 * Converts a channel's anchors between the editor's 0..255 units and the engine's flat 0..1 array,
 * and picks the engine key under which that array belongs.
 */
#include "ToneCurvesValueArray.h"

#include <keys/correctionEngineKeys.h>

CCEDualString toneCurveChannelKey(int channel)
{
    using namespace CorrectionEngineKeys;
    switch (channel) {
    case RGB:
        return kToneCurveMasterPoints;
    case Red:
        return kToneCurveRedPoints;
    case Green:
        return kToneCurveGreenPoints;
    case Blue:
        return kToneCurveBluePoints;
    default:
        return {};
    }
}

Qov::ValueArray toneCurveValueArray(const ToneCurvesPoints& points)
{
    Qov::ValueArray array;
    for (const QPointF& p : points) {
        array.Append(Qov::Value(p.x() / 255.0));
        array.Append(Qov::Value(p.y() / 255.0));
    }
    return array;
}

ToneCurvesPoints toneCurvePointsFromValueArray(const Qov::ValueArray& array)
{
    ToneCurvesPoints points;
    const int count = array.Count();
    if (count < 2 || count % 2 != 0)
        return points;
    // Inserting by x sorts the pairs, so an array out of order still gives an ordered set; 0.5,
    // 0.25 becomes the anchor (127.5, 63.75).
    for (int i = 0; i + 1 < count; i += 2)
        insertToneCurvePoint(points, QPointF(array[i].AsDouble() * 255.0, array[i + 1].AsDouble() * 255.0));
    return points;
}
