/*
 * Passes each question about the open image to the document's jobs pool, which is fetched again on
 * every call. Nothing is cached, so an answer follows a pool that was replaced or closed between
 * two calls. Without a pool the result is a neutral value: some methods give it quietly, others go
 * through ASSERT_X_RETURN_VALUE because asking without an image is a caller's mistake there. The
 * parameter and opening code use these answers when they decide how to write a crop or turn a new
 * picture.
 */
#include "ProcessEngineImageQueries.h"

#include "ProcessEngineDocument.h"

#include <processEngine/ProcessEngineJobsPool.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Color.h>
#include <Qov/Image.h>

#include <variant>

namespace {

QSize toQSize(const Qov::Size& size)
{
    return QSize(size.Width(), size.Height());
}

} // namespace

// Only the reference is stored, so the document must outlive this object.
CProcessEngineImageQueries::CProcessEngineImageQueries(const CProcessEngineDocument& document)
    : m_document(document)
{
}

ImageOrientation CProcessEngineImageQueries::orientationOfDictionary(const Qov::Dictionary& dictionary)
{
    // An unknown name gives no value, and value_or turns that into the default orientation. The
    // caller therefore can't tell an unknown name from a real default one.
    const std::string name = dictionary.GetValueForKey("OutputOrientation").AsString();
    return ImageOrientation::fromEngineString(name).value_or(ImageOrientation());
}

// ---- Description ---------------------------------------------------------------

int CProcessEngineImageQueries::imageFlags() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? pool->processingOptions() : 0;
}

Qov::FileFormat CProcessEngineImageQueries::inputFormat() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    // The opening code carries the format as an int, so it is cast back here; the cast checks no
    // range.
    return pool ? static_cast<Qov::FileFormat>(pool->inputFormat()) : Qov::kFileFormatUnknown;
}

Qov::SampleType CProcessEngineImageQueries::inputImageSampleType() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    ASSERT_X_RETURN_VALUE(pool, "Processing pool is not initialized", Qov::SampleType(0));
    // A pool alone is not enough: the proxy and the image inside it are both tested before the
    // dereference below.
    const QovImageProxyPtr& image = pool->initialImage();
    ASSERT_X_RETURN_VALUE(image && image->image(), "Source image is null", Qov::SampleType(0));
    return image->image()->GetSampleType();
}

bool CProcessEngineImageQueries::isInputImageDamaged() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    const QovImageProxyPtr image = pool ? pool->initialImage() : QovImageProxyPtr();
    // The order of the tests matters, as each one guards the dereference in the next. A missing
    // pool, proxy or image all give false without an assert.
    return image && image->image() && image->image()->IsDataDamaged();
}

void CProcessEngineImageQueries::getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    // The outputs are cleared first, so the caller gets three defined values even when there is no
    // pool to fill them.
    isRaw = isPocketa = isKind2 = false;
    if (const CProcessEngineJobsPool* pool = m_document.pool())
        pool->rawInfo(isRaw, isPocketa, isKind2);
}

QString CProcessEngineImageQueries::metadataValueAsText(int tagId) const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    ASSERT_X_RETURN_VALUE(pool, "No image is opened", QString());
    const QovImageProxyPtr& image = pool->initialImage();
    ASSERT_X_RETURN_VALUE(image && image->image(), "Source image is null", QString());
    const auto metadata = image->image()->GetMetadata();
    // A picture without metadata is an ordinary case and gives empty text without an assert,
    // unlike a missing pool or image.
    if (!metadata)
        return QString();
    return CeUtils::metadataTagText(*metadata, tagId);
}

// ---- Orientation, parameters, geometry ----------------------------------------

ImageOrientation CProcessEngineImageQueries::currentImageRotation() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? ImageOrientation(pool->currentOrientation()) : ImageOrientation();
}

// A new document reads this to decide whether its picture starts turned; value 1 means that it
// does not.
ImageOrientation CProcessEngineImageQueries::initialImageRotation() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? ImageOrientation(pool->imageOrientation()) : ImageOrientation();
}

