// Format detection, the three loads and saving: the dispatch between the JPEG, TIFF and raw
// decoders and the metadata reader.

#include <QovCodecs/codecs.h>
#include <QovCodecs/lensCalibration.h>
#include <QovCodecs/jpegStream.h>
#include <QovCodecs/tiffStream.h>
#include "codecInternal.h"
#include "encodedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Qov::Codecs {

namespace {

std::mutex g_limitsMutex;
CDecodeLimits g_limits;

constexpr uint64_t kMaxFileBytes = uint64_t(2) << 30;

bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(data, magic, length) == 0;
}

bool isJpegContent(const uint8_t* data, size_t size)
{
    return startsWith(data, size, "\xFF\xD8\xFF", 3);
}

bool isTiffContent(const uint8_t* data, size_t size)
{
    return startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4)
           || startsWith(data, size, "II+\0", 4) || startsWith(data, size, "MM\0+", 4);
}

std::string lowerSuffix(std::string_view suffixOrPath)
{
    const size_t slash = suffixOrPath.find_last_of('/');
    if (slash != std::string_view::npos) {
        suffixOrPath.remove_prefix(slash + 1);
    }
    const size_t dot = suffixOrPath.find_last_of('.');
    if (dot != std::string_view::npos) {
        suffixOrPath.remove_prefix(dot + 1);
    }
    std::string suffix(suffixOrPath);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return suffix;
}

const std::vector<std::string>& rawExtensions()
{
    // Raw containers LibRaw decodes; each was read by our tests or by LibRaw's identification.
    // The file browser shows every file LibRaw identifies, and the open dialog offers this list:
    // the cameras' own names are here too ("raw" of Panasonic, Leica and Casio, "fff" of
    // Hasselblad, "mfw" of Mamiya, "bay" of Casio, "mdc" of Minolta, "cap" of Phase One...).
    static const std::vector<std::string> list = {
        "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "dcr", "dcs", "dng", "drf", "eip", "erf",
        "fff", "gpr", "iiq", "k25", "kdc", "mdc", "mef", "mfw", "mos", "mrw", "nef", "nrw", "orf", "ori",
        "pef", "ptx", "pxn", "raf", "raw", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "sti", "x3f"};
    return list;
}

CStatus unknownFormat()
{
    return CStatus::failure(EStatusCode::UnknownFormat, "not a JPEG, TIFF or camera raw file");
}

// Reads the XMP sidecar beside `path` (xmpSidecarPath), when there is one.
void applySidecar(const std::string& path, CMetadata& metadata)
{
    const std::string sidecar = xmpSidecarPath(path);
    if (!sidecar.empty())
        readXmpSidecar(sidecar, metadata);
}

CStatus checkInput(const uint8_t* data, size_t size)
{
    if (!data || size == 0) {
        return CStatus::failure(EStatusCode::EmptyFile, "the file is empty");
    }
    return CStatus::success();
}

// The container's metadata over what the decoder read of the picture (in `metadata`). Metadata
// problems do not make the image unreadable: the pixels may still decode.
void readContainerMetadata(EFileFormat format, const uint8_t* data, size_t size, CMetadata& metadata)
{
    const uint32_t orientationFromContainer = metadata.orientation;
    readMetadata(data, size, metadata);
    if (isRawFormat(format) && metadata.orientation == 1) {
        metadata.orientation = orientationFromContainer;
    }
}

// Size and metadata of content already known to be of `format`.
CStatus infoForFormat(EFileFormat format, const uint8_t* data, size_t size, CMetadata& metadata)
{
    metadata.format = format;
    CStatus status;
    if (format == EFileFormat::Jpeg) {
        status = Internal::readJpegHeader(data, size, metadata.width, metadata.height);
        metadata.bitsPerSample = 8;
        if (status.ok() && !checkDimensions(metadata.width, metadata.height, status)) {
            return status;
        }
    } else if (format == EFileFormat::Tiff) {
        status = Internal::readTiffInfo(data, size, metadata);
    } else {
        status = Internal::readRawInfo(data, size, metadata);
    }
    if (!status.ok()) {
        return status;
    }
    readContainerMetadata(format, data, size, metadata);
    return CStatus::success();
}

