/*
 * Holds a block of EXIF bytes together with its parsed form and an ICC profile, and gives keyed
 * access to a few of the fields. The bytes are the source: a change rewrites them and then parses
 * them again, so reads go to the parsed copy and never to stale values. The profile is independent
 * of the bytes and can be present without them. Sizes and bit depth known from the image file
 * itself serve as fallbacks where the EXIF block has none.
 */
#include "image/imagePrivate.h"

#include <Qov/ValueArray.h>

#include <QovCodecs/codecs.h>

namespace Qov {

namespace {

// Brings parsed and valid in line with bytes, so it must run after each change to bytes. Bytes
// that fail to parse are dropped, and GetBytes then returns an empty vector; the profile is left
// alone.
void parse(Exif::Private& d)
{
    // Starts from a fresh object so that no field of an earlier parse survives.
    d.parsed = Codecs::CMetadata();
    d.valid = !d.bytes.empty() && Codecs::metadataFromExif(d.bytes, d.parsed).ok();
    if (!d.valid)
        d.bytes.clear();
}

} // namespace

Exif::Exif()
    : m_d(std::make_unique<Private>())
{
}

Exif::Exif(const std::vector<uint8_t>& exifBytes, const std::vector<uint8_t>& iccProfile)
    : m_d(std::make_unique<Private>())
{
    m_d->bytes = exifBytes;
    m_d->icc = iccProfile;
    parse(*m_d);
}

// Copies the private data itself, not the pointer, so a later SetValue on one object does not show
// in the other.
Exif::Exif(const Exif& other)
    : m_d(std::make_unique<Private>(*other.m_d))
{
}

Exif& Exif::operator=(const Exif& other)
{
    if (this != &other)
        *m_d = *other.m_d;
    return *this;
}

Exif::~Exif() = default;

// A profile alone makes the object non-empty, although GetValue then has nothing to return.
bool Exif::IsEmpty() const
{
    return !m_d->valid && m_d->icc.empty();
}

Value Exif::GetValue(const char* key) const
{
    if (!key || !m_d->valid)
        return {};
    const Codecs::CMetadata& parsed = m_d->parsed;
    const std::string_view name(key);
    if (name == kMetaDataOrientationKey)
        return Value(uint32_t(parsed.orientation));
    if (name == kMetaDataBitsPerSampleKey) {
        // Zero means unknown in both places: the EXIF value comes first, then the file's, and if
        // both are zero the key has no value.
        const uint32_t bits = parsed.bitsPerSample ? parsed.bitsPerSample : m_d->fileBitsPerSample;
        if (bits == 0)
            return {};
        // One entry per colour channel, as TIFF records it.
        return Value(ValueArray{Value(bits), Value(bits), Value(bits)});
    }
    if (name == kMetaDataImageWidthKey) {
        const uint32_t width = parsed.width ? parsed.width : m_d->fileWidth;
        return width ? Value(width) : Value();
    }
    if (name == kMetaDataImageHeightKey) {
        const uint32_t height = parsed.height ? parsed.height : m_d->fileHeight;
        return height ? Value(height) : Value();
    }
    auto text = [](const std::string& value) { return value.empty() ? Value() : Value(value); };
    if (name == kMetaDataMakeKey)
        return text(parsed.make);
    if (name == kMetaDataModelKey)
        return text(parsed.model);
    if (name == kMetaDataLensKey)
        return text(parsed.lens);
    if (name == kMetaDataSoftwareKey)
        return text(parsed.software);
    return {};
}

bool Exif::SetValue(const char* key, const Value& value)
{
    if (!key || !m_d->valid)
        return false;
    const std::string_view name(key);
    bool ok = false;
    if (name == kMetaDataOrientationKey) {
        const int orientation = value.AsInt(&ok);
        if (!ok || orientation < 1 || orientation > 8)
            return false;
        ok = Codecs::rewriteExif(m_d->bytes, uint32_t(orientation), nullptr, std::nullopt);
    } else if (name == kMetaDataSoftwareKey) {
        const std::string software = value.AsString(&ok);
        if (!ok)
            return false;
        ok = Codecs::rewriteExif(m_d->bytes, std::nullopt, &software, std::nullopt);
    } else if (name == kMetaDataImageWidthKey || name == kMetaDataImageHeightKey) {
        const int size = value.AsInt(&ok);
        if (!ok || size <= 0)
            return false;
        const bool width = name == kMetaDataImageWidthKey;
        const uint32_t oldWidth = m_d->parsed.width ? m_d->parsed.width : m_d->fileWidth;
        const uint32_t oldHeight = m_d->parsed.height ? m_d->parsed.height : m_d->fileHeight;
        // Both sides are always written as a pair, the untouched one with its current value.
        // Setting the width of a 6000 by 4000 image to 3000 writes 3000 and 4000.
        const std::pair<uint32_t, uint32_t> pixels(width ? uint32_t(size) : oldWidth,
                                                   width ? oldHeight : uint32_t(size));
        ok = Codecs::rewriteExif(m_d->bytes, std::nullopt, nullptr, pixels);
        if (ok) {
            // Keeps the fallbacks equal to what was just written.
            m_d->fileWidth = pixels.first;
            m_d->fileHeight = pixels.second;
        }
    }
    // An unknown key leaves ok false, so nothing is parsed again and the call reports failure.
    if (ok)
        parse(*m_d);
    return ok;
}

// The caller receives a reference of its own and must Release it. An unusable profile is released
// here and reported as nullptr, like a missing one.
ColorSpace* Exif::GetICCProfileCopy() const
{
    if (m_d->icc.empty())
        return nullptr;
    auto* colorSpace = new ColorSpace(m_d->icc.data(), m_d->icc.size());
    if (!colorSpace->IsValid()) {
        colorSpace->Release();
        return nullptr;
    }
    return colorSpace;
}

const std::vector<uint8_t>& Exif::GetICCProfileBytes() const
{
    return m_d->icc;
}

void Exif::SetICCProfileBytes(std::vector<uint8_t> icc)
{
    m_d->icc = std::move(icc);
}

const std::vector<uint8_t>& Exif::GetBytes() const
{
    return m_d->bytes;
}

} // namespace Qov
