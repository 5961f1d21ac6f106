#pragma once

// The check an extraction makes before it writes anything: a walk over the
// archive's directory that holds the declared sizes to the limits.

#include "unZipLimits.h"

#include <unzip.h>

namespace UnZipMod {

// UNZ_OK when every entry of `archive` (or, when `onlyCurrent`, the current
// one) keeps to `limits`; logs the first entry that does not. Leaves the
// archive at its first entry (or at the current one).
int checkArchiveLimits(unzFile archive, const CExtractLimits& limits, bool onlyCurrent);

// Whether the declared sizes of one entry keep to the per-entry limits.
bool entryWithinLimits(const unz_file_info64& info, const CExtractLimits& limits);

} // namespace UnZipMod
