#pragma once

// A thumbnail as the browser keeps it: a pixmap (may be null) fitted to the
// grid's cells, the picture it was fitted from (kept to fit it again when
// the cells change size) and the state of its loading.

#include <fileBrowser/FileBrowserTypes.h>

#include <QImage>
#include <QPixmap>

class CFileBrowserThumbnailPixmap : public QPixmap
{
public:
    CFileBrowserThumbnailPixmap() = default;
    CFileBrowserThumbnailPixmap(const QPixmap& pixmap, int state)
        : QPixmap(pixmap)
        , m_state(state)
    {
    }

    CFileBrowserThumbnailPixmap(const QPixmap& pixmap, const QImage& source, int state)
        : QPixmap(pixmap)
        , m_source(source)
        , m_state(state)
    {
    }

    // What the pixmap was fitted from; null when it was not kept.
    const QImage& source() const { return m_source; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

    // A load queued or landed: Empty and Outdated → PreviewPending →
    // Preview → FullPending → Full. False (unchanged) from any other state.
    bool advanceState();
    // A pending load given up or the full decode dropped: PreviewPending →
    // Empty, FullPending and Full → Preview; Preview and Outdated stay.
    // False for Empty, Failed and unknown states.
    bool fallBackState();

private:
    QImage m_source;
    int m_state = FileBrowser::Empty;
};
