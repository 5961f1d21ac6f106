/*
 * Carries a mask between its fields and three outer forms: the variant list of a range, the
 * engine's dictionary and the flat map kept for undo. toMap and fromMap mirror each other key by
 * key, so a field added to one and not the other is lost on the way back. Strokes are handed to
 * BrushStroke's own map functions and stored under numbered keys.
 */
#include "LuminosityMaskItem.h"

#include <loggerSupport/qovLog.h>

#include <QVariantList>

#include <algorithm>

QVariant TrapezoidPoints::toVariant() const
{
    return QVariantList{l1, l2, r1, r2};
}

TrapezoidPoints TrapezoidPoints::fromVariant(const QVariant& variant)
{
    const QVariantList list = variant.toList();
    ASSERT_X_RETURN_VALUE(list.size() == 4, "variant not a trapezoid", TrapezoidPoints());
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The type must be double itself: a list holding an int or a float is refused although it
        // could be converted, so build the variant with toVariant.
        ASSERT_X_RETURN_VALUE(list[i].typeId() == QMetaType::Double, "variant not a trapezoid", TrapezoidPoints());
        values[i] = list[i].toDouble();
    }
    return {values[0], values[1], values[2], values[3]};
}

void TrapezoidPoints::writeToDictionary(Qov::Dictionary& dictionary) const
{
    dictionary.SetValueForKey("FadeInStart", Qov::Value(l1));
    dictionary.SetValueForKey("FadeInEnd", Qov::Value(l2));
    dictionary.SetValueForKey("FadeOutStart", Qov::Value(r1));
    dictionary.SetValueForKey("FadeOutEnd", Qov::Value(r2));
}

TrapezoidPoints TrapezoidPoints::defaultRange()
{
    // Computed once, on first use. 116/255 is about 0.455 and 140/255 about 0.549, so the slopes
    // reach out to about 0.355 and 0.649.
    static const TrapezoidPoints range = [] {
        const double low = 116.0 / 255.0;
        const double high = 140.0 / 255.0;
        return TrapezoidPoints(std::clamp(low - 0.1, 0.0, 1.0), low, high, std::clamp(high + 0.1, 0.0, 1.0));
    }();
    return range;
}

void LuminosityMaskItem::reset()
{
    // The assignment below replaces the whole object, the id included, so the id has to be kept
    // aside.
    const int keep = id;
    *this = LuminosityMaskItem();
    id = keep;
}

QVariantMap LuminosityMaskItem::toMap() const
{
    QVariantMap map{
        {QStringLiteral("l1"), range.l1},
        {QStringLiteral("l2"), range.l2},
        {QStringLiteral("r1"), range.r1},
        {QStringLiteral("r2"), range.r2},
        {QStringLiteral("active"), active},
        {QStringLiteral("inverted"), inverted},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("contrast"), contrast},
        {QStringLiteral("microContrast"), microContrast},
        {QStringLiteral("exposure"), exposure},
        {QStringLiteral("highlights"), highlights},
        {QStringLiteral("midtones"), midtones},
        {QStringLiteral("shadows"), shadows},
        {QStringLiteral("blacks"), blacks},
        {QStringLiteral("temperature"), temperature},
        {QStringLiteral("tint"), tint},
        {QStringLiteral("strokesCount"), qlonglong(strokes.size())},
    };
    // Two strokes give strokesCount 2 and the keys stroke0 and stroke1.
    for (int i = 0; i < strokes.size(); ++i)
        map.insert(QStringLiteral("stroke%1").arg(i), strokes[i].toVariantMap());
    return map;
}

void LuminosityMaskItem::fromMap(const QVariantMap& map)
{
    // An absent key does not leave the default in place: without "opacity" the mask gets 0, not 1.
    auto value = [&map](const char* key) { return map.value(QString::fromLatin1(key)); };
    range = TrapezoidPoints(value("l1").toDouble(), value("l2").toDouble(), value("r1").toDouble(),
                            value("r2").toDouble());
    active = value("active").toBool();
    inverted = value("inverted").toBool();
    opacity = value("opacity").toFloat();
    contrast = value("contrast").toInt();
    microContrast = value("microContrast").toInt();
    exposure = value("exposure").toFloat();
    highlights = value("highlights").toFloat();
    midtones = value("midtones").toFloat();
    shadows = value("shadows").toFloat();
    blacks = value("blacks").toFloat();
    temperature = value("temperature").toFloat();
    tint = value("tint").toFloat();
    // A negative count would be an invalid size for the list. The resize also drops surplus
    // strokes left from before.
    const qlonglong count = std::max<qlonglong>(0, value("strokesCount").toLongLong());
    strokes.resize(count);
    for (qlonglong i = 0; i < count; ++i)
        strokes[i].fromVariantMap(map.value(QStringLiteral("stroke%1").arg(i)).toMap());
}
