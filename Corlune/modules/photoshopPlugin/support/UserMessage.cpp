/*
 * Blocks until the box is dismissed; if no display, font or colour is available, standard error
 * gets the message.
 */
#include "UserMessage.h"

#include "X11Dialogs.h"

#include <cstdio>

namespace QovPhotoshopPlugin {

void showUserMessage(const std::string& caption, const std::string& text, bool errorIcon)
{
    if (!runX11MessageBox(caption, text, errorIcon))
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace QovPhotoshopPlugin