// Content no decoder recognises, in a file named like a raw: most likely a camera LibRaw does not know.
CStatus withPathContext(const std::string& path, CStatus status)
{
    if (status.code == EStatusCode::UnknownFormat && isRawFormat(formatFromExtension(path))) {
        return CStatus::failure(EStatusCode::Unsupported, "camera raw of an unknown camera or format: " + path);
    }
    return status;
}

} // namespace

std::string xmpSidecarPath(const std::string& path)
{
    std::vector<std::string> candidates;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        candidates.push_back(path.substr(0, dot) + ".xmp");
        candidates.push_back(path.substr(0, dot) + ".XMP");
    }
    candidates.push_back(path + ".xmp");
    for (const auto& candidate : candidates) {
        struct stat info
        {
        };
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return candidate;
    }
    return std::string();
}

const char* statusCodeName(EStatusCode code)
{
    switch (code) {
    case EStatusCode::Ok:
        return "ok";
    case EStatusCode::FileNotFound:
        return "file not found";
    case EStatusCode::EmptyFile:
        return "empty file";
    case EStatusCode::UnknownFormat:
        return "unknown format";
    case EStatusCode::Unsupported:
        return "unsupported";
    case EStatusCode::Corrupt:
        return "corrupt";
    case EStatusCode::TooLarge:
        return "too large";
    case EStatusCode::Cancelled:
        return "cancelled";
    case EStatusCode::WriteFailed:
        return "write failed";
    case EStatusCode::InvalidArgument:
        return "invalid argument";
    case EStatusCode::OutOfMemory:
        return "out of memory";
    }
    return "unknown status";
}

CDecodeLimits decodeLimits()
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

void setDecodeLimits(const CDecodeLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
}

bool checkDimensions(uint64_t width, uint64_t height, CStatus& status)
{
    if (width == 0 || height == 0) {
        status = CStatus::failure(EStatusCode::Corrupt, "the image has no pixels (zero width or height)");
        return false;
    }
    const CDecodeLimits limits = decodeLimits();
    if (width > limits.maxSideLength || height > limits.maxSideLength || width * height > limits.maxPixels) {
        status = CStatus::failure(EStatusCode::TooLarge, "image of " + std::to_string(width) + "x"
                                                             + std::to_string(height)
                                                             + " pixels exceeds the decode limits");
        return false;
    }
    return true;
}

namespace {

// A new mapping has no pages: each first write stops its writer while the system finds, clears and
// maps a page (on a busy machine a sixth of a 24 MP JPEG's whole decode). A thread of its own asks
// for the pages in order from the top, ahead of a decoder that fills the rows top down, so that work
// runs beside the decode. Asking maps pages without touching their bytes, so it may overlap the
// writes. The thread holds the block until it is done.
void prefaultPages(const std::shared_ptr<CPixelMemory>& memory)
{
    uint8_t* start = memory->data();
    const size_t bytes = memory->size();
    constexpr size_t kStep = size_t(2) << 20;
    for (size_t offset = 0; offset < bytes; offset += kStep) {
        // A block already given up (a decode that failed early, say on a header that claims a huge
        // picture) is not filled with pages nobody will write.
        if (memory.use_count() == 1) {
            return;
        }
        // Kernels before 5.14 do not know the request: the writer then maps the pages itself.
        if (::madvise(start + offset, std::min(kStep, bytes - offset), MADV_POPULATE_WRITE) != 0) {
            return;
        }
    }
}

} // namespace

std::shared_ptr<CPixelMemory> CPixelMemory::allocate(size_t bytes, EPages pages)
{
    constexpr size_t kMappedFrom = size_t(2) << 20;
    constexpr size_t kHugePage = size_t(2) << 20;
    std::shared_ptr<CPixelMemory> memory(new CPixelMemory);
    if (bytes >= kMappedFrom) {
        // One spare huge page lets the block start on a huge-page boundary.
        const size_t mappingSize = bytes + kHugePage;
        void* mapping = ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            return nullptr;
        }
        const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
        memory->m_mapping = mapping;
        memory->m_mappingSize = mappingSize;
        memory->m_data = reinterpret_cast<uint8_t*>(start);
        memory->m_size = bytes;
        if (pages == EPages::MappedOnWrite) {
            return memory;
        }
        try {
            std::thread(prefaultPages, memory).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the writer maps the pages as it goes.
        }
        return memory;
    }
    try {
        memory->m_vector.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    memory->m_data = memory->m_vector.data();
    memory->m_size = bytes;
    return memory;
}

