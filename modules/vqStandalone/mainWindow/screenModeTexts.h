#pragma once

// The texts and keys of the two full-screen commands. Each names the mode
// the command switches to; Escape leaves full screen only while the window
// is in it.

class QAction;

class CScreenModeTexts
{
public:
    // "Show Normal" with F11 and Escape in full screen, "Show Full Screen"
    // with F11 only otherwise; the text is followed by five blanks.
    static void updateFullScreenAction(QAction* action, bool fullScreen);
    // "Show Normal" or "Show full screen"; no key.
    static void updateMinimizeFullscreenActionText(QAction* action, bool fullScreen);
};
