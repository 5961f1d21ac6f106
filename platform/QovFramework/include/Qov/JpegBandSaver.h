#pragma once

// Saving a JPEG from top to bottom while its rows are still being rendered, so a render can hand
// over bands of rows and never hold the whole picture. The file is byte for byte the one that
// Image::SaveDeduceFormat writes for the same pixels, options and EXIF, where the image is made by
// CreateImageFromPixelData(pixels, exif, exif.GetICCProfileCopy()): the EXIF (orientation as the
// Exif says, the software tag and the pixel size), the Exif's colour profile (sRGB when it has
// none) and the quality. Like the whole save, the file is written beside the path and renamed over
// it at the end; a replaced picture is synced to the disk first.

#include <Qov/Dictionary.h>
#include <Qov/ImageStatus.h>
#include <Qov/PixelData.h>
#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Qov {

class Exif;
class Progress;

class QOVFRAMEWORK_EXPORT CJpegBandSaver final
{
public:
    CJpegBandSaver();
    // A saver that did not finish leaves the path as it was.
    ~CJpegBandSaver();
    CJpegBandSaver(const CJpegBandSaver&) = delete;
    CJpegBandSaver& operator=(const CJpegBandSaver&) = delete;

    // True for a path that a save would write as a JPEG (by its extension).
    static bool IsJpegPath(const std::string& utf8Path);

    // 8-bit samples, layout kSampleLayoutRGB or kSampleLayoutGray; `options` as for
    // Image::SaveDeduceFormat; `exif` may be null (no EXIF, sRGB). `progress` may cancel the rows
    // written later.
    bool Open(const std::string& utf8Path, int width, int height, SampleLayoutKind layout, const Dictionary& options,
              const Exif* exif, ImageStatus& status, Progress* progress = nullptr);
    // Rows written so far.
    int NextRow() const;
    // Appends `count` rows of width x channels bytes, `strideBytes` apart.
    bool WriteRows(const uint8_t* rows, size_t strideBytes, int count, ImageStatus& status);
    // After the last row: completes the file and renames it over the path.
    bool Finish(ImageStatus& status);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

} // namespace Qov
