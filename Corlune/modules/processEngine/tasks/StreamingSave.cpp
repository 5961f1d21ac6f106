/*
 * Writes a render target to an image file while it is being rendered. The render is built first
 * because the saver needs its output size to open the file. Each batch of rows then goes from the
 * render's callback straight into the saver, which is finished only after the whole render
 * succeeded. One eight-bit decision sets the sample type for the saver, its options and the
 * render, so the rows arrive in the format the file was opened for.
 */
#include "StreamingSave.h"

#include "SaveFileOptions.h"

#include <Qov/Exif.h>
#include <Qov/ImageBandSaver.h>
#include <Qov/Progress.h>
#include <Qov/StreamingRender.h>
#include <Qov/Target.h>

bool canSaveInBands(const QString& path)
{
    return Qov::CImageBandSaver::IsSaveablePath(path.toUtf8().toStdString());
}

bool saveTargetInBands(Qov::Target& target, const QString& path, int jpegQuality, bool tiffCompression, bool eightBit,
                       const std::shared_ptr<const Qov::Metadata::Metadata>& metadata, Qov::Progress* progress,
                       const std::function<bool()>& cancelled, Qov::ImageStatus& status)
{
    status.Reset();
    if (!metadata) {
        status.Set(Qov::kImageStatusInvalidArgument, "the image has no metadata");
        return false;
    }
    const std::shared_ptr<Qov::Exif> exif = uprightExifForSave(metadata);
    const std::string utf8Path = path.toUtf8().toStdString();
    // A JPEG has 8-bit samples whatever was asked.
    const bool eight = eightBit || Qov::CImageBandSaver::IsJpegPath(utf8Path);
    Qov::CStreamingRender render(target, 0);
    const int width = render.outputSize().Width();
    const int height = render.outputSize().Height();
    Qov::CImageBandSaver saver;
    if (!saver.Open(utf8Path, width, height, Qov::kSampleLayoutRGB, eight ? Qov::kSampleTypeUInt8 : Qov::kSampleTypeUInt16,
                    saveOptionsDictionary(jpegQuality, tiffCompression, eight), exif.get(), status, progress))
        return false;
    // Write errors are kept apart from the render's own, because run() returns false for a
    // cancelled save, a failed write and a failed render alike.
    Qov::ImageStatus written;
    bool writeFailed = false;
    const bool rendered = render.run(eight ? Qov::kSampleTypeUInt8 : Qov::kSampleTypeUInt16, Qov::kSampleLayoutRGB,
                                     [&](const uint8_t* rows, size_t stride, int count) {
                                         if (cancelled())
                                             return false;
                                         // The flag tells the code after run() that the stop came
                                         // from the saver; a cancelled band leaves it false.
                                         writeFailed = !saver.WriteRows(rows, stride, count, written);
                                         return !writeFailed;
                                     },
                                     progress);
    if (!rendered) {
        // Checked first, so that a write error is reported even when the user cancels at the same
        // moment.
        if (writeFailed) {
            status = written;
            return false;
        }
        // The render's own reason (a picture found corrupt half-way, memory run out) is what the
        // user is told.
        const bool stopped = cancelled() || (progress && progress->TestCancel());
        const std::string why = render.error().empty() ? std::string("the render failed") : render.error();
        status.Set(stopped ? Qov::kImageStatusCancelled : Qov::kImageStatusWriteFailed,
                   stopped ? "saving was cancelled" : why);
        return false;
    }
    // Reached only when run() returned true.
    return saver.Finish(status);
}
