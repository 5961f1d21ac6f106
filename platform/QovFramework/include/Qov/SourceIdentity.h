#pragma once

// A save's own record of its source, taken when the photo is read and checked before the photo is
// read again (the background saver reads it again in its own process): a save renders the picture
// the user opened, so a file read again must still be the one that was read. The record names the
// file (device and inode), its size, its modification and change times, and the XMP sidecar the
// read took the photo's description from (or that there was none). A file written, replaced (a
// rename over it, a copy onto it), removed or touched since, or a sidecar that appeared, changed or
// went, no longer matches.
//
// Content is not compared: a file whose times changed while its bytes stayed (a touch) counts as
// changed. A cheap comparison of content would need a digest of the whole file taken at the read
// and again at every check, a second read of a photo that may be hundreds of megabytes on the
// thread that asks; a false "changed" costs a question whose answer loses nothing, a missed change
// would cost the user a photo.

#include <Qov/QovFrameworkExport.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Qov {

// One regular file as the system describes it.
struct CFileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

QOVFRAMEWORK_EXPORT bool operator==(const CFileIdentity& a, const CFileIdentity& b);

struct CSourceIdentity
{
    CFileIdentity file;
    // The sidecar a read of the file takes (Codecs' xmpSidecarPath); empty when there was none.
    std::string sidecarPath;
    CFileIdentity sidecar;
};

QOVFRAMEWORK_EXPORT bool operator==(const CSourceIdentity& a, const CSourceIdentity& b);

enum class ESourceChange
{
    None,           // the same file and sidecar
    FileChanged,    // another file is at the path, or the file was written or touched
    FileGone,       // no regular file is at the path (or it cannot be described)
    SidecarChanged, // the file is the same; its sidecar appeared, changed or went
};

// The record of the file at utf8Path and of its sidecar now; nothing when no regular file is there.
// Taken before a read, it records what the read took: any change during the read shows later.
QOVFRAMEWORK_EXPORT std::optional<CSourceIdentity> sourceIdentityOf(const std::string& utf8Path);
// What changed at utf8Path since `opened` was taken there.
QOVFRAMEWORK_EXPORT ESourceChange checkUnchanged(const std::string& utf8Path, const CSourceIdentity& opened);
// True for a change that makes the file at the path another one than the one read (the sidecar
// alone changes only what a new read would take from it).
inline bool isOtherFile(ESourceChange change)
{
    return change == ESourceChange::FileChanged || change == ESourceChange::FileGone;
}

// The record as one line of text, for a record that travels to another process, and back;
// nothing for text that is not such a line.
QOVFRAMEWORK_EXPORT std::string sourceIdentityText(const CSourceIdentity& identity);
QOVFRAMEWORK_EXPORT std::optional<CSourceIdentity> sourceIdentityFromText(std::string_view text);

} // namespace Qov
