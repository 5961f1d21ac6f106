#pragma once

// The shared handle of one loaded or created image of the framework, with
// the path it came from. The process engine, its tasks and the host hand-over
// pass it around as QovImageProxyPtr and watch it from queued results as
// QovImageProxyWeakPtr, so the image is released when the last user lets go.
//
// A proxy does not change after it is shared (the metadata override is set,
// if at all, before), so it may be read on any thread.

#include <correctionEngine/CEImageKind.h>
#include <correctionEngine/ImageOrientation.h>

#include <Qov/Metadata.h>
#include <Qov/SourceIdentity.h>

#include <QDateTime>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <memory>
#include <optional>

namespace Qov {
class Image;
}

class CQovImageProxy final
{
public:
    using MetadataPtr = std::shared_ptr<const Qov::Metadata::Metadata>;

    // Takes over the caller's reference to the image (no extra retain). A
    // null image is logged ("Image is null"); the proxy is made all the same.
    explicit CQovImageProxy(Qov::Image* image);
    CQovImageProxy(Qov::Image* image, const QString& filePath);
    // An image read from filePath, with the record of the file the read took.
    CQovImageProxy(Qov::Image* image, const QString& filePath, const std::optional<Qov::CSourceIdentity>& source);
    // Releases the image's reference.
    ~CQovImageProxy();
    CQovImageProxy(const CQovImageProxy&) = delete;
    CQovImageProxy& operator=(const CQovImageProxy&) = delete;

    // The image; the reference stays with the proxy.
    Qov::Image* image() const { return m_image; }
    // Empty for an image made in memory.
    const QString& filePath() const { return m_filePath; }
    // The record of filePath() as it was read (Qov/SourceIdentity.h); none for an image made in
    // memory, or when the file could not be described.
    const std::optional<Qov::CSourceIdentity>& sourceIdentity() const { return m_source; }

    // The image's own metadata, or one shared empty metadata when it has
    // none; never null. Valid while the image lives (the empty one: always).
    const Qov::Metadata::Metadata* metadata() const;
    // The override when one is set, otherwise metadata().
    const Qov::Metadata::Metadata* currentMetadata() const;
    // The same as shared pointers, for callers that keep the metadata.
    MetadataPtr sharedMetadata() const;
    MetadataPtr sharedCurrentMetadata() const;
    // Replaces the override (null removes it). Only before the proxy is shared.
    void setMetadata(MetadataPtr metadata);

    // The orientation the current metadata reports, for
    // ImageOrientation::fromMetadata.
    std::shared_ptr<const IOrientationMetadata> orientationMetadata() const;
    // Kind, description flags (CeUtils::describeImageFlags, with the file
    // format the metadata records) and the orientation without user rotation,
    // all from the current metadata.
    CeUtils::ImageDescription description() const;

    // The metadata of images that have none.
    static MetadataPtr emptyMetadata();

private:
    Qov::Image* m_image;
    QString m_filePath;
    std::optional<Qov::CSourceIdentity> m_source;
    MetadataPtr m_metadataOverride;
};

using QovImageProxyPtr = QSharedPointer<CQovImageProxy>;
using QovImageProxyWeakPtr = QWeakPointer<CQovImageProxy>;

Q_DECLARE_METATYPE(QovImageProxyPtr)
Q_DECLARE_METATYPE(QovImageProxyWeakPtr)

// Registers "QovImageProxyPtr", "QovImageProxyWeakPtr" and "PixelDataPtr" for
// queued signals. Safe to call more than once.
void registerImageProxyMetaTypes();

// The orientation answer of one metadata object: the engine orientation name
// the framework derives from its EXIF orientation.
class CQovOrientationMetadata final : public IOrientationMetadata
{
public:
    explicit CQovOrientationMetadata(CQovImageProxy::MetadataPtr metadata);
    std::optional<std::string> outputOrientationName() const override;

private:
    CQovImageProxy::MetadataPtr m_metadata;
};

// ---- Metadata dates ----------------------------------------------------------

// Seconds east of UTC of a recorded time-zone offset: 0 without one; sign 0
// is east (+), 1 west (-); any other sign is logged and gives 0.
int metadataTimeZoneOffsetToUtcOffsetSeconds(const std::optional<Qov::Metadata::TimeZoneOffset>& offset);
// The recorded date and time at its recorded UTC offset (offset 0, that is
// UTC, when none is recorded; never local time). Invalid for an impossible
// date or time.
QDateTime metadataDateTimeToQDateTime(const Qov::Metadata::DateTime& dateTime);
// The capture date (tag 10) of the metadata; empty when it records none.
std::optional<QDateTime> metadataCaptureDateTime(const Qov::Metadata::Metadata& metadata);
