#pragma once

// The connector's own texts in the interface language: the wait window's two
// lines and the disk-space message. No translation files: the host's process
// loads only this library.

#include <support/AppLanguage.h>

namespace QovPhotoshopPlugin {

struct SWaitTexts
{
    const char* firstLine;
    const char* secondLine;
};

struct SMessageTexts
{
    const char* caption;
    const char* text; // two lines joined by a line feed
};

SWaitTexts waitTexts(EConnectorLanguage language);
// No Chinese text: Chinese reads the English one.
SMessageTexts notEnoughDiskSpaceTexts(EConnectorLanguage language);

} // namespace QovPhotoshopPlugin
