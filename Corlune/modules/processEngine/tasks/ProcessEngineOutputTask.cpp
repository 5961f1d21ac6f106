#include "ProcessEngineOutputTask.h"

#include <processEngine/IImageProcessingDataProvider.h>

#include <loggerSupport/qovLog.h>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

QRectF cropOf(const Qov::ValueArray& crop)
{
    if (crop.Count() != 4)
        return QRectF();
    return QRectF(crop[0].AsDouble(), crop[1].AsDouble(), crop[2].AsDouble(), crop[3].AsDouble());
}

QovImageProxyWeakPtr openImageOf(const IImageProcessingDataProvider* provider)
{
    return provider ? provider->initialImage().toWeakRef() : QovImageProxyWeakPtr();
}

} // namespace

CProcessEngineOutputTask::CProcessEngineOutputTask(IImageProcessingDataProvider* provider, const QString& id,
                                                   const QRectF& subRect)
    : CBaseQovImageTask(id, subRect, openImageOf(provider))
    , m_provider(provider)
{
    ASSERT_X(provider, "Bug!!!");
}

bool CProcessEngineOutputTask::emitsProcessingError() const
{
    return true;
}

int CProcessEngineOutputTask::processingOptions() const
{
    return m_provider ? m_provider->processingOptions() : 0;
}

void CProcessEngineOutputTask::rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = isPocketa = isKind2 = false;
    if (m_provider)
        m_provider->rawInfo(isRaw, isPocketa, isKind2);
}

int CProcessEngineOutputTask::imageOrientation() const
{
    return m_provider ? m_provider->imageOrientation() : 1;
}

int CProcessEngineOutputTask::lowResScale(const IImageProcessingDataProvider& provider, const QSize& targetSize)
{
    if (targetSize.width() < 1 || targetSize.height() < 1)
        return 0;
    const QSize full = provider.imageSize();
    QRectF crop = cropOf(provider.defaultCropRect());
    qint64 width = full.width();
    qint64 height = full.height();
    if (!(crop.width() > 0) || !(crop.height() > 0)) {
        ASSERT_X(false, "Bug!!!");
    } else {
        const QRectF current = cropOf(provider.getCropRect(true, false));
        if (current.width() > 0 && current.height() > 0) {
            if (!qFuzzyCompare(current.width(), crop.width()))
                crop.setWidth(current.width());
            if (!qFuzzyCompare(current.height(), crop.height()))
                crop.setHeight(current.height());
        }
        width = std::max<qint64>(32, static_cast<qint64>(full.width() * crop.width()));
        height = std::max<qint64>(32, static_cast<qint64>(full.height() * crop.height()));
    }
    if (width <= targetSize.width() && height <= targetSize.height())
        return 0;
    const double ratio = std::max(static_cast<double>(height) / targetSize.height(),
                                  static_cast<double>(width) / targetSize.width());
    const qint64 rounded = std::llround(ratio);
    if (rounded < 2)
        return 0;
    int n = 0;
    while ((qint64(1) << n) < rounded)
        ++n;
    if ((width >> n) < targetSize.width() || (height >> n) < targetSize.height())
        --n;
    if (n <= 1)
        return n;
    while (n > 0 && ((width >> n) < 32 || (height >> n) < 32))
        --n;
    return n;
}
