#pragma once

// The curve the editor draws: 256 samples through a channel's anchors, taken
// from the framework's tone-curve table, the same table the tone-curve
// operation renders with.

#include "ToneCurvesTypes.h"

#include <QPointF>

#include <array>

class IToneCurvesSplineInterpolator
{
public:
    virtual void setAnchors(const ToneCurvesPoints& points) = 0;
    virtual void clearAnchors() = 0;
    // The curve's output level at input level x; 0 while it cannot be drawn.
    virtual double valueAt(double x) = 0;
    virtual const ToneCurvesPoints& anchors() const = 0;

protected:
    ~IToneCurvesSplineInterpolator() = default;
};

// Holds the anchors; recalculates lazily, then interpolates.
class ToneCurvesSplineInterpolator : public IToneCurvesSplineInterpolator
{
public:
    void setAnchors(const ToneCurvesPoints& points) override;
    void clearAnchors() override;
    double valueAt(double x) override;
    const ToneCurvesPoints& anchors() const override { return m_points; }

    virtual void invalidate() = 0;
    virtual bool isInvalidated() const = 0;
    virtual void recalculate() = 0;
    virtual double interpolate(double x) = 0;

protected:
    ~ToneCurvesSplineInterpolator() = default;
    ToneCurvesPoints m_points;
};

class ToneCurvesQovSplineInterpolator final : public ToneCurvesSplineInterpolator
{
public:
    void invalidate() override { m_invalidated = true; }
    bool isInvalidated() const override { return m_invalidated; }
    // Fills the table from the anchors (at least two); a refused calculation
    // keeps the previous table.
    void recalculate() override;
    // Linear between the table's whole levels; x is rounded first, and 0
    // outside 0..255 or before the first table.
    double interpolate(double x) override;

private:
    std::array<QPointF, 256> m_table{};
    int m_tableSize = 0;
    bool m_invalidated = false;
};