std::shared_ptr<CPixelMemory> CPixelMemory::fromVector(std::vector<uint8_t>&& bytes)
{
    std::shared_ptr<CPixelMemory> memory(new CPixelMemory);
    memory->m_vector = std::move(bytes);
    memory->m_data = memory->m_vector.data();
    memory->m_size = memory->m_vector.size();
    return memory;
}

std::shared_ptr<CPixelMemory> CPixelMemory::borrow(uint8_t* data, size_t bytes)
{
    std::shared_ptr<CPixelMemory> memory(new CPixelMemory);
    memory->m_data = data;
    memory->m_size = data ? bytes : 0;
    return memory;
}

CPixelMemory::~CPixelMemory()
{
    if (m_mapping) {
        ::munmap(m_mapping, m_mappingSize);
    }
}

bool CImageBuffer::allocate(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                            CPixelStorage& storage, CStatus& status)
{
    if (!checkDimensions(width, height, status)) {
        return false;
    }
    const uint64_t bytes = uint64_t(width) * height * channels * (bitsPerSample > 8 ? 2 : 1);
    storage = CPixelMemory::allocate(size_t(bytes));
    if (!storage) {
        status = CStatus::failure(EStatusCode::OutOfMemory,
                                  "not enough memory for " + std::to_string(bytes) + " bytes of pixels");
        return false;
    }
    return true;
}

CImageBuffer CImageBuffer::fromStorage(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                                       CPixelStorage&& storage)
{
    CImageBuffer image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.bitsPerSample = bitsPerSample;
    image.strideBytes = size_t(width) * channels * (bitsPerSample > 8 ? 2 : 1);
    image.pixels = std::move(storage);
    return image;
}

CImageBuffer CImageBuffer::fromStorage(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                                       std::vector<uint8_t>&& storage)
{
    return fromStorage(width, height, channels, bitsPerSample, CPixelMemory::fromVector(std::move(storage)));
}

namespace Internal {

CStatus cancelledStatus()
{
    return CStatus::failure(EStatusCode::Cancelled, "loading was cancelled");
}

CImageBuffer to8Bit(const CImageBuffer& image)
{
    if (image.bitsPerSample <= 8) {
        return image;
    }
    std::vector<uint8_t> storage(size_t(image.width) * image.height * image.channels);
    const auto* in = reinterpret_cast<const uint16_t*>(image.pixels->data());
    for (size_t i = 0; i < storage.size(); ++i) {
        storage[i] = uint8_t((uint32_t(in[i]) * 255 + 32767) / 65535);
    }
    return CImageBuffer::fromStorage(image.width, image.height, image.channels, 8, std::move(storage));
}

} // namespace Internal

EFileFormat detectFormat(const uint8_t* data, size_t size)
{
    if (!data || size < 4) {
        return EFileFormat::Unknown;
    }
    if (isJpegContent(data, size)) {
        return EFileFormat::Jpeg;
    }
    bool dng = false;
    if (Internal::identifyRaw(data, size, dng)) {
        return dng ? EFileFormat::Dng : EFileFormat::CameraRaw;
    }
    return isTiffContent(data, size) ? EFileFormat::Tiff : EFileFormat::Unknown;
}

EFileFormat detectFileFormat(const std::string& path)
{
    // File browsers ask this of every file in a folder: read the header only, and let LibRaw read
    // what it needs, instead of loading whole raw files.
    uint8_t header[16] = {};
    size_t length = 0;
    if (FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        length = std::fread(header, 1, sizeof(header), file);
        std::fclose(file);
    }
    if (length < 4) {
        return EFileFormat::Unknown;
    }
    if (isJpegContent(header, length)) {
        return EFileFormat::Jpeg;
    }
    bool dng = false;
    if (Internal::identifyRawFile(path, dng)) {
        return dng ? EFileFormat::Dng : EFileFormat::CameraRaw;
    }
    return isTiffContent(header, length) ? EFileFormat::Tiff : EFileFormat::Unknown;
}