Qov::Dictionary CProcessEngineImageQueries::beforeParameters() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? pool->beforeDictionary() : Qov::Dictionary();
}

Qov::Dictionary CProcessEngineImageQueries::afterParameters() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? pool->afterDictionary() : Qov::Dictionary();
}

bool CProcessEngineImageQueries::isAfterImageModified() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    // A non-empty dictionary is not yet a modified image: only entries left after the defaults are
    // stripped count. If stripping leaves nothing, the answer is false.
    return pool && !pool->removeDefaultParameters(pool->afterDictionary()).IsEmpty();
}

QSize CProcessEngineImageQueries::originalImageSize() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    // Qt treats a size of -1 by -1 as invalid, so callers can test isValid(); 0 by 0 would pass
    // that test.
    return pool ? pool->imageSize() : QSize(-1, -1);
}

QSize CProcessEngineImageQueries::sizeOfProcessedBeforeImage() const
{
    // The pointer is non-const although the document is const here, so this query can call pool
    // methods that are not const.
    CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? toQSize(pool->getSizeOfProcessedBeforeImage()) : QSize(-1, -1);
}

QSize CProcessEngineImageQueries::sizeOfProcessedAfterImage() const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? toQSize(pool->sizeOfProcessedAfterImage()) : QSize(-1, -1);
}

Qov::ValueArray CProcessEngineImageQueries::cropRect(bool oriented, bool fromToolBase) const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    return pool ? pool->getCropRect(oriented, fromToolBase) : CeUtils::defaultCropRect();
}

double CProcessEngineImageQueries::keystoningHorizon(bool fromToolBase) const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    // Zero also stands for no horizon when one is set: setKeystoningHorizon removes the key for
    // it.
    return pool ? pool->keystoningHorizon(fromToolBase) : 0.0;
}

QList<QPointF> CProcessEngineImageQueries::projectPointCoordinates(const QList<QPointF>& points,
                                                                   const std::string& from, const std::string& to,
                                                                   int option) const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    // The result may be empty although points were given, so check its size before pairing it with
    // the input.
    if (!pool || points.isEmpty())
        return {};
    return pool->projectPointCoordinates(from, to, points, option != 0);
}

QList<QPointF> CProcessEngineImageQueries::projectPointCoordinates(const QList<QPointF>& points, int direction,
                                                                   int option) const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool || points.isEmpty())
        return {};
    // Both ints are reduced to flags: directions 1 and -1 act alike, as do options 1 and 2.
    return pool->projectPointCoordinates(direction == 0, points, option != 0);
}

// ---- Pixels ------------------------------------------------------------------

std::vector<Qov::Metadata::WhiteBalanceEntry> CProcessEngineImageQueries::whiteBalancePresets() const
{
    const CProcessEngineJobsPool* pool = m_document.pool();
    ASSERT_X_RETURN_VALUE(pool, "Pool is not initialized yet", {});
    return pool->getWhiteBalancePresets();
}

std::optional<float> CProcessEngineImageQueries::grayLevelAtPoint(const QPointF& point) const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    ASSERT_X_RETURN_VALUE(pool, "Jobs pool is nullptr", std::nullopt);
    return pool->getGrayLevelAtPoint(point);
}

Qov::ValueArray CProcessEngineImageQueries::colorAtPoint(const QPointF& point) const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    // Without a pool the array has no components instead of three, so check Count() before
    // indexing.
    if (!pool)
        return Qov::ValueArray();
    const Qov::Color color = pool->colorAtPoint(point);
    Qov::ValueArray components;
    // Components 0 to 2 are read, each widened to double; a further one would be left out.
    for (int i = 0; i < 3; ++i)
        components.Append(Qov::Value(static_cast<double>(color.GetComponent(i))));
    return components;
}

std::optional<Qov::Metadata::WhiteBalanceEntry>
CProcessEngineImageQueries::whiteBalanceFromColor(const Qov::Color& color) const
{
    CProcessEngineJobsPool* pool = m_document.pool();
    ASSERT_X_RETURN_VALUE(pool, "Jobs pool is nullptr", std::nullopt);
    return pool->getWhiteBalanceFromColor(color);
}
