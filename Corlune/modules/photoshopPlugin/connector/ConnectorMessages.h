#pragma once

// What the connector shows the user: the wait window while the main program
// runs, and the disk-space message. On a display they are small windows of
// their own; without one the message goes to the log and standard error.

namespace QovPhotoshopPlugin {

// Set once by the launcher thread, watched by the waiting thread: a
// descriptor that becomes readable, so waiting for it costs no CPU.
class CWaitSignal
{
public:
    CWaitSignal();
    ~CWaitSignal();
    CWaitSignal(const CWaitSignal&) = delete;
    CWaitSignal& operator=(const CWaitSignal&) = delete;

    void signal();
    bool isSet() const;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Shows the wait window until the signal is set; returns at once when it is
// already set or no display can be opened.
void showWaitWindowUntil(const CWaitSignal& done);
void showNotEnoughDiskSpaceMessage();

} // namespace QovPhotoshopPlugin
