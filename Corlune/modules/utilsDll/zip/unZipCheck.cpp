/*
 * Judges a zip archive by the sizes its directory declares, without decompressing anything, and
 * refuses one that passes the given limits. checkArchiveLimits() applies entryWithinLimits()
 * either to the current entry or to each entry in turn, the walk adding caps on the count and the
 * total size.
 */
#include "unZipCheck.h"

#include <loggerSupport/qovLog.h>

namespace UnZipMod {

namespace {

constexpr int kLimitExceeded = -1;

} // namespace

bool entryWithinLimits(const unz_file_info64& info, const CExtractLimits& limits)
{
    const quint64 size = info.uncompressed_size;
    if (size > limits.maxEntrySize) {
        LOG_W("Archive entry declares " << size << " bytes, more than the " << limits.maxEntrySize << " allowed");
        return false;
    }
    // A stored size of 0 counts as 1, so nothing divides by zero.
    const quint64 stored = qMax<quint64>(info.compressed_size, 1);
    // Integer division drops the remainder: above kRatioFreeSize, with maxRatio 100 and 1,000,000
    // stored bytes, a size of 100,999,999 gives 100 and passes, while 101,000,000 gives 101 and is
    // refused.
    if (size > CExtractLimits::kRatioFreeSize && size / stored > limits.maxRatio) {
        LOG_W("Archive entry expands " << size << " bytes from " << stored << ", past the ratio " << limits.maxRatio);
        return false;
    }
    return true;
}

int checkArchiveLimits(unzFile archive, const CExtractLimits& limits, bool onlyCurrent)
{
    unz_file_info64 info;
    if (onlyCurrent) {
        const int result = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (result != UNZ_OK)
            return result;
        return entryWithinLimits(info, limits) ? UNZ_OK : kLimitExceeded;
    }

    unz_global_info64 global;
    int result = unzGetGlobalInfo64(archive, &global);
    if (result != UNZ_OK)
        return result;
    if (global.number_entry > limits.maxEntries) {
        LOG_W("Archive holds " << global.number_entry << " entries, more than the " << limits.maxEntries << " allowed");
        return kLimitExceeded;
    }
    quint64 entries = 0;
    quint64 total = 0;
    for (result = unzGoToFirstFile(archive); result == UNZ_OK; result = unzGoToNextFile(archive)) {
        result = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (result != UNZ_OK)
            return result;
        // Counted again during the walk, so the cap does not rest on the archive's own number
        // alone.
        if (++entries > limits.maxEntries || !entryWithinLimits(info, limits))
            return kLimitExceeded;
        // Each term is at most maxEntrySize, so the sum cannot wrap before
        // it passes the cap.
        total += info.uncompressed_size;
        if (total > limits.maxTotalSize) {
            LOG_W("Archive entries declare more than the " << limits.maxTotalSize << " bytes allowed together");
            return kLimitExceeded;
        }
    }
    // A complete walk ends with this code; another one means the directory could not be read to
    // its end.
    if (result != UNZ_END_OF_LIST_OF_FILE)
        return result;
    // Rewinds, so that after a successful walk the caller starts at the first entry; a refusal
    // leaves the position where it stopped.
    return unzGoToFirstFile(archive);
}

} // namespace UnZipMod
