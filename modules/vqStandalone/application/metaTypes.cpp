#include "metaTypes.h"

#include <Qov/Dictionary.h>
#include <keys/CEDualString.h>
#include <processEngine/tasks/HistogramData.h>

void registerMetaTypes()
{
    // Each module declares its types where they are defined; this makes them
    // known before the engine, the processing thread and the windows exist.
    registerMetaTypeName<CHistogramDataPtr>("CHistogramDataPtr");
    registerMetaTypeName<HistogramChannel>("HistogramChannel");
    registerMetaTypeName<Qov::Dictionary>("Qov::Dictionary");
    registerCCEDualStringMetaTypes();
}

bool caseInsensitiveLessThan(const QString& a, const QString& b)
{
    const QString lowerA = a.toLower();
    const QString lowerB = b.toLower();
    if (lowerA == lowerB)
        return a < b;
    return lowerA < lowerB;
}
