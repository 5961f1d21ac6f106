#pragma once

// Saving a JPEG or TIFF from top to bottom while its rows are still being rendered, so a render
// can hand over bands of rows and never hold the whole picture. The file is byte for byte the one
// that Image::SaveDeduceFormat writes for the same pixels, options and EXIF, where the image is
// made by CreateImageFromPixelData(pixels, exif, exif.GetICCProfileCopy()): the EXIF (orientation
// as the Exif says, the software tag and the pixel size), the Exif's colour profile (sRGB when it
// has none), the JPEG quality or the TIFF's compression and sample size. Like the whole save, the
// file is written beside the path and renamed over it at the end; a replaced JPEG is synced to the
// disk first.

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

class QOVFRAMEWORK_EXPORT CImageBandSaver final
{
public:
    CImageBandSaver();
    // A saver that did not finish leaves the path as it was.
    ~CImageBandSaver();
    CImageBandSaver(const CImageBandSaver&) = delete;
    CImageBandSaver& operator=(const CImageBandSaver&) = delete;

    // True for a path that a save would write as a JPEG or a TIFF (by its extension).
    static bool IsSaveablePath(const std::string& utf8Path);
    // True for a path that a save would write as a JPEG.
    static bool IsJpegPath(const std::string& utf8Path);

    // Rows of layout kSampleLayoutRGB or kSampleLayoutGray; sample type kSampleTypeUInt8, or
    // kSampleTypeUInt16 for a TIFF. `options` as for Image::SaveDeduceFormat; `exif` may be null
    // (no EXIF, sRGB). `progress` may cancel the rows written later.
    bool Open(const std::string& utf8Path, int width, int height, SampleLayoutKind layout, SampleType sampleType,
              const Dictionary& options, const Exif* exif, ImageStatus& status, Progress* progress = nullptr);
    // Rows written so far.
    int NextRow() const;
    // Appends `count` rows of width x channels samples, `strideBytes` apart.
    bool WriteRows(const uint8_t* rows, size_t strideBytes, int count, ImageStatus& status);
    // After the last row: completes the file and renames it over the path.
    bool Finish(ImageStatus& status);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

} // namespace Qov
