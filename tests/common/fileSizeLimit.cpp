/*
 * While an object lives, it lowers the soft file size limit of the process, and its destructor
 * puts back the limit and signal action saved beforehand.
 */
#include "fileSizeLimit.h"

namespace QovTest {

CFileSizeLimit::CFileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &m_previousSignal);
    // Leaves the object inactive; the destructor then restores only the signal.
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

CFileSizeLimit::~CFileSizeLimit()
{
    if (m_active)
        setrlimit(RLIMIT_FSIZE, &m_previous);
    sigaction(SIGXFSZ, &m_previousSignal, nullptr);
}

} // namespace QovTest
