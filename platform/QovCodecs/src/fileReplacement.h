#pragma once

// The one way a save puts a file in place, and the only place that decides how: the destination
// is the file a symbolic link at the path names (the link stays), the encoder writes a temporary
// file beside that file (its metadata is rewritten into the same file), and commit() gives it the
// group and mode of the file it replaces, syncs it to the disk, closes it, renames it over the
// destination and syncs the folder, checking each step, for a new file as for a replaced one.
// Until the rename the destination keeps its old content; after a power loss it holds the old file
// or the whole new one, never a part or an empty file. Every write, sync, close and rename goes
// through fileCalls() (QovCodecs/fileCalls.h).

#include <QovCodecs/codecTypes.h>

#include <cstdint>
#include <string>

namespace Qov::Codecs::Internal {

class CFileReplacement final
{
public:
    CFileReplacement() = default;
    // An uncommitted temporary file is removed.
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Creates the temporary file beside the file `path` names, its name ending in `suffix`.
    CStatus create(const std::string& path, const std::string& suffix);

    const std::string& path() const { return m_path; }
    // The file the rename replaces: `path`, or what its links name.
    const std::string& destination() const { return m_destination; }
    const std::string& tempPath() const { return m_temp; }
    // The temporary file's descriptor (-1 when none is open), for seeks and sizes.
    int descriptor() const { return m_fd; }

    // Writes all of `data` at the file position. A failure is kept and fails commit().
    bool write(const void* data, size_t size);
    // Moves the file position to the start, for content written anew.
    bool rewind();
    // Cuts the file at its position (content written anew may be shorter).
    bool truncateHere();
    // Notes a failure the encoder found; the first one kept is the one reported.
    void fail(const std::string& message);
    // Success, or the first failure.
    const CStatus& status() const { return m_status; }

    // Puts the file in place (see above). On a failure before the rename the temporary file goes
    // and the destination is untouched; a failed sync of the folder after it is reported too.
    CStatus commit();
    // Closes and removes the temporary file, unless it was renamed into place.
    void discard();

private:
    bool failWithErrno(const std::string& what);
    // The group and mode of the file replaced, or a new file's usual mode; what cannot be kept is
    // logged (the picture matters more than its permissions).
    void takeOwnership();
    void syncFolder();

    std::string m_path;
    std::string m_destination;
    std::string m_temp;
    int m_fd = -1;
    bool m_committed = false;
    CStatus m_status;
};

} // namespace Qov::Codecs::Internal
