#include "CEImageUtils.h"

#include <keys/correctionEngineKeys.h>

using CorrectionEngineKeys::kOutputOrientation;

namespace CeUtils {

void setOutputOrientation(Qov::Dictionary& parameters, ImageOrientation orientation)
{
    if (orientation.value() == 1)
        parameters.RemoveValueForKey(kOutputOrientation.stdString());
    else
        parameters.SetValueForKey(kOutputOrientation.stdString(), Qov::Value(orientation.toEngineString()));
}

Qov::Value outputOrientationValue(const Qov::Dictionary& parameters)
{
    return parameters.GetValueForKey(kOutputOrientation.stdString());
}

ImageOrientation outputOrientation(const Qov::Dictionary& parameters)
{
    const Qov::Value value = outputOrientationValue(parameters);
    return ImageOrientation::fromEngineString(value.AsStringView()).value_or(ImageOrientation());
}

} // namespace CeUtils
