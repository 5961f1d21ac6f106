/*
 * Turns a map of typed values into one little-endian record file and back, with the picture in a
 * second file beside it. loadData takes the whole record into memory, parses it through CReader
 * and fills m_values; loadPixels then derives the exact picture size from "width", "height" and
 * "depth" and reads it into m_pixels. Both ways of saving end in writeRecord, which puts the
 * pixels out before the record. m_readWhole joins the two directions: it is false from the start
 * of a parse until the last byte fits, and writeRecord refuses while it is false.
 */
#include "PhotoshopDataStructure.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace QOV_ztnv7 {

namespace {

// The entry count and the lengths are stored as tag 4 and then 8 bytes; loadData and length refuse
// any other tag there.
constexpr int32_t kCountTag = PhotoshopDataStructure::DataVariant::TypeInt64;
// Room for two values of the largest size and 1 MiB for the rest: 2 * 64 MiB + 1 MiB = 129 MiB.
constexpr uint64_t kMaxRecordFileBytes = 2 * PhotoshopDataStructure::kMaxValueBytes + 1024 * 1024;

// Reads little-endian fields from a buffer, never past its end.
class CReader
{
public:
    explicit CReader(const std::string& data)
        : m_data(data)
    {
    }
    // Cannot wrap below zero, because m_at moves only by sizes already checked against the bytes
    // left.
    uint64_t left() const { return m_data.size() - m_at; }
    bool take(void* out, uint64_t size)
    {
        // Comparing with left() avoids the sum m_at + size, which a huge size could wrap round. A
        // refused read leaves m_at where it was.
        if (size > left())
            return false;
        unsigned char* bytes = static_cast<unsigned char*>(out);
        for (uint64_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(m_data[m_at + i]);
        m_at += size;
        return true;
    }
    template <class T>
    bool number(T& value)
    {
        unsigned char bytes[sizeof(T)];
        if (!take(bytes, sizeof(T)))
            return false;
        // Lowest byte first, whatever the byte order of the machine: 2C 01 00 00 gives 0x2C +
        // (0x01 << 8) = 300.
        uint64_t raw = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            raw |= uint64_t(bytes[i]) << (8 * i);
        value = static_cast<T>(raw);
        return true;
    }
    // A number stored as T, widened into the value's 64-bit field.
    template <class T>
    bool numberAs(int64_t& value)
    {
        T number = 0;
        if (!this->number(number))
            return false;
        // T decides the sign: the bytes FF FF FF FF become -1 as int32_t but 4294967295 as
        // uint32_t.
        value = number;
        return true;
    }
    // A length (tag 4 and int64) bounded by the bytes left and the cap.
    bool length(uint64_t cap, uint64_t& value)
    {
        int32_t tag = 0;
        int64_t length = 0;
        // A negative length is refused here, before the cast below would turn it into a huge
        // unsigned one.
        if (!number(tag) || tag != kCountTag || !number(length) || length < 0)
            return false;
        value = static_cast<uint64_t>(length);
        return value <= cap && value <= left();
    }
    bool text(uint64_t cap, std::string& out)
    {
        uint64_t size = 0;
        if (!length(cap, size))
            return false;
        // length has held size against both the cap and the bytes left, so the slice lies inside
        // the data and a false length never causes a large allocation.
        out.assign(m_data, m_at, size);
        m_at += size;
        return true;
    }

private:
    // Only a reference: the string must outlive the reader and stay unchanged.
    const std::string& m_data;
    uint64_t m_at = 0;
};

template <class T>
void putNumber(std::string& out, T value)
{
    // A negative value is sign-extended, and its low bytes are still right: int32_t -2 goes out as
    // FE FF FF FF.
    const uint64_t raw = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((raw >> (8 * i)) & 0xff));
}

void putText(std::string& out, const std::string& text)
{
    // The form CReader::text reads: "ab" takes 14 bytes, 4 of tag, 8 of length and 2 of text.
    putNumber<int32_t>(out, kCountTag);
    putNumber<int64_t>(out, static_cast<int64_t>(text.size()));
    out += text;
}

// Reads a regular file of at most `cap` bytes (exactly `exact` when not 0) into `out` (resized to
// it) within a time limit; anything else is refused with the reason in `problem`, without waiting
// on it: the exchange folder is the host's to fill, and a pipe there would hold the start for
// ever.
template <typename TBuffer>
bool readRegularFile(const std::string& path, uint64_t cap, uint64_t exact, TBuffer& out, std::string& problem)
{
    constexpr auto kTimeLimit = std::chrono::seconds(60);
    constexpr size_t kChunk = size_t(8) << 20;
    // O_NONBLOCK keeps the open itself from waiting for a writer when the path is a pipe; the pipe
    // is then refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on each of the returns that follow.
    struct CClose
    {
        int fd;
        ~CClose() { ::close(fd); }
    } closer{fd};
    struct stat info
    {
    };
    // Asked of the open descriptor, not of the path, so the file checked is the one read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = path + " is not a regular file";
        return false;
    }
    const uint64_t size = uint64_t(info.st_size);
    // Checked before the resize, so an oversized file costs no memory.
    if (size > cap || (exact != 0 && size != exact)) {
        problem = path + " holds " + std::to_string(size) + " bytes, "
                  + (exact != 0 ? std::to_string(exact) + " were expected" : "more than a record may");
        return false;
    }
    out.resize(size_t(size));
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    size_t done = 0;
    while (done < size) {
        // The clock is looked at between reads of at most 8 MiB; a single read that blocks is not
        // cut short.
        if (std::chrono::steady_clock::now() > deadline) {
            problem = path + " was not read within " + std::to_string(kTimeLimit.count()) + " seconds";
            return false;
        }
        // The cast lets one loop fill both a std::string and a vector of bytes. A read may return
        // less than asked, so done moves by what arrived.
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + done, std::min<size_t>(kChunk, size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: it shrank after fstat. The buffer keeps its full size then,
        // so callers must drop it on false.
        if (n <= 0) {
            problem = path + " ended before its " + std::to_string(size) + " bytes";
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Through a temporary file beside the target, renamed over it when whole, so
// the reader never sees half a file.
bool writeFileAtomically(const std::string& path, const void* data, uint64_t size)
{
    // In the target's own folder, because rename replaces a file atomically only within one file
    // system. mkstemp fills in the six X's, and pattern then holds the real name.
    std::string pattern = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    uint64_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<uint64_t>(n);
    }
    // No fsync: the files live only as long as one exchange between two
    // running processes, which see the written pages at once; flushing a
    // whole picture to the disk would only make the user wait.
    const bool complete = written == size;
    // The order matters: close runs first and so in every case, and the rename is reached only
    // when the close succeeded and all bytes were written. On failure the target keeps its old
    // content and the temporary file goes.
    if (::close(fd) != 0 || !complete || ::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

// Clock ticks since boot at which the process started; 0 when unknown.
unsigned long long processStartTicks(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The name stands in parentheses and may itself hold spaces or ')', so the fields are counted
    // from the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skips the ')' and the space after it, so the stream begins at field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

} // namespace

// Three samples a pixel, depth / 8 bytes each: 100 x 50 at 16 bits is 100 * 50 * 16 * 3 / 8 =
// 30000 bytes. Callers take 0 as "no valid picture".
uint64_t PhotoshopDataStructure::pixelFileBytes(int32_t width, int32_t height, int32_t depth)
{
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16))
        return 0;
    return uint64_t(width) * uint64_t(height) * uint64_t(depth) * 3 / 8;
}

// The values in memory are replaced only once the file has been read. The result speaks for the
// record alone: a picture that fails to load still gives true, with the reason in m_loadProblem
// and no pixels.
bool PhotoshopDataStructure::loadData(const std::string& recordPath, bool expectImage)
{
    std::string data;
    m_loadProblem.clear();
    if (!readRegularFile(recordPath, kMaxRecordFileBytes, 0, data, m_loadProblem))
        return false;
    m_values.clear();
    m_pixels.clear();
    // Stays false on each early return below, which is what blocks writing back a partly read
    // record.
    m_readWhole = false;
    CReader reader(data);
    int32_t tag = 0;
    int64_t count = 0;
    if (!reader.number(tag) || tag != kCountTag)
        return false;
    // Each entry takes at least 20 bytes of key header and 5 of value.
    if (!reader.number(count) || count < 0 || uint64_t(count) > kMaxEntries || uint64_t(count) > reader.left() / 25)
        return false;
    for (int64_t i = 0; i < count; ++i) {
        int32_t keyTag = 0;
        std::string key;
        if (!reader.number(keyTag) || keyTag != DataVariant::TypeString || !reader.text(kMaxKeyBytes, key)
            || key.empty())
            return false;
        DataVariant value;
        int32_t type = 0;
        if (!reader.number(type))
            return false;
        // Set before the type is known to be valid; an unknown one ends the load in the switch,
        // before the value is stored.
        value.type = static_cast<DataVariant::Type>(type);
        bool ok = false;
        switch (type) {
        case DataVariant::TypeInt32:
            ok = reader.numberAs<int32_t>(value.number);
            break;
        case DataVariant::TypeWord32:
            ok = reader.numberAs<uint32_t>(value.number);
            break;
        // Both 8-byte kinds share the signed field, so a TypeWord64 above the int64_t range shows
        // as negative; its bits are unchanged when written.
        case DataVariant::TypeWord64:
        case DataVariant::TypeInt64:
            ok = reader.number(value.number);
            break;
        case DataVariant::TypeByte:
            ok = reader.numberAs<uint8_t>(value.number);
            break;
        case DataVariant::TypeByteArray:
        case DataVariant::TypeString:
            ok = reader.text(kMaxValueBytes, value.bytes);
            break;
        default:
            ok = false; // the next entry cannot be found
        }
        if (!ok)
            return false;
        // A key that comes twice keeps its last value, and a later save writes it once.
        m_values[key] = value;
    }
    // Bytes after the last entry mean that the count and the content disagree, so the record does
    // not count as whole.
    if (reader.left() != 0)
        return false;
    m_readWhole = true;
    if (expectImage)
        loadPixels(recordPath);
    return true;
}

// Needs the record's values in m_values first, since the expected file size comes from them. On
// any failure m_pixels is left empty, so hasImage() is false.
void PhotoshopDataStructure::loadPixels(const std::string& recordPath)
{
    m_pixels.clear();
    const uint64_t size = pixelFileBytes(width(), height(), depth());
    if (size == 0 || size > kMaxPixelBytes) {
        m_loadProblem = "the record names no picture of a size that can be read";
        return;
    }
    // Read straight into the pixel buffer: one buffer of the picture, never two.
    if (!readRegularFile(pixelFilePath(recordPath), kMaxPixelBytes, size, m_pixels, m_loadProblem))
        m_pixels.clear();
}

bool PhotoshopDataStructure::saveData(const std::string& recordPath)
{
    return writeRecord(recordPath, m_pixels.data(), m_pixels.size());
}

// The caller's buffer must hold the size worked out from the dimensions; only null is checked
// here. The pixels kept in the object are dropped, and the new dimensions stay in the values even
// when the write fails.
bool PhotoshopDataStructure::saveDataWithPixels(const std::string& recordPath, const uint8_t* pixels, int32_t width,
                                                int32_t height, int32_t depth)
{
    const uint64_t size = pixelFileBytes(width, height, depth);
    if (size == 0 || size > kMaxPixelBytes || pixels == nullptr)
        return false;
    m_pixels.clear();
    setInt32("width", width);
    setInt32("height", height);
    setInt32("depth", depth);
    return writeRecord(recordPath, pixels, size);
}

// Pixels go first, so a reader that sees the new record finds its picture in place; if they fail,
// the old record stays. The two renames are separate steps, not one atomic change. With pixelBytes
// 0 a pixel file already on disk is left alone.
bool PhotoshopDataStructure::writeRecord(const std::string& recordPath, const uint8_t* pixels, uint64_t pixelBytes)
{
    if (!m_readWhole)
        return false;
    if (pixelBytes != 0 && !writeFileAtomically(pixelFilePath(recordPath), pixels, pixelBytes))
        return false;
    std::string out;
    putNumber<int32_t>(out, kCountTag);
    putNumber<int64_t>(out, static_cast<int64_t>(m_values.size()));
    // The map is ordered, so entries go out sorted by key, not in the order they were read or set.
    for (const auto& [key, value] : m_values) {
        putNumber<int32_t>(out, DataVariant::TypeString);
        putText(out, key);
        putNumber<int32_t>(out, value.type);
        switch (value.type) {
        case DataVariant::TypeInt32:
        case DataVariant::TypeWord32:
            // TypeWord32 shares this branch because only the low 32 bits count: 4294967295 becomes
            // FF FF FF FF and is read back as the same number.
            putNumber<int32_t>(out, static_cast<int32_t>(value.number));
            break;
        case DataVariant::TypeWord64:
        case DataVariant::TypeInt64:
            putNumber<int64_t>(out, value.number);
            break;
        case DataVariant::TypeByte:
            putNumber<uint8_t>(out, static_cast<uint8_t>(value.number));
            break;
        case DataVariant::TypeByteArray:
        case DataVariant::TypeString:
            putText(out, value.bytes);
            break;
        }
    }
    return writeFileAtomically(recordPath, out.data(), out.size());
}

// Refused before anything changes, so a wrong size keeps the earlier picture and its dimensions.
bool PhotoshopDataStructure::setImage(int32_t width, int32_t height, int32_t depth, std::vector<uint8_t> pixels)
{
    const uint64_t size = pixelFileBytes(width, height, depth);
    if (size == 0 || size > kMaxPixelBytes || pixels.size() != size)
        return false;
    m_pixels = std::move(pixels);
    setInt32("width", width);
    setInt32("height", height);
    setInt32("depth", depth);
    return true;
}

// Changes the object only. The zero dimensions make pixelFileBytes return 0, so a later loadPixels
// reads nothing.
void PhotoshopDataStructure::clearImage()
{
    m_pixels.clear();
    setInt32("width", 0);
    setInt32("height", 0);
    setInt32("depth", 0);
}

void PhotoshopDataStructure::clear()
{
    m_values.clear();
    m_pixels.clear();
    // An empty record has lost nothing, so it may be written again after a failed load.
    m_readWhole = true;
}

// Replaces the whole entry, type included, so a key that held text before becomes a number. The
// other setters do the same.
void PhotoshopDataStructure::setInt32(const std::string& key, int32_t value)
{
    m_values[key] = DataVariant{DataVariant::TypeInt32, value, {}};
}

void PhotoshopDataStructure::setInt64(const std::string& key, int64_t value)
{
    m_values[key] = DataVariant{DataVariant::TypeInt64, value, {}};
}

void PhotoshopDataStructure::setString(const std::string& key, const std::string& value)
{
    m_values[key] = DataVariant{DataVariant::TypeString, 0, value};
}

void PhotoshopDataStructure::setByteArray(const std::string& key, const std::string& value)
{
    m_values[key] = DataVariant{DataVariant::TypeByteArray, 0, value};
}

// The type must match exactly: a key stored as TypeWord32 or TypeInt64 gives the default, not a
// converted number.
int32_t PhotoshopDataStructure::int32(const std::string& key, int32_t defaultValue) const
{
    const auto found = m_values.find(key);
    return found != m_values.end() && found->second.type == DataVariant::TypeInt32
               ? static_cast<int32_t>(found->second.number)
               : defaultValue;
}

int64_t PhotoshopDataStructure::int64(const std::string& key, int64_t defaultValue) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return defaultValue;
    const DataVariant::Type type = found->second.type;
    return type == DataVariant::TypeInt64 || type == DataVariant::TypeWord64 ? found->second.number : defaultValue;
}

// A missing key, a number and an empty text all give an empty string; contains() tells a missing
// key from the rest.
std::string PhotoshopDataStructure::bytes(const std::string& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::string();
    const DataVariant::Type type = found->second.type;
    return type == DataVariant::TypeString || type == DataVariant::TypeByteArray ? found->second.bytes : std::string();
}

// The pid must exist and must not be this process; the start times then sort out a reused pid. A
// host started at tick 4000 passes for a process started at 5000, while one started at 6000 does
// not.
bool PhotoshopDataStructure::isServerProcessRunning() const
{
    const long long pid = int64("serverPID", 0);
    if (pid <= 0 || pid == ::getpid())
        return false;
    // Signal 0 is not delivered, it only asks whether the process exists. EPERM means that it does
    // but belongs to another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const unsigned long long host = processStartTicks(pid);
    const unsigned long long self = processStartTicks(::getpid());
    // An unknown start time counts as not running; equal ticks pass, as both may start within one
    // tick.
    return host != 0 && self != 0 && host <= self;
}

} // namespace QOV_ztnv7