EFileFormat formatFromExtension(std::string_view suffixOrPath)
{
    const std::string suffix = lowerSuffix(suffixOrPath);
    if (suffix == "jpg" || suffix == "jpeg" || suffix == "jpe") {
        return EFileFormat::Jpeg;
    }
    if (suffix == "tif" || suffix == "tiff") {
        return EFileFormat::Tiff;
    }
    if (suffix == "dng") {
        return EFileFormat::Dng;
    }
    const auto& raws = rawExtensions();
    return std::find(raws.begin(), raws.end(), suffix) != raws.end() ? EFileFormat::CameraRaw : EFileFormat::Unknown;
}

const std::vector<std::string>& extensionsForLoading()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> all = {"jpg", "jpeg", "jpe", "tif", "tiff"};
        all.insert(all.end(), rawExtensions().begin(), rawExtensions().end());
        return all;
    }();
    return list;
}

const std::vector<std::string>& extensionsForExport()
{
    static const std::vector<std::string> list = {"jpg", "jpeg", "tif", "tiff"};
    return list;
}

CStatus readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    // Not waiting on the open: a pipe with no writer would hold it for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return CStatus::failure(EStatusCode::FileNotFound, "cannot open " + path + ": " + std::strerror(errno));
    }
    struct CClose
    {
        int fd;
        ~CClose() { ::close(fd); }
    } closer{fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return CStatus::failure(EStatusCode::FileNotFound, "not a regular file: " + path);
    }
    if (info.st_size == 0) {
        return CStatus::failure(EStatusCode::EmptyFile, "the file is empty: " + path);
    }
    if (uint64_t(info.st_size) > std::min(maxBytes, kMaxFileBytes)) {
        const uint64_t limit = std::min(maxBytes, kMaxFileBytes);
        return CStatus::failure(EStatusCode::TooLarge,
                                limit >= kMaxFileBytes
                                    ? "file larger than 2 GiB: " + path
                                    : "file larger than " + std::to_string(limit >> 20) + " MiB: " + path);
    }
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += size_t(n);
    }
    bytes.resize(done);
    if (bytes.empty()) {
        return CStatus::failure(EStatusCode::EmptyFile, "the file is empty: " + path);
    }
    return CStatus::success();
}

CStatus loadInfoFromMemory(const uint8_t* data, size_t size, const CLoadOptions&, CMetadata& metadata)
{
    CStatus status = checkInput(data, size);
    if (!status.ok()) {
        return status;
    }
    const EFileFormat format = detectFormat(data, size);
    if (format == EFileFormat::Unknown) {
        return unknownFormat();
    }
    status = infoForFormat(format, data, size, metadata);
    if (status.ok()) {
        metadata.contentId = contentIdOfEncoded(data, size);
    }
    return status;
}

CStatus loadSmallFromMemory(const uint8_t* data, size_t size, const CLoadOptions& options, CImageBuffer& image,
                            CMetadata& metadata)
{
    CStatus status = loadInfoFromMemory(data, size, options, metadata);
    if (!status.ok()) {
        return status;
    }
    const uint32_t minLongSide = std::max<uint32_t>(options.smallMinLongSide, 1);
    if (metadata.isRaw()) {
        status = Internal::decodeRawThumbnail(data, size, minLongSide, options.cancel, image);
        if (status.code == EStatusCode::Unsupported) {
            // No usable preview: a half-size demosaic is the fastest full-content image.
            CMetadata decoded = metadata;
            status = Internal::decodeRaw(data, size, true, false, false, options.cancel, image, decoded);
        }
        return status;
    }
    std::vector<uint8_t> preview;
    if (Internal::largestExifPreview(data, size, minLongSide, preview)) {
        uint32_t width = 0;
        uint32_t height = 0;
        if (Internal::readJpegHeader(preview.data(), preview.size(), width, height).ok()) {
            status = Internal::decodeJpeg(preview.data(), preview.size(),
                                          Internal::jpegScaleForLongSide(width, height, minLongSide), options.cancel,
                                          image);
            if (status.ok() || status.code == EStatusCode::Cancelled) {
                return status;
            }
        }
    }
    if (metadata.format == EFileFormat::Jpeg) {
        return Internal::decodeJpeg(data, size,
                                    Internal::jpegScaleForLongSide(metadata.width, metadata.height, minLongSide),
                                    options.cancel, image);
    }
    return Internal::decodeTiff(data, size, minLongSide, options.cancel, image);
}

