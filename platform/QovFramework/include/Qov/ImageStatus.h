#pragma once

#include <Qov/QovFrameworkExport.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Qov {

// Result codes of loads, saves and metadata reads. 0 is success; the message
// texts of the status carry the detail.
enum ImageStatusCode : int
{
    kImageStatusOK = 0,
    kImageStatusFileNotFound = 1,  // missing or unreadable file
    kImageStatusEmptyFile = 2,     // zero bytes
    kImageStatusUnknownFormat = 3, // not a JPEG, TIFF or camera raw
    kImageStatusUnsupported = 4,   // a known format in a variant we do not decode
    kImageStatusCorrupt = 5,       // the decoder failed on the data
    kImageStatusTooLarge = 6,      // dimensions above the decode limits
    kImageStatusCancelled = 7,     // the progress object asked to stop
    kImageStatusWriteFailed = 8,   // saving failed; the destination is untouched
    kImageStatusInvalidArgument = 9,
    kImageStatusBlacklisted = 10, // a raw file of a camera body on the blacklist
    kImageStatusOutOfMemory = 11, // the memory for a picture of allowed size could not be had
};

// Answer of IsImageSupported: 0 when the file can be loaded.
enum ImageFormatCode : int
{
    kImageFormatSupported = 0,
    kImageFormatFileNotFound = 1,
    kImageFormatUnknown = 2,      // not an image we decode
    kImageFormatTypeNotAsked = 3, // an image of a loading type outside the asked set
    kImageFormatBlacklisted = 4,  // raw file of a blacklisted camera body
};

// A code plus texts. The last text is the message worth logging.
template <typename Code>
class StatusTemplate
{
public:
    StatusTemplate() = default;
    StatusTemplate(Code code, std::string message)
        : m_code(code)
    {
        AddMessage(std::move(message));
    }

    Code GetCode() const { return m_code; }
    bool IsOK() const { return static_cast<int>(m_code) == 0; }
    // Replaces the code and appends the message (when not empty).
    void Set(Code code, std::string message)
    {
        m_code = code;
        AddMessage(std::move(message));
    }
    void SetCode(Code code) { m_code = code; }
    void AddMessage(std::string message)
    {
        if (!message.empty())
            m_messages.push_back(std::move(message));
    }
    const std::vector<std::string>& GetMessages() const { return m_messages; }
    // The last message, "" when there is none.
    std::string GetMessage() const { return m_messages.empty() ? std::string() : m_messages.back(); }
    void Reset()
    {
        m_code = Code(0);
        m_messages.clear();
    }

private:
    Code m_code = Code(0);
    std::vector<std::string> m_messages;
};

using ImageStatus = StatusTemplate<ImageStatusCode>;
using ImageFormatStatus = StatusTemplate<ImageFormatCode>;

// Short names of the codes ("ok", "corrupt", "unknown format", ...).
QOVFRAMEWORK_EXPORT const char* ImageStatusCodeName(ImageStatusCode code);
QOVFRAMEWORK_EXPORT const char* ImageFormatCodeName(ImageFormatCode code);

// "<code name>: <last message>" (or the code name alone), for log lines.
QOVFRAMEWORK_EXPORT std::ostream& operator<<(std::ostream& stream, const ImageFormatStatus& status);
QOVFRAMEWORK_EXPORT std::ostream& operator<<(std::ostream& stream, const ImageStatus& status);

} // namespace Qov
