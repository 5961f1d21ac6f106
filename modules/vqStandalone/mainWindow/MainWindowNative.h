#pragma once

// The window layer that talks to the desktop: the task-bar flash that asks
// for the user's attention when a long job ends while the window is behind.

#include "MainWindowPlatformAbstract.h"

class MainWindowNative : public MainWindowPlatformAbstract
{
    Q_OBJECT
public:
    explicit MainWindowNative(QWidget* parent = nullptr);

    // Flashes the window's task-bar entry until the window is activated.
    void flashWindow();
};
