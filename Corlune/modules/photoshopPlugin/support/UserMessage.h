#pragma once

// A message for the user from inside the host's process: a small box with an
// OK button when a display can be opened, standard error otherwise.

#include <string>

namespace QovPhotoshopPlugin {

void showUserMessage(const std::string& caption, const std::string& text, bool errorIcon);

} // namespace QovPhotoshopPlugin
