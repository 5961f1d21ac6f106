#pragma once

#include <Qov/PixelData.h>
#include <Qov/Size.h>

#include <QImage>
#include <QMetaType>
#include <QSharedPointer>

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
    // The same, not zeroed: for a render's output, which writes every pixel.
    static PixelDataPtr forOverwrite(const Qov::Size& size, Qov::SampleType sampleType);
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
