#include "fileReplacement.h"

#include "codecInternal.h"

#include <QovCodecs/fileCalls.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs::Internal {

namespace {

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

// mkstemps creates the file private: a replaced picture keeps its mode, a new one gets the user's
// usual permissions.
mode_t modeFor(const std::string& path)
{
    struct stat replaced;
    return ::stat(path.c_str(), &replaced) == 0 ? mode_t(replaced.st_mode & 0777) : mode_t(0666 & ~currentUmask());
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

} // namespace

CFileReplacement::~CFileReplacement()
{
    discard();
}

CStatus CFileReplacement::create(const std::string& path, const std::string& suffix, bool durable)
{
    discard();
    m_path = path;
    m_temp.clear();
    m_durable = durable;
    m_committed = false;
    m_status = createTempBeside(path, suffix, m_temp, m_fd);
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

CStatus CFileReplacement::commit()
{
    if (m_fd < 0 && m_status.ok())
        fail("no file is being written for " + m_path);
    if (m_status.ok())
        ::fchmod(m_fd, modeFor(m_path)); // the permissions are a courtesy: a refusal keeps the private mode
    if (m_status.ok() && m_durable && fileCalls().fsync(m_fd) != 0 && !syncUnsupported(errno))
        failWithErrno("syncing " + m_temp + " to the disk failed");
    if (m_fd >= 0) {
        // The descriptor is gone whatever close answers; a failure there may be the last write's.
        const int closed = fileCalls().close(m_fd);
        m_fd = -1;
        if (closed != 0 && m_status.ok())
            failWithErrno("closing " + m_temp + " failed");
    }
    if (m_status.ok() && fileCalls().rename(m_temp.c_str(), m_path.c_str()) != 0)
        failWithErrno("cannot replace " + m_path);
    if (!m_status.ok()) {
        const CStatus failed = m_status;
        discard();
        return failed;
    }
    m_committed = true;
    recordSaveEnd(m_temp);
    if (m_durable) {
        // The new name reaches the disk with the folder. A folder the user may write in but not
        // read cannot be opened to sync: the rename then reaches the disk when the system syncs.
        const std::string folder = folderOf(m_path);
        const std::string inPlace = "; the new file is in place but may not survive a power loss";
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
            m_status.message += inPlace;
    }
    return m_status;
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
