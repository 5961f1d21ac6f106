#pragma once

// One luminosity mask: the luminosity range it covers, refined by brush
// strokes, with its own exposure, tones, contrast and white balance; and
// its variant-map form (the mask list's state, and so undo).

#include "BrushStroke.h"

#include <Qov/Dictionary.h>

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <optional>

// The range on the luminosity axis 0 (black) .. 1 (white): weight 0 below
// l1, rising to full at l2, full up to r1, falling to 0 at r2.
struct TrapezoidPoints
{
    double l1 = 0.0;
    double l2 = 0.0;
    double r1 = 0.0;
    double r2 = 0.0;

    TrapezoidPoints() = default;
    TrapezoidPoints(float fl1, float fl2, float fr1, float fr2)
        : l1(fl1)
        , l2(fl2)
        , r1(fr1)
        , r2(fr2)
    {
    }
    TrapezoidPoints(double dl1, double dl2, double dr1, double dr2)
        : l1(dl1)
        , l2(dl2)
        , r1(dr1)
        , r2(dr2)
    {
    }

    // A list of the four doubles l1, l2, r1, r2.
    QVariant toVariant() const;
    // All zero (logged) unless the variant is a list of exactly four doubles.
    static TrapezoidPoints fromVariant(const QVariant& variant);
    // FadeInStart, FadeInEnd, FadeOutStart, FadeOutEnd.
    void writeToDictionary(Qov::Dictionary& dictionary) const;
    // The range of the middle zone button (levels 116 to 140 with 0.1 of
    // slope on each side): a new mask's range.
    static TrapezoidPoints defaultRange();

    friend bool operator==(const TrapezoidPoints&, const TrapezoidPoints&) = default;
};

struct LuminosityMaskItem
{
    TrapezoidPoints range = TrapezoidPoints::defaultRange();
    int id = 0;
    bool active = true;
    bool inverted = false;
    float opacity = 1.f;
    int contrast = 0;
    int microContrast = 0;
    float temperature = 5400.f;
    float tint = 0.f;
    float exposure = 0.f;
    float highlights = 0.f;
    float midtones = 0.f;
    float shadows = 0.f;
    float blacks = 0.f;
    QList<BrushStroke> strokes;

    // Every field back to its default but the id.
    void reset();
    // The id is not in the map: the list keys the map by it.
    QVariantMap toMap() const;
    // Every field is overwritten: a missing key reads as 0 or false.
    void fromMap(const QVariantMap& map);

    friend bool operator==(const LuminosityMaskItem&, const LuminosityMaskItem&) = default;
};

Q_DECLARE_METATYPE(LuminosityMaskItem)
Q_DECLARE_METATYPE(std::optional<LuminosityMaskItem>)
