/*
 * Gives the status codes of loading, saving and format checks short English names and prints whole
 * statuses to a stream. Both stream operators go through one template, which takes the matching
 * name function and adds the message when there is one.
 */
#include <Qov/ImageStatus.h>

namespace Qov {

const char* ImageStatusCodeName(ImageStatusCode code)
{
    // Without a default label a compiler can warn when a new code has no case here.
    switch (code) {
    case kImageStatusOK:
        return "ok";
    case kImageStatusFileNotFound:
        return "file not found";
    case kImageStatusEmptyFile:
        return "empty file";
    case kImageStatusUnknownFormat:
        return "unknown format";
    case kImageStatusUnsupported:
        return "unsupported";
    case kImageStatusCorrupt:
        return "corrupt";
    case kImageStatusTooLarge:
        return "too large";
    case kImageStatusCancelled:
        return "cancelled";
    case kImageStatusWriteFailed:
        return "write failed";
    case kImageStatusInvalidArgument:
        return "invalid argument";
    case kImageStatusBlacklisted:
        return "camera not supported";
    case kImageStatusOutOfMemory:
        return "out of memory";
    }
    // Reached by a value outside the listed codes, so the result is not null.
    return "unknown status";
}

const char* ImageFormatCodeName(ImageFormatCode code)
{
    switch (code) {
    case kImageFormatSupported:
        return "supported";
    case kImageFormatFileNotFound:
        return "file not found";
    case kImageFormatUnknown:
        return "unknown format";
    case kImageFormatTypeNotAsked:
        return "format not asked for";
    case kImageFormatBlacklisted:
        return "camera not supported";
    }
    return "unknown status";
}

namespace {

// Works for both status types because they offer GetCode and GetMessage; name must accept the code
// type of the status it is paired with.
template <typename Status, typename NameFunction>
std::ostream& print(std::ostream& stream, const Status& status, NameFunction name)
{
    stream << name(status.GetCode());
    const std::string message = status.GetMessage();
    // The colon appears with a message alone. A missing a.jpg reported by IsImageSupported prints
    // as "file not found: no such file: a.jpg".
    if (!message.empty())
        stream << ": " << message;
    return stream;
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const ImageFormatStatus& status)
{
    return print(stream, status, ImageFormatCodeName);
}

std::ostream& operator<<(std::ostream& stream, const ImageStatus& status)
{
    return print(stream, status, ImageStatusCodeName);
}

} // namespace Qov
