#pragma once

// The plug-in libraries' own windows on plain Xlib and Xft (no toolkit in
// the host's process): the wait window shown while the main program runs and
// a message box with an OK button. Each returns false, having shown nothing,
// when no display can be opened.

#include <string>

namespace QovPhotoshopPlugin {

// Stays open until the descriptor becomes readable; Escape, Enter and the
// window manager's close are ignored until then. Waits without using CPU.
bool runX11WaitWindow(const std::string& firstLine, const std::string& secondLine, int doneFd);
// Two lines at most look best; "\n" separates lines.
bool runX11MessageBox(const std::string& caption, const std::string& text, bool errorIcon);

} // namespace QovPhotoshopPlugin