namespace {

// A raw's full load, LibRaw opened once: the container's metadata is read on a thread of its own
// beside the decode (Exiv2 copies a whole CRW before it parses it), over what LibRaw says of the
// file, as an information load reads it. The decode then sets what it would have set over the
// container's metadata: the other fields it fills only where they are blank, from the same LibRaw
// data the information read fills them from.
CStatus loadFullRawFromMemory(Internal::COpenedRawPtr opened, const uint8_t* data, size_t size, EFileFormat format,
                              const CLoadOptions& options, CImageBuffer& image, CMetadata& metadata)
{
    CMetadata decoded;
    decoded.format = format;
    Internal::readRawInfo(*opened, decoded);
    const CMetadata described = decoded;
    const auto readInfo = [&] {
        metadata = described;
        readContainerMetadata(format, data, size, metadata);
        metadata.contentId = contentIdOfEncoded(data, size);
        // The lens database's entries for this camera and lens are read now, beside the decode,
        // not when the image's kind is first asked for.
        CLensDatabase::instance().find({metadata.make, metadata.model, metadata.lens,
                                        float(metadata.focalLengthMm.value_or(0.0)),
                                        float(metadata.fNumber.value_or(0.0)), 1000.f});
    };
    std::thread reader;
    try {
        reader = std::thread(readInfo);
    } catch (const std::system_error&) {
        readInfo();
    }
    const uint32_t fileWidth = decoded.width;
    const uint32_t fileHeight = decoded.height;
    const bool halfIsEnough = options.fullMinLongSide > 0
                              && std::max(fileWidth, fileHeight) / 2 >= options.fullMinLongSide;
    const CStatus status = Internal::decodeRaw(std::move(opened), data, size, options.rawHalfSize || halfIsEnough,
                                               options.rawLinear, options.rawLinear && options.rawDefaultBrightness,
                                               options.cancel, image, decoded);
    if (reader.joinable()) {
        reader.join();
    }
    metadata.format = decoded.format;
    metadata.width = decoded.width;
    metadata.height = decoded.height;
    metadata.bitsPerSample = decoded.bitsPerSample;
    metadata.orientation = decoded.orientation;
    metadata.raw = decoded.raw;
    if (halfIsEnough && !options.rawHalfSize) {
        // LibRaw reports the halved size; a reduced load still describes the file.
        metadata.width = fileWidth;
        metadata.height = fileHeight;
    }
    return status;
}

} // namespace

CStatus loadFullFromMemory(const uint8_t* data, size_t size, const CLoadOptions& options, CImageBuffer& image,
                           CMetadata& metadata)
{
    // As detectFormat tells a raw, with LibRaw opened once for the whole load.
    if (checkInput(data, size).ok() && size >= 4 && !isJpegContent(data, size)) {
        bool dng = false;
        if (Internal::COpenedRawPtr opened = Internal::openIdentifiedRaw(data, size, dng)) {
            return loadFullRawFromMemory(std::move(opened), data, size, dng ? EFileFormat::Dng : EFileFormat::CameraRaw,
                                         options, image, metadata);
        }
    }
    CStatus status = loadInfoFromMemory(data, size, options, metadata);
    if (!status.ok()) {
        return status;
    }
    if (metadata.format == EFileFormat::Jpeg) {
        const uint32_t eighths = options.fullMinLongSide > 0 ? Internal::jpegEighthsForLongSide(
                                     metadata.width, metadata.height, options.fullMinLongSide)
                                                             : 8;
        return Internal::decodeJpeg(data, size, eighths, options.cancel, image);
    }
    status = Internal::decodeTiff(data, size, options.fullMinLongSide, options.cancel, image);
    if (status.ok()) {
        metadata.bitsPerSample = image.bitsPerSample;
    }
    return status;
}

