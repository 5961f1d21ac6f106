/*
 * Binds an engine image task to the data provider of the open image and works out how far a
 * preview may be scaled down. The task keeps a plain pointer to the provider, which it does not
 * own, so the provider must outlive it. The image itself is held by a weak reference taken at
 * construction. Without a provider the queries answer neutral values: scale 0, options 0,
 * orientation 1 and no raw flags.
 */
#include "ProcessEngineTask.h"

#include <processEngine/IImageProcessingDataProvider.h>

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>

#include <algorithm>
#include <cmath>

namespace {

// qFuzzyCompare is relative and fails when one side is exactly 0, so 0 against 1e-13 is caught by
// the second test.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}

} // namespace

void registerDocumentEngineMetaTypes()
{
    registerImageProxyMetaTypes();
    registerImageOrientationMetaTypes();
    qRegisterMetaType<Qov::Dictionary>("Qov::Dictionary");
    qRegisterMetaType<Qov::FileFormat>("Qov::FileFormat");
    qRegisterMetaType<PixelDataPtr>("PixelDataPtr");
}

// ---- CProcessEngineTask ------------------------------------------------------

CProcessEngineTask::CProcessEngineTask(IImageProcessingDataProvider* provider, const QString& id, const QRectF& subRect)
    : CBaseQovImageTask(id, subRect, provider ? provider->initialImage().toWeakRef() : QovImageProxyWeakPtr())
    , m_provider(provider)
{
    registerDocumentEngineMetaTypes();
}

CProcessEngineTask::CProcessEngineTask(const CProcessEngineTask& other)
    : CBaseQovImageTask(other)
    , m_provider(other.m_provider)
{
}

int CProcessEngineTask::calculateLowResScale(const QSize& targetSize) const
{
    if (!m_provider || targetSize.width() < 1 || targetSize.height() < 1)
        return 0;
    return calculateLowResScale(targetSize, m_provider->imageSize(), m_provider->defaultCropRect(),
                                m_provider->getCropRect(true, false));
}

// A scale of n halves the picture n times. For a 6000 x 4000 picture without crop and a 1000 x
// 1000 target the ratio is 6, the loop stops at n = 3, and because 6000 >> 3 is 750, below 1000,
// the answer is 2 (1500 x 1000).
int CProcessEngineTask::calculateLowResScale(const QSize& targetSize, const QSize& fullSize,
                                             const Qov::ValueArray& defaultCrop, const Qov::ValueArray& currentCrop)
{
    if (targetSize.width() < 1 || targetSize.height() < 1)
        return 0;
    QRectF crop = CeUtils::qovCropToQRectF(defaultCrop);
    qint64 width = fullSize.width();
    qint64 height = fullSize.height();
    if (!(crop.width() > 0 && crop.height() > 0)) {
        ASSERT_X(false, "Default crop rectangle is empty");
    } else {
        const QRectF current = CeUtils::qovCropToQRectF(currentCrop);
        // An empty current crop leaves the default one in force; otherwise its width and height
        // replace the default's where they differ by more than rounding.
        if (current.width() > 0 && current.height() > 0) {
            if (!fuzzyEqual(current.width(), crop.width()))
                crop.setWidth(current.width());
            if (!fuzzyEqual(current.height(), crop.height()))
                crop.setHeight(current.height());
        }
        width = std::max<qint64>(32, static_cast<qint64>(fullSize.width() * crop.width()));
        height = std::max<qint64>(32, static_cast<qint64>(fullSize.height() * crop.height()));
    }
    if (width <= targetSize.width() && height <= targetSize.height())
        return 0;
    const double ratio = std::max(double(height) / targetSize.height(), double(width) / targetSize.width());
    const qint64 rounded = std::llround(ratio);
    // A ratio under 1.5 rounds to 1 and renders at full size.
    if (rounded < 2)
        return 0;
    int n = 0;
    while ((qint64(1) << n) < rounded)
        ++n;
    if ((width >> n) < targetSize.width() || (height >> n) < targetSize.height())
        --n;
    if (n <= 1)
        return n;
    // Keeps both sides at 32 pixels or more: 20000 x 100 for a 50 x 50 target comes down from 8 to
    // 1, where the height is 50.
    while (n > 0 && ((width >> n) < 32 || (height >> n) < 32))
        --n;
    return n;
}

bool CProcessEngineTask::emitsProcessingError() const
{
    return true;
}

int CProcessEngineTask::processingOptions() const
{
    return m_provider ? m_provider->processingOptions() : 0;
}

void CProcessEngineTask::rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = isPocketa = isKind2 = false;
    if (m_provider)
        m_provider->rawInfo(isRaw, isPocketa, isKind2);
}

int CProcessEngineTask::imageOrientation() const
{
    return m_provider ? m_provider->imageOrientation() : 1;
}

#include "moc_ProcessEngineTask.cpp"
