/*
 * Wraps an engine image together with its path, source identity and an optional metadata override.
 * Readers of the current metadata get the override if there is one, else the image's own metadata,
 * else a shared empty object; orientation and description are built on that choice. The free
 * functions below turn metadata dates into Qt dates, and the last one registers the pointer types
 * with Qt.
 */
#include "qovimageproxy.h"

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CETypedef.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Image.h>

#include <variant>

// Takes over the caller's reference: none is added here, and the destructor releases one. The
// caller must not release it as well.
CQovImageProxy::CQovImageProxy(Qov::Image* image)
    : m_image(image)
{
    ASSERT_X(m_image, "Image is null");
}

CQovImageProxy::CQovImageProxy(Qov::Image* image, const QString& filePath)
    : m_image(image)
    , m_filePath(filePath)
{
    ASSERT_X(m_image, "Image is null");
}

CQovImageProxy::CQovImageProxy(Qov::Image* image, const QString& filePath,
                               const std::optional<Qov::CSourceIdentity>& source)
    : m_image(image)
    , m_filePath(filePath)
    , m_source(source)
{
    ASSERT_X(m_image, "Image is null");
}

CQovImageProxy::~CQovImageProxy()
{
    m_metadataOverride.reset();
    if (m_image)
        m_image->Release();
}

CQovImageProxy::MetadataPtr CQovImageProxy::emptyMetadata()
{
    static const MetadataPtr empty = Qov::Metadata::Metadata::CreateEmptyMetadata();
    return empty;
}

CQovImageProxy::MetadataPtr CQovImageProxy::sharedMetadata() const
{
    // The image is tested again because the constructors only assert that it is not null.
    MetadataPtr own = m_image ? m_image->GetMetadata() : nullptr;
    return own ? own : emptyMetadata();
}

CQovImageProxy::MetadataPtr CQovImageProxy::sharedCurrentMetadata() const
{
    return m_metadataOverride ? m_metadataOverride : sharedMetadata();
}

const Qov::Metadata::Metadata* CQovImageProxy::metadata() const
{
    // The image keeps its metadata for as long as it lives, so the plain
    // pointer outlives this shared pointer.
    return sharedMetadata().get();
}

// The plain pointer to an override is valid only until the next setMetadata or the end of the
// proxy. Code that keeps metadata longer should hold sharedCurrentMetadata instead.
const Qov::Metadata::Metadata* CQovImageProxy::currentMetadata() const
{
    return m_metadataOverride ? m_metadataOverride.get() : metadata();
}

void CQovImageProxy::setMetadata(MetadataPtr metadata)
{
    // A null pointer removes the override and brings the image's own metadata back.
    m_metadataOverride = std::move(metadata);
}

std::shared_ptr<const IOrientationMetadata> CQovImageProxy::orientationMetadata() const
{
    // The adapter shares ownership of the metadata current at this moment, so a later setMetadata
    // neither changes nor invalidates it.
    return std::make_shared<CQovOrientationMetadata>(sharedCurrentMetadata());
}

CeUtils::ImageDescription CQovImageProxy::description() const
{
    // Held as a shared pointer for the whole function, since readRawInfo gets only the plain
    // pointer.
    const MetadataPtr metadata = sharedCurrentMetadata();
    CeUtils::ImageDescription description;
    description.kind = CeUtils::readRawInfo(metadata.get());
    description.flags = CeUtils::describeImageFlags(metadata->GetFileFormat(), metadata);
    description.orientation = ImageOrientation::fromMetadata(orientationMetadata());
    return description;
}

CQovOrientationMetadata::CQovOrientationMetadata(CQovImageProxy::MetadataPtr metadata)
    : m_metadata(std::move(metadata))
{
}

std::optional<std::string> CQovOrientationMetadata::outputOrientationName() const
{
    return Qov::Metadata::GetOutputOrientation(m_metadata);
}

int metadataTimeZoneOffsetToUtcOffsetSeconds(const std::optional<Qov::Metadata::TimeZoneOffset>& offset)
{
    if (!offset)
        return 0;
    // Hours and minutes are magnitudes and the sign is kept apart: 5 h 30 min gives 19800 seconds
    // with sign 0 and -19800 with sign 1. A missing offset or an unknown sign counts as UTC.
    const int seconds = (offset->hours * 60 + offset->minutes) * 60;
    switch (offset->sign) {
    case 0:
        return seconds;
    case 1:
        return -seconds;
    default:
        LOG_E("Wrong parameter: " << offset->sign);
        return 0;
    }
}

QDateTime metadataDateTimeToQDateTime(const Qov::Metadata::DateTime& dateTime)
{
    // An impossible date makes the whole result invalid, while an impossible time on a valid date
    // becomes midnight.
    const QDate date(dateTime.year, dateTime.month, dateTime.day);
    const QTime time(dateTime.hour, dateTime.minute, dateTime.second, dateTime.millisecond);
    return QDateTime(date, time, Qt::OffsetFromUTC, metadataTimeZoneOffsetToUtcOffsetSeconds(dateTime.timeZoneOffset));
}

std::optional<QDateTime> metadataCaptureDateTime(const Qov::Metadata::Metadata& metadata)
{
    const std::optional<Qov::Metadata::TagItem> tag = metadata.GetTagItem(Qov::Metadata::kTagCaptureDate);
    // get_if gives null when the tag holds another type than a date, so a missing tag and an
    // unsuitable one both end as an empty result.
    const auto* dateTime = tag ? std::get_if<Qov::Metadata::DateTime>(&*tag) : nullptr;
    if (!dateTime)
        return std::nullopt;
    return metadataDateTimeToQDateTime(*dateTime);
}

void registerImageProxyMetaTypes()
{
    // Qt needs these types registered before queued signals can carry them; registering again
    // under the same name does no harm.
    qRegisterMetaType<QovImageProxyPtr>("QovImageProxyPtr");
    qRegisterMetaType<QovImageProxyWeakPtr>("QovImageProxyWeakPtr");
    qRegisterMetaType<PixelDataPtr>("PixelDataPtr");
}
