/*
 * Holds the arithmetic and decisions of a hand-over: whether a picture fits on the volume, and
 * which code the host gets afterwards. Apart from the volume query, results depend on the
 * arguments alone.
 */
#include "HandOverRules.h"

#include <cstdio>
#include <sys/statvfs.h>

namespace QovPhotoshopPlugin {

namespace {

constexpr uint64_t kRecordReserveBytes = 30000;

double mebibytes(uint64_t bytes)
{
    return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

} // namespace

bool freeBytesAvailable(const std::string& folder, uint64_t& freeBytes)
{
    struct statvfs info = {};
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0)
        return false;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize, so root's reserve
    // is left out.
    freeBytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}

// A picture of 1000000 bytes needs 1030000 free. The first comparison keeps the addition from
// wrapping round to a small number.
bool hasRoomForImage(uint64_t freeBytes, uint64_t imageBytes)
{
    // In bytes, not in rounded mebibytes: "exactly enough" must stay enough.
    return imageBytes <= UINT64_MAX - kRecordReserveBytes && imageBytes + kRecordReserveBytes <= freeBytes;
}

std::string tooSmallFreeSpaceLine(uint64_t freeBytes, uint64_t imageBytes)
{
    char line[160];
    std::snprintf(line, sizeof line, "Too small free space. fRequiredDiskSize: %f< freeSpace: %f",
                  mebibytes(imageBytes + kRecordReserveBytes), mebibytes(freeBytes));
    return line;
}

// The order matters: exitCode means something only after a normal end and a record that was read.
// An exit code of 3 ends as kHostUserCanceled.
int32_t hostResultCode(ELaunchOutcome launch, const SAnswer& answer)
{
    if (launch != ELaunchOutcome::Ended)
        return kHostControlError;
    if (!answer.recordRead)
        return kHostIoError;
    switch (answer.exitCode) {
    case -1:
        return kHostControlError;
    case 0:
        return answer.wholePixels ? kHostNoError : kHostIoError;
    default:
        return kHostUserCanceled;
    }
}

} // namespace QovPhotoshopPlugin
