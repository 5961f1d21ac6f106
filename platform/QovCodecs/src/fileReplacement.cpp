#include "fileReplacement.h"

#include "codecInternal.h"

#include <QovCodecs/fileCalls.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The process's file mode creation mask, read without changing it (umask() would change it for
// every thread meanwhile).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

// Some file systems (and special files) cannot sync: nothing better can be done there.
bool syncUnsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// The file a save at `path` replaces: `path` itself, or the file its chain of symbolic links names
// (a link to no file yet names where the new file goes), as the system's own open would follow it.
CStatus resolveLinks(const std::string& path, std::string& destination)
{
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            destination = current;
            return CStatus::success();
        }
        std::vector<char> target(size_t(info.st_size > 0 ? info.st_size : 4096) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size())
            return CStatus::failure(EStatusCode::WriteFailed,
                                    "cannot read the link " + current + ": " + std::strerror(length < 0 ? errno : EIO));
        const std::string next(target.data(), size_t(length));
        current = next[0] == '/' ? next : folderOf(current) + "/" + next;
    }
    return CStatus::failure(EStatusCode::WriteFailed, "cannot save " + path + ": " + std::strerror(ELOOP));
}

} // namespace

CFileReplacement::~CFileReplacement()
{
    discard();
}

CStatus CFileReplacement::create(const std::string& path, const std::string& suffix)
{
    discard();
    m_path = path;
    m_destination.clear();
    m_temp.clear();
    m_committed = false;
    m_status = resolveLinks(path, m_destination);
    if (m_status.ok())
        m_status = createTempBeside(m_destination, suffix, m_temp, m_fd);
    if (!m_status.ok())
        m_temp.clear();
    return m_status;
}

bool CFileReplacement::failWithErrno(const std::string& what)
{
    const int error = errno;
    fail(what + ": " + std::strerror(error));
    return false;
}

void CFileReplacement::fail(const std::string& message)
{
    if (m_status.ok())
        m_status = CStatus::failure(EStatusCode::WriteFailed, message);
}

bool CFileReplacement::write(const void* data, size_t size)
{
    if (!m_status.ok())
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = fileCalls().write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWithErrno("writing " + m_temp + " failed");
        if (written == 0) {
            fail("writing " + m_temp + " failed: the disk took no more bytes");
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool CFileReplacement::rewind()
{
    if (!m_status.ok())
        return false;
    return ::lseek(m_fd, 0, SEEK_SET) == 0 || failWithErrno("rewinding " + m_temp + " failed");
}

bool CFileReplacement::truncateHere()
{
    if (!m_status.ok())
        return false;
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        return failWithErrno("reading the position in " + m_temp + " failed");
    return fileCalls().ftruncate(m_fd, position) == 0 || failWithErrno("cutting " + m_temp + " failed");
}

void CFileReplacement::takeOwnership()
{
    // mkstemps made the file private, in the user's group (or the folder's).
    struct stat own;
    if (::fstat(m_fd, &own) != 0)
        return;
    struct stat replaced;
    const bool replacing = ::stat(m_destination.c_str(), &replaced) == 0;
    const mode_t wanted = replacing ? mode_t(replaced.st_mode & 0777) : mode_t(0666 & ~currentUmask());
    // The group first: changing it may clear mode bits. The user may give a file only a group of
    // theirs; a replaced file of another group then takes the user's.
    if (replacing && replaced.st_gid != own.st_gid && fileCalls().fchown(m_fd, uid_t(-1), replaced.st_gid) != 0) {
        const int error = errno;
        logLine(ELogLevel::Warning, m_destination + " is saved in the group " + std::to_string(own.st_gid)
                                        + ", not in its own " + std::to_string(replaced.st_gid) + ": "
                                        + std::strerror(error));
    }
    if ((own.st_mode & 0777) != wanted && fileCalls().fchmod(m_fd, wanted) != 0) {
        // A file system that holds no modes (a memory card's) refuses; the save stands.
        const int error = errno;
        struct stat kept;
        const mode_t now = ::fstat(m_fd, &kept) == 0 ? kept.st_mode : own.st_mode;
        logLine(ELogLevel::Warning, "cannot give " + m_destination + " the mode " + octal(wanted) + ": "
                                        + std::strerror(error) + "; it is saved with the mode " + octal(now));
    }
}

CStatus CFileReplacement::commit()
{
    if (m_fd < 0 && m_status.ok())
        fail("no file is being written for " + m_path);
    if (m_status.ok())
        takeOwnership();
    // Synced before the rename, a new file too: after a power loss neither a replaced picture nor
    // a new one (an export into a new folder, a Save As whose original is then deleted) may be
    // left empty. This is the one place that decides it.
    if (m_status.ok() && fileCalls().fsync(m_fd) != 0 && !syncUnsupported(errno))
        failWithErrno("syncing " + m_temp + " to the disk failed");
    if (m_fd >= 0) {
        // The descriptor is gone whatever close answers; a failure there may be the last write's.
        const int closed = fileCalls().close(m_fd);
        m_fd = -1;
        if (closed != 0 && m_status.ok())
            failWithErrno("closing " + m_temp + " failed");
    }
    // A file of several names (hard links) is replaced under this name only, as a rename does:
    // written in place under all its names, a failure half-way would leave every one of them a
    // part of a picture, and other names are often a copy kept on purpose (a backup made of
    // links). The other names keep the picture they had, and the log says so.
    struct stat replaced;
    const nlink_t otherNames = m_status.ok() && ::stat(m_destination.c_str(), &replaced) == 0
                                       && S_ISREG(replaced.st_mode) && replaced.st_nlink > 1
                                   ? replaced.st_nlink - 1
                                   : 0;
    if (m_status.ok() && fileCalls().rename(m_temp.c_str(), m_destination.c_str()) != 0)
        failWithErrno("cannot replace " + m_destination);
    if (!m_status.ok()) {
        const CStatus failed = m_status;
        discard();
        return failed;
    }
    m_committed = true;
    recordSaveEnd(m_temp);
    if (otherNames > 0)
        logLine(ELogLevel::Warning, m_destination + " had " + std::to_string(otherNames)
                                        + " other name(s) (hard links); they keep the picture it held before");
    syncFolder();
    return m_status;
}

void CFileReplacement::syncFolder()
{
    // The new name reaches the disk with the folder. A folder the user may write in but not read
    // cannot be opened to sync: the rename then reaches the disk when the system syncs.
    const std::string folder = folderOf(m_destination);
    const int fd = fileCalls().openFolder(folder.c_str());
    if (fd < 0 && errno != EACCES && errno != EPERM) {
        failWithErrno("cannot open the folder " + folder + " to sync it");
    } else if (fd >= 0) {
        if (fileCalls().fsync(fd) != 0 && !syncUnsupported(errno))
            failWithErrno("syncing the folder " + folder + " to the disk failed");
        if (fileCalls().close(fd) != 0)
            failWithErrno("closing the folder " + folder + " failed");
    }
    if (!m_status.ok())
        m_status.message += "; the new file is in place but may not survive a power loss";
}

void CFileReplacement::discard()
{
    if (m_fd >= 0)
        fileCalls().close(m_fd);
    m_fd = -1;
    if (!m_committed && !m_temp.empty()) {
        ::unlink(m_temp.c_str());
        recordSaveEnd(m_temp);
    }
    m_temp.clear();
}

} // namespace Qov::Codecs::Internal
