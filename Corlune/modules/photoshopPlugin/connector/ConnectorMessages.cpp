/*
 * Lets one thread show a wait window until another reports that it is done, and shows the
 * disk-space error. The signal is an eventfd: signal() adds to its counter, and the window gets
 * the descriptor to watch. Texts are picked by the application's language at the moment of
 * showing.
 */
#include "ConnectorMessages.h"

#include "ConnectorTexts.h"

#include <support/PhotoshopPluginLogger.h>
#include <support/UserMessage.h>
#include <support/X11Dialogs.h>

#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace QovPhotoshopPlugin {

CWaitSignal::CWaitSignal()
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CWaitSignal::~CWaitSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CWaitSignal::signal()
{
    const uint64_t one = 1;
    if (m_fd >= 0 && ::write(m_fd, &one, sizeof one) != sizeof one)
        std::perror("wait signal");
}

// Polls with a zero timeout and does not read the counter, so asking never clears the signal. A
// negative descriptor is ignored by poll() and counts as not set.
bool CWaitSignal::isSet() const
{
    pollfd watch = {m_fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1;
}

void showWaitWindowUntil(const CWaitSignal& done)
{
    if (done.isSet())
        return;
    const SWaitTexts texts = waitTexts(connectorLanguage(readAppLanguageValue()));
    if (!runX11WaitWindow(texts.firstLine, texts.secondLine, done.fd()))
        CPhotoshopPluginLogger::instance("Connector").write("No display for the wait window");
}

void showNotEnoughDiskSpaceMessage()
{
    const SMessageTexts texts = notEnoughDiskSpaceTexts(connectorLanguage(readAppLanguageValue()));
    showUserMessage(texts.caption, texts.text, true);
}

} // namespace QovPhotoshopPlugin
