/*
 * Moves a thumbnail's loading state one step forward or back and touches nothing else, so the
 * pixmap and source picture stay as the caller stored them.
 */
#include "ThumbnailPixmap.h"

using namespace FileBrowser;

bool CFileBrowserThumbnailPixmap::advanceState()
{
    switch (m_state) {
    case Empty:
    case Outdated:
        m_state = PreviewPending;
        return true;
    case PreviewPending:
        m_state = Preview;
        return true;
    case Preview:
        m_state = FullPending;
        return true;
    case FullPending:
        m_state = Full;
        return true;
    default:
        return false;
    }
}

bool CFileBrowserThumbnailPixmap::fallBackState()
{
    switch (m_state) {
    case PreviewPending:
        m_state = Empty;
        return true;
    case FullPending:
    case Full:
        m_state = Preview;
        return true;
    // Already resting states, so the call succeeds although nothing changes.
    case Preview:
    case Outdated:
        return true;
    default:
        return false;
    }
}
