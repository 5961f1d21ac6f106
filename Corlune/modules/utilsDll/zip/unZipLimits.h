#pragma once

// What an extraction may write: every entry's sizes, as the archive's
// directory declares them, are checked against these bounds before the first
// byte is written, and an entry's data is never inflated past its declared
// size.

#include <utilsDll/utilsDllExport.h>

#include <QtGlobal>

namespace UnZipMod {

struct CExtractLimits
{
    // Entries of the archive, folders and skipped entries included.
    quint64 maxEntries = 0;
    // Uncompressed bytes of one entry.
    quint64 maxEntrySize = 0;
    // Uncompressed bytes of every entry together.
    quint64 maxTotalSize = 0;
    // Uncompressed bytes per stored byte of one entry; entries of up to
    // kRatioFreeSize bytes are not held to it (tiny files of repeated bytes
    // compress far, and cannot fill memory or a disk).
    quint64 maxRatio = 0;
    static constexpr quint64 kRatioFreeSize = 1u << 20;
};

} // namespace UnZipMod
