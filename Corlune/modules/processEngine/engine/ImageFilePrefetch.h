#pragma once

// Reading an image file in full with its sidecar, and reading one ahead on a
// worker thread: the program starts the photo it was given while its window
// is still being built, and the opening takes the read when it comes to it.

#include <Qov/SourceIdentity.h>

#include <QString>

#include <future>
#include <optional>

namespace Qov {
class Image;
class Progress;
} // namespace Qov

// A read file: the image (the caller's reference) and its format, or no image
// and the user's message; and the record of the file the read took, for the
// saves that read it again.
struct SImageFileRead
{
    Qov::Image* image = nullptr;
    int fileFormat = -1;
    QString error;
    std::optional<Qov::CSourceIdentity> source;
};

// Any thread: the whole image, checked as the file's description would be (an
// image the engine takes, at least 32 pixels a side); the file is read once,
// its description asked for only after a failed read, its refusal winning.
// progress (may be null) is asked only on the calling thread. forSaving: the
// image is only to be saved, so a JPEG keeps its bytes and is decoded band by
// band by the save (CeUtils::LoadFullForSaving).
SImageFileRead readImageFile(const QString& path, Qov::Progress* progress, bool forSaving = false);

class CImageFilePrefetch final
{
public:
    CImageFilePrefetch() = default;
    CImageFilePrefetch(const CImageFilePrefetch&) = delete;
    CImageFilePrefetch& operator=(const CImageFilePrefetch&) = delete;
    // Waits for a running read and lets its image go.
    ~CImageFilePrefetch();

    // Starts reading path (for saving only: see readImageFile); a read started
    // before and not taken is dropped.
    void start(const QString& path, bool forSaving = false);
    // Keeps a read made elsewhere (its image now owned here) for path, as
    // if a read of path had been started and had finished.
    void keep(const QString& path, const SImageFileRead& read);
    bool holds(const QString& path) const;
    // The read of path, running or done; an invalid future when no read of
    // path was started (a read of another file is dropped then).
    std::future<SImageFileRead> take(const QString& path);

private:
    void drop();

    QString m_path;
    std::future<SImageFileRead> m_read;
};
