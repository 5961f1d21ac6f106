#include <Qov/RenderSource.h>

#include "engineLog.h"

#include <Qov/ColorSpace.h>
#include <Qov/Image.h>
#include <Qov/ImageRowReader.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>
#include <Qov/Rect.h>

#include <QovCodecs/codecTypes.h>

#include <algorithm>
#include <map>
#include <optional>
#include <mutex>

namespace Qov {

namespace {

// One slot per live image. The slot's source is weak: the memory goes with the last agent. A
// source keeps its image retained, so an image address in the map always names the same image.
struct CSourceSlot
{
    std::mutex mutex; // held while the source is made, so two agents never convert twice
    std::weak_ptr<const CRenderSource> source;
};

std::mutex g_slotsMutex;
std::map<const Image*, std::shared_ptr<CSourceSlot>>& sourceSlots()
{
    static std::map<const Image*, std::shared_ptr<CSourceSlot>> map;
    return map;
}

// The stored pixels as a codec buffer: borrowed when the image can show them without a copy
// (gray or RGB), else read as 16-bit RGB.
bool pixelsOf(const Image& image, Codecs::CImageBuffer& buffer)
{
    if (const std::unique_ptr<PixelData> view = image.GetPixelDataView()) {
        const int channels = PixelData::ChannelCount(view->SampleLayout());
        const uint32_t bits = view->GetSampleType() == kSampleTypeUInt8 ? 8 : 16;
        buffer.width = uint32_t(view->Width());
        buffer.height = uint32_t(view->Height());
        buffer.channels = uint32_t(channels);
        buffer.bitsPerSample = bits;
        buffer.strideBytes = view->Stride();
        buffer.pixels = Codecs::CPixelMemory::borrow(view->Buffer(0), view->Stride() * size_t(view->Height()));
        return buffer.isValid();
    }
    if (!image.HasPixels())
        return false;
    const int width = image.Width();
    const int height = image.Height();
    Codecs::CPixelStorage storage;
    Codecs::CStatus status;
    if (!Codecs::CImageBuffer::allocate(uint32_t(width), uint32_t(height), 3, 16, storage, status))
        return false;
    if (!image.ReadPixels(Rect(0, 0, width, height), PixelFormat::RGB16, storage->data(), size_t(width) * 6))
        return false;
    buffer = Codecs::CImageBuffer::fromStorage(uint32_t(width), uint32_t(height), 3, 16, std::move(storage));
    return true;
}

// The rows of an image that keeps its JPEG's bytes, decoded as they are read.
class CImageRows final : public IRowReader
{
public:
    explicit CImageRows(std::unique_ptr<ImageRowReader> reader)
        : m_reader(std::move(reader))
    {
    }
    bool readRows(uint8_t* rows, size_t stride, uint32_t count, uint32_t& read, std::string& error) override
    {
        ImageStatus status;
        int done = 0;
        const bool ok = m_reader->ReadRows(rows, stride, int(count), done, status);
        read = uint32_t(std::max(0, done));
        if (!ok)
            error = status.GetMessage();
        return ok;
    }

private:
    std::unique_ptr<ImageRowReader> m_reader;
};

CRenderSourcePtr makeSource(const Image& image)
{
    Codecs::CImageBuffer buffer;
    const bool encoded = image.KeepsEncodedPixels();
    if (!encoded && !pixelsOf(image, buffer)) {
        engineLog(ELogLevel::Error, "render source: the image has no pixels to render");
        return {};
    }
    const ColorSpace* space = image.GetColorSpace();
    const std::vector<uint8_t> icc = space ? space->GetICCProfile() : std::vector<uint8_t>();
    const auto metadata = image.GetMetadata();
    const uint32_t orientation = metadata ? uint32_t(metadata->GetExifOrientation()) : 1;
    // The file's identity seeds the grain, so a band-by-band decode of the file shows the same grain.
    const uint64_t contentId = metadata ? metadata->GetContentId() : 0;
    std::optional<CRawCamera> camera;
    if (metadata && metadata->IsRaw()) {
        // White balance and highlight recovery work from the camera's own data.
        camera.emplace();
        if (const auto colour = metadata->GetRawCameraColour()) {
            camera->asShotMultipliers = colour->asShotMultipliers;
            camera->cameraToXyz = colour->cameraToXyz;
        }
        if (const auto asShot = metadata->GetWhiteBalanceAsShot()) {
            camera->asShotTemperature = asShot->temperature;
            camera->asShotTint = asShot->tint;
        }
    }
    // Converted on the first read of its pixels: an agent made only to ask a target the output's
    // size (the loader's check of a new image) costs no float copy of the picture. The buffer
    // reads the image's pixels, which the source keeps (below).
    CRenderSourcePtr made;
    if (encoded) {
        // A JPEG opened to be saved: decoded band by band by a streaming save, or whole by the
        // first other read. The source keeps the image (below), so the opener may borrow it.
        const Image* kept = &image;
        const FOpenRows openRows = [kept]() -> std::unique_ptr<IRowReader> {
            ImageStatus status;
            std::unique_ptr<ImageRowReader> reader = ImageRowReader::Open(*kept, status);
            if (!reader) {
                engineLog(ELogLevel::Error, "render source: the image cannot be read: %s", status.GetMessage().c_str());
                return nullptr;
            }
            return std::make_unique<CImageRows>(std::move(reader));
        };
        made = CRenderSource::fromRowsOnFirstUse(uint32_t(image.Width()), uint32_t(image.Height()), 3, 8, icc,
                                                 orientation, openRows, contentId, camera ? &*camera : nullptr);
    } else {
        made = CRenderSource::fromBufferOnFirstUse(buffer, icc, orientation, camera ? &*camera : nullptr, nullptr,
                                                   contentId);
    }
    if (!made)
        return {};
    // The alias keeps the image alive as long as the source, and forgets the slot when both go.
    image.Retain();
    const Image* key = &image;
    return CRenderSourcePtr(made.get(), [made, key](const CRenderSource*) mutable {
        made.reset();
        {
            std::lock_guard<std::mutex> lock(g_slotsMutex);
            auto it = sourceSlots().find(key);
            if (it != sourceSlots().end() && it->second->mutex.try_lock()) {
                const bool expired = it->second->source.expired();
                it->second->mutex.unlock();
                if (expired)
                    sourceSlots().erase(it);
            }
        }
        key->Release();
    });
}

} // namespace

CRenderSourcePtr renderSourceForImage(const Image& image)
{
    std::shared_ptr<CSourceSlot> slot;
    {
        std::lock_guard<std::mutex> lock(g_slotsMutex);
        std::shared_ptr<CSourceSlot>& entry = sourceSlots()[&image];
        if (!entry)
            entry = std::make_shared<CSourceSlot>();
        slot = entry;
    }
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (CRenderSourcePtr existing = slot->source.lock())
        return existing;
    CRenderSourcePtr made = makeSource(image);
    slot->source = made;
    return made;
}

} // namespace Qov
