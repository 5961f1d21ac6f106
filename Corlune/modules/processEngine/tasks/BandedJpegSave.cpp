#include "BandedJpegSave.h"

#include "SaveFileOptions.h"

#include <Qov/Exif.h>
#include <Qov/JpegBandSaver.h>
#include <Qov/Progress.h>
#include <Qov/RenderStrips.h>
#include <Qov/Target.h>

#include <algorithm>
#include <future>
#include <memory>

namespace {

// Rows per band: large enough that the render's padding rows cost little, small enough that two
// bands stay in the caches' reach (a 6000-pixel row is 18 KB).
constexpr int kBandRows = 128;

} // namespace

bool canSaveJpegInBands(const QString& path, bool eightBit)
{
    return eightBit && Qov::CJpegBandSaver::IsJpegPath(path.toUtf8().toStdString());
}

bool saveTargetAsJpegInBands(Qov::Target& target, const QString& path, int jpegQuality,
                             const std::shared_ptr<const Qov::Metadata::Metadata>& metadata, Qov::Progress* progress,
                             const std::function<bool()>& cancelled, Qov::ImageStatus& status)
{
    status.Reset();
    const std::shared_ptr<Qov::Exif> exif = uprightExifForSave(metadata);
    if (!metadata) {
        status.Set(Qov::kImageStatusInvalidArgument, "the image has no metadata");
        return false;
    }
    // Top down: a picture not converted for a render yet is converted band by band as the bands
    // reach its rows, so the save holds no float copy of the whole picture.
    Qov::CTopDownStripRenderer strips(target, 0);
    const int width = strips.outputSize().Width();
    const int height = strips.outputSize().Height();
    Qov::CJpegBandSaver saver;
    if (!saver.Open(path.toUtf8().toStdString(), width, height, Qov::kSampleLayoutRGB,
                    saveOptionsDictionary(jpegQuality, false, true), exif.get(), status, progress))
        return false;

    // Two bands: one rendered while the other is encoded. Every byte of a band is rendered before
    // it is read, so the memory is not cleared first.
    const size_t stride = size_t(width) * 3;
    const std::unique_ptr<uint8_t[]> bands[2] = {std::make_unique_for_overwrite<uint8_t[]>(stride * kBandRows),
                                                 std::make_unique_for_overwrite<uint8_t[]>(stride * kBandRows)};
    std::future<bool> encoding;
    Qov::ImageStatus encoded;
    const auto encodedBefore = [&encoding] { return !encoding.valid() || encoding.get(); };
    for (int y = 0, band = 0; y < height; y += kBandRows, ++band) {
        const int rows = std::min(kBandRows, height - y);
        uint8_t* pixels = bands[band % 2].get();
        Qov::COutputBuffer output{1, Qov::kSampleLayoutRGB, width, rows, stride, pixels};
        const bool rendered = !cancelled() && strips.renderNext(rows, output, progress);
        if (!rendered) {
            encodedBefore();
            const bool stopped = cancelled() || (progress && progress->TestCancel());
            status.Set(stopped ? Qov::kImageStatusCancelled : Qov::kImageStatusWriteFailed,
                       stopped ? "saving was cancelled" : "the render of a band failed");
            return false;
        }
        if (!encodedBefore()) {
            status = encoded;
            return false;
        }
        encoding = std::async(std::launch::async, [&saver, &encoded, pixels, stride, rows] {
            return saver.WriteRows(pixels, stride, rows, encoded);
        });
        // The bands rendered so far: rendering is the save's work.
        if (progress)
            progress->SetProgress(double(y + rows) / height);
    }
    if (!encodedBefore()) {
        status = encoded;
        return false;
    }
    return saver.Finish(status);
}