namespace {

enum class ELoadKind
{
    Info,
    Small,
    Full
};

// A load from the file's bytes that its decoders need, the metadata naming the whole file.
template <typename TLoad>
CStatus loadFromFile(const std::string& path, Internal::EEncodedPart part, const CLoadOptions& options,
                     CMetadata& metadata, TLoad load)
{
    Internal::CEncodedFile file;
    CStatus status = Internal::readEncodedFile(path, part, file);
    if (status.ok()) {
        status = withPathContext(path, load(file.bytes));
    }
    if (status.ok()) {
        metadata.contentId = file.contentId;
    }
    if (status.ok() && options.readXmpSidecar) {
        applySidecar(path, metadata);
    }
    return status;
}

// A TIFF that is no camera raw, as its decoder asks for its parts: a strip or tile at a time,
// exiv2 reading what it parses. False when the file is no such TIFF (`status` untouched then).
bool loadPlainTiff(ELoadKind kind, const std::string& path, const CLoadOptions& options, CImageBuffer* image,
                   CMetadata& metadata, CStatus& status)
{
    Internal::CImageFile file;
    if (!Internal::openImageFile(path, file).ok()) {
        return false; // the whole read says why
    }
    const std::vector<uint8_t> head = Internal::headOfFile(file, 16);
    bool dng = false;
    if (!isTiffContent(head.data(), head.size()) || Internal::identifyRawFile(path, dng)) {
        return false;
    }
    metadata.format = EFileFormat::Tiff;
    status = Internal::readTiffInfoOfFile(file.fd, file.size, metadata);
    if (!status.ok()) {
        return true;
    }
    // Metadata problems do not make the image unreadable: the pixels may still decode.
    Internal::readMetadataOfFile(path, metadata);
    metadata.contentId = Internal::contentIdOfFile(file);
    if (kind == ELoadKind::Small) {
        const uint32_t minLongSide = std::max<uint32_t>(options.smallMinLongSide, 1);
        std::vector<uint8_t> preview;
        uint32_t width = 0;
        uint32_t height = 0;
        status = CStatus::failure(EStatusCode::Unsupported, "no preview");
        if (Internal::largestExifPreviewOfFile(path, minLongSide, preview)
            && Internal::readJpegHeader(preview.data(), preview.size(), width, height).ok()) {
            status = Internal::decodeJpeg(preview.data(), preview.size(),
                                          Internal::jpegScaleForLongSide(width, height, minLongSide), options.cancel,
                                          *image);
        }
        if (!status.ok() && status.code != EStatusCode::Cancelled) {
            status = Internal::decodeTiffFile(file.fd, file.size, minLongSide, options.cancel, *image);
        }
    } else if (kind == ELoadKind::Full) {
        status = Internal::decodeTiffFile(file.fd, file.size, options.fullMinLongSide, options.cancel, *image);
        if (status.ok()) {
            metadata.bitsPerSample = image->bitsPerSample;
        }
    }
    if (status.ok() && options.readXmpSidecar) {
        applySidecar(path, metadata);
    }
    return true;
}

} // namespace

CStatus loadInfo(const std::string& path, const CLoadOptions& options, CMetadata& metadata)
{
    CStatus status;
    if (loadPlainTiff(ELoadKind::Info, path, options, nullptr, metadata, status)) {
        return status;
    }
    return loadFromFile(path, Internal::EEncodedPart::Description, options, metadata,
                        [&](const std::vector<uint8_t>& bytes) {
                            return loadInfoFromMemory(bytes.data(), bytes.size(), options, metadata);
                        });
}

CStatus loadSmall(const std::string& path, const CLoadOptions& options, CImageBuffer& image, CMetadata& metadata)
{
    CStatus status;
    if (loadPlainTiff(ELoadKind::Small, path, options, &image, metadata, status)) {
        return status;
    }
    return loadFromFile(path, Internal::EEncodedPart::Picture, options, metadata,
                        [&](const std::vector<uint8_t>& bytes) {
                            return loadSmallFromMemory(bytes.data(), bytes.size(), options, image, metadata);
                        });
}

CStatus loadFull(const std::string& path, const CLoadOptions& options, CImageBuffer& image, CMetadata& metadata)
{
    CStatus status;
    if (loadPlainTiff(ELoadKind::Full, path, options, &image, metadata, status)) {
        return status;
    }
    return loadFromFile(path, Internal::EEncodedPart::Picture, options, metadata,
                        [&](const std::vector<uint8_t>& bytes) {
                            return loadFullFromMemory(bytes.data(), bytes.size(), options, image, metadata);
                        });
}

