#pragma once

// Switches a window into and out of full screen, coming back to the state
// it had before: maximised, or normal at its former geometry. The state is
// kept in two dynamic properties of the window while it is in full screen.

class QWidget;

class CWindowScreenMode
{
public:
    static constexpr char kMaximizedInNormalMode[] = "isMaximizedInNormalMode";
    static constexpr char kNormalModeGeometry[] = "normalModeGeometry";

    // Whether the window changed; a request for the current mode does nothing.
    static bool switchScreenMode(QWidget* window, bool fullScreen);
};
