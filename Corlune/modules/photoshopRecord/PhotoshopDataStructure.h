#pragma once

// The record the photo host's filter connector and the main program exchange
// through two files: the record file (typed values by key, little-endian)
// and the pixel file beside it ("<record>-image", raw interleaved RGB of 8
// or 16 bits a sample). Plain C++ without Qt, so that the connector builds
// this folder too.
//
// Reading trusts nothing: every count and length is checked against the
// bytes left in the file and against caps, in 64-bit arithmetic. A record
// that was not read whole is never written back (it would lose what could
// not be read); writing replaces both files atomically.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QOV_ztnv7 {

class PhotoshopDataStructure
{
public:
    struct DataVariant
    {
        enum Type : int32_t
        {
            TypeInt32 = 1,
            TypeWord32 = 2,
            TypeWord64 = 3,
            TypeInt64 = 4,
            TypeByteArray = 5,
            TypeByte = 6,
            TypeString = 7,
        };
        Type type = TypeInt32;
        int64_t number = 0; // the numeric kinds
        std::string bytes;  // text and byte arrays
    };

    // Caps of what a record may hold.
    static constexpr uint64_t kMaxEntries = 4096;
    static constexpr uint64_t kMaxKeyBytes = 1024;
    static constexpr uint64_t kMaxValueBytes = 64ull * 1024 * 1024;
    static constexpr uint64_t kMaxPixelBytes = 2ull * 1024 * 1024 * 1024;

    // Exact size of the pixel file for the dimensions; 0 for a negative
    // dimension or a depth other than 8 and 16.
    static uint64_t pixelFileBytes(int32_t width, int32_t height, int32_t depth);
    static std::string pixelFilePath(const std::string& recordPath) { return recordPath + "-image"; }

    virtual ~PhotoshopDataStructure() = default;

    // Reads the record (and, when expectImage, the pixel file). False when
    // the record cannot be opened or is not whole: the entries before the
    // fault are kept, but the record is then not written back.
    bool loadData(const std::string& recordPath, bool expectImage);
    // Writes the pixel file (when there are pixels) and the record, each
    // through a temporary file renamed over it. Refused for a record that
    // was read in part.
    bool saveData(const std::string& recordPath);
    // As saveData, with the pixels taken straight from the caller's buffer
    // (no copy): sets width, height and depth and writes size bytes. False
    // when the size does not match the dimensions.
    bool saveDataWithPixels(const std::string& recordPath, const uint8_t* pixels, int32_t width, int32_t height,
                            int32_t depth);

    bool readWhole() const { return m_readWhole; }
    // Why the last load read no record or no pixels (empty when it did): a
    // file that is missing, no regular file, of the wrong size or not read
    // in time. Files of the exchange folder are read only when they are
    // regular files, never waited on.
    const std::string& loadProblem() const { return m_loadProblem; }
    bool hasImage() const { return !m_pixels.empty(); }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // Pixels of width x height x 3 samples of depth bits; false (nothing
    // kept) when the size does not match.
    bool setImage(int32_t width, int32_t height, int32_t depth, std::vector<uint8_t> pixels);
    void clearImage();
    // Hands the pixels read over to the caller (no copy); none stay here.
    std::vector<uint8_t> takePixels() { return std::move(m_pixels); }
    // No values, no pixels, and writable again.
    void clear();

    void setInt32(const std::string& key, int32_t value);
    void setInt64(const std::string& key, int64_t value);
    void setString(const std::string& key, const std::string& value);
    void setByteArray(const std::string& key, const std::string& value);
    bool contains(const std::string& key) const { return m_values.count(key) != 0; }
    int32_t int32(const std::string& key, int32_t defaultValue) const;
    // Tags 4 (and 3) as read.
    int64_t int64(const std::string& key, int64_t defaultValue) const;
    std::string bytes(const std::string& key) const;
    const std::map<std::string, DataVariant>& values() const { return m_values; }

    int32_t width() const { return int32("width", 0); }
    int32_t height() const { return int32("height", 0); }
    int32_t depth() const { return int32("depth", 0); }
    int32_t exitCode() const { return int32("exitCode", -1); }
    void setExitCode(int32_t code) { setInt32("exitCode", code); }
    bool showUI() const { return int32("showUI", 0) == 0; }
    std::string hostAppName() const { return bytes("HostAppName"); }
    std::string hostAppVersion() const { return bytes("HostAppVersion"); }
    std::string originalImageFilePath() const { return bytes("originalImageFilePath"); }
    std::string iccProfile() const { return bytes("IccProfile"); }
    std::string exif() const { return bytes("exif"); }
    std::string pluginData() const { return bytes("pPluginData"); }
    int64_t serverPID() const { return int64("serverPID", 0); }

    // The host named by "serverPID" runs: the process exists and started
    // before this one (a pid reused by a later process does not count).
    bool isServerProcessRunning() const;

protected:
    // Reads the pixel file of the values read, when it has their exact size.
    void loadPixels(const std::string& recordPath);

private:
    bool writeRecord(const std::string& recordPath, const uint8_t* pixels, uint64_t pixelBytes);

    std::map<std::string, DataVariant> m_values;
    std::vector<uint8_t> m_pixels;
    bool m_readWhole = true;
    std::string m_loadProblem;
};

} // namespace QOV_ztnv7