CStatus loadEncoded(const std::string& path, const CLoadOptions& options, std::vector<uint8_t>& encoded,
                    CMetadata& metadata)
{
    encoded.clear();
    if (detectFileFormat(path) != EFileFormat::Jpeg) {
        return CStatus::failure(EStatusCode::Unsupported, "only a JPEG is kept encoded: " + path);
    }
    Internal::CEncodedFile file;
    CStatus status = Internal::readEncodedFile(path, Internal::EEncodedPart::Picture, file);
    if (status.ok()) {
        status = withPathContext(path, loadInfoFromMemory(file.bytes.data(), file.bytes.size(), options, metadata));
    }
    if (status.ok() && metadata.format != EFileFormat::Jpeg) {
        return CStatus::failure(EStatusCode::Unsupported, "only a JPEG is kept encoded: " + path);
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (status.ok()) {
        status = withPathContext(path, Internal::readJpegHeader(file.bytes.data(), file.bytes.size(), width, height));
    }
    if (!status.ok()) {
        return status;
    }
    metadata.contentId = file.contentId;
    if (options.readXmpSidecar) {
        applySidecar(path, metadata);
    }
    encoded = std::move(file.bytes);
    return status;
}

CStatus decodeEncoded(const std::vector<uint8_t>& encoded, const CCancelCallback& cancel, CImageBuffer& image)
{
    return Internal::decodeJpeg(encoded.data(), encoded.size(), 8, cancel, image);
}

bool saveFormatFromPath(std::string_view path, ESaveFormat& format)
{
    const EFileFormat byExtension = formatFromExtension(path);
    if (byExtension == EFileFormat::Jpeg) {
        format = ESaveFormat::Jpeg;
        return true;
    }
    if (byExtension == EFileFormat::Tiff) {
        format = ESaveFormat::Tiff;
        return true;
    }
    return false;
}

namespace {

CStatus saveJpegInBands(const std::string& path, const CImageBuffer& source, const CSaveOptions& options)
{
    if (source.channels != 1 && source.channels != 3) {
        return CStatus::failure(EStatusCode::InvalidArgument, "JPEG needs a gray or RGB image");
    }
    const CImageBuffer image = Internal::to8Bit(source);
    CJpegStreamWriter writer;
    CStatus status = writer.open(path, image.width, image.height, image.channels, options);
    for (uint32_t y = 0; status.ok() && y < image.height; y += Internal::kCancelPollRows) {
        if (Internal::cancelled(options.cancel)) {
            return CStatus::failure(EStatusCode::Cancelled, "saving was cancelled");
        }
        status = writer.writeRows(image.row(y), image.strideBytes,
                                  std::min(Internal::kCancelPollRows, image.height - y));
    }
    return status.ok() ? writer.finish() : status;
}

} // namespace

CStatus saveImage(const std::string& path, const CImageBuffer& image, const CSaveOptions& options)
{
    ESaveFormat format;
    if (!saveFormatFromPath(path, format)) {
        return CStatus::failure(EStatusCode::InvalidArgument, "cannot deduce a save format from " + path);
    }
    if (!image.isValid()) {
        return CStatus::failure(EStatusCode::InvalidArgument, "no pixels to save");
    }
    // One JPEG encoder for whole and banded saves, so both write the same bytes.
    if (format == ESaveFormat::Jpeg) {
        return saveJpegInBands(path, image, options);
    }
    // One TIFF encoder for whole and banded saves, so both write the same bytes.
    const CImageBuffer& rows = image;
    if (rows.channels != 1 && rows.channels != 3) {
        return CStatus::failure(EStatusCode::InvalidArgument, "TIFF saving needs a gray or RGB image");
    }
    CTiffStreamWriter writer;
    CStatus status = writer.open(path, rows.width, rows.height, rows.channels, rows.bitsPerSample, options);
    for (uint32_t y = 0; status.ok() && y < rows.height; y += Internal::kCancelPollRows) {
        if (Internal::cancelled(options.cancel)) {
            return CStatus::failure(EStatusCode::Cancelled, "saving was cancelled");
        }
        status = writer.writeRows(rows.row(y), rows.strideBytes, std::min(Internal::kCancelPollRows, rows.height - y));
    }
    return status.ok() ? writer.finish() : status;
}

} // namespace Qov::Codecs
