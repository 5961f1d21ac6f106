#pragma once

// The rules of one hand-over that do not need the host or the main program:
// room in the exchange folder, and the host's result code for what happened.

#include "StandaloneLauncher.h"

#include <cstdint>
#include <string>

namespace QovPhotoshopPlugin {

// The host's result codes.
enum EHostResult : int32_t
{
    kHostNoError = 0,
    kHostControlError = -17,
    kHostDiskFull = -34,
    kHostIoError = -36,
    kHostOutOfMemory = -108,
    kHostUserCanceled = -128,
};

// Bytes free for this user on the folder's volume; false when unknown.
bool freeBytesAvailable(const std::string& folder, uint64_t& freeBytes);
// Room for one picture and 30000 bytes of record; exactly enough will do.
bool hasRoomForImage(uint64_t freeBytes, uint64_t imageBytes);
// "Too small free space. fRequiredDiskSize: <MiB>< freeSpace: <MiB>".
std::string tooSmallFreeSpaceLine(uint64_t freeBytes, uint64_t imageBytes);

// What the main program left behind, once it has ended.
struct SAnswer
{
    bool recordRead = false;  // the record came back whole
    int32_t exitCode = -1;    // -1 when missing
    bool wholePixels = false; // the pixel file had exactly the record's size
};

// A launch that did not end normally is a control error (never the user's
// cancel); "exitCode" 0 without a whole pixel file is an input/output error.
int32_t hostResultCode(ELaunchOutcome launch, const SAnswer& answer);

} // namespace QovPhotoshopPlugin
