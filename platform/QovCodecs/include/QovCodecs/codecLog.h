#pragma once

// The codec layer's few log lines: what a save did to the user's file that its status does not say
// (tags left out of a full EXIF, permissions that could not be kept, other names of a replaced
// file). The layer knows no logger; the layer above it installs the sink.

#include <string>

namespace Qov::Codecs {

enum class ELogLevel
{
    Info,
    Warning,
};

// Called on the thread that saves, by several threads at once.
using FLogSink = void (*)(ELogLevel level, const std::string& line);

// Where the lines go from now on; null drops them (the default).
void setLogSink(FLogSink sink);

} // namespace Qov::Codecs
