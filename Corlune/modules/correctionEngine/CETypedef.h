#pragma once

// Engine parameter keys.
//
// CCEDualString holds one engine key in two forms at once: the 8-bit string
// that engine dictionaries are keyed by, and the QString that signals,
// settings, presets and undo records use. Both forms are made once, when the
// key is made, and never change, so a key is a value: copies share one
// reference-counted block and may be copied and released on any thread.

#include <Qov/PixelData.h>
#include <Qov/Size.h>

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <string>

struct CCEDualStringData
{
    std::atomic<int> refCount{0};
    std::string stdString;
    QString qString;
};

class CCEDualString
{
public:
    // Refers to the one shared empty key (empty 8-bit form, null Qt form).
    CCEDualString() noexcept;
    // Makes a new block from NUL-terminated 8-bit text; the Qt form is the
    // text decoded as UTF-8. A null pointer makes an empty key.
    explicit CCEDualString(const char* text);
    CCEDualString(const CCEDualString& other) noexcept;
    // A moved-from key keeps its block: moving is copying.
    CCEDualString(CCEDualString&& other) noexcept;
    CCEDualString& operator=(const CCEDualString& other) noexcept;
    CCEDualString& operator=(CCEDualString&& other) noexcept;
    ~CCEDualString();

    const std::string& stdString() const noexcept { return m_data->stdString; }
    const QString& qString() const noexcept { return m_data->qString; }

    // Same block, or else the same Qt text (case-sensitive).
    bool operator==(const CCEDualString& other) const noexcept;
    bool operator!=(const CCEDualString& other) const noexcept;

    // Number of handles sharing this key's block; for diagnostics and tests.
    int useCount() const noexcept;
    // True when both handles share one block.
    bool sharesDataWith(const CCEDualString& other) const noexcept { return m_data == other.m_data; }

private:
    static void retain(CCEDualStringData* data) noexcept;
    static void release(CCEDualStringData* data) noexcept;

    CCEDualStringData* m_data;
};

using CCEDualStringsList = QList<CCEDualString>;

Q_DECLARE_METATYPE(CCEDualString)

// Registers "CCEDualString" and "CCEDualStringsList" with the meta-type
// system, so keys travel in queued signals. Safe to call more than once.
void registerCCEDualStringMetaTypes();

// The shared handle of one pixel buffer of the framework, the form in which
// renders come back. The buffer is deleted when the last handle (or the last
// image made by toQImage) lets go. Handles may be copied and released on any
// thread. A default handle is empty.
class PixelDataPtr : public QSharedPointer<Qov::PixelData>
{
public:
    PixelDataPtr() = default;
    // A new zeroed buffer of interleaved RGB (layout 9). A buffer the
    // framework could not make (bad size, no memory) is logged; the handle
    // then holds a buffer whose status is not 0, so test it before use.
    PixelDataPtr(int width, int height, Qov::SampleType sampleType);
    PixelDataPtr(const Qov::Size& size, Qov::SampleType sampleType);
    // Takes ownership of the buffer.
    explicit PixelDataPtr(Qov::PixelData* pixelData);

    // The writable first plane; null for an empty handle or a failed buffer.
    uint8_t* buffer() const;

    // The pixels as a QImage of the given format, without copying them. The
    // image holds a handle of its own, so it stays valid after every other
    // handle is gone; it is read-only over the buffer (painting on it, or
    // asking for its bits, detaches a private copy first), while later writes
    // into the buffer through a handle show in it. Callers the picture must
    // not change under (a buffer that will be rendered into again) take
    // QImage::copy. A layout other than expectedLayout is logged and the image
    // is made anyway; a null image for an empty handle, a failed buffer, or
    // rows too short for the format.
    QImage toQImage(int expectedLayout, QImage::Format format) const;

    // As a meta type: equal and ordered by the buffer object's address.
    friend bool operator==(const PixelDataPtr& a, const PixelDataPtr& b) { return a.data() == b.data(); }
    friend bool operator<(const PixelDataPtr& a, const PixelDataPtr& b) { return a.data() < b.data(); }
};

Q_DECLARE_METATYPE(PixelDataPtr)
