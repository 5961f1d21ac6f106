#pragma once

// The engine's tone-curve value arrays: x0, y0, x1, y1, ... with one pair
// per anchor in increasing x, each coordinate divided by 255.

#include "ToneCurvesTypes.h"

#include <keys/CEDualString.h>

#include <Qov/ValueArray.h>

// The engine key of a channel's array; empty for an unknown channel.
CCEDualString toneCurveChannelKey(int channel);
Qov::ValueArray toneCurveValueArray(const ToneCurvesPoints& points);
// Empty unless the array holds an even number (more than one) of values; a
// later pair with the x of an earlier one is dropped; values are not clamped.
ToneCurvesPoints toneCurvePointsFromValueArray(const Qov::ValueArray& array);
