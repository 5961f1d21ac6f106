#include "UserMessage.h"

#include <cstdio>

namespace QovPhotoshopPlugin {

void showUserMessage(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace QovPhotoshopPlugin
