/*
 * Hands out the process-wide object through which threads are started and band hooks are called:
 * the system one by default, or the one a CStreamingRenderCallsOverride has installed for its own
 * lifetime.
 */
#include <Qov/StreamingRenderCalls.h>

#include <atomic>

namespace Qov {

namespace {

IStreamingRenderCalls& systemCalls()
{
    static CSystemStreamingRenderCalls calls;
    return calls;
}

std::atomic<IStreamingRenderCalls*> g_calls{nullptr};

} // namespace

std::thread CSystemStreamingRenderCalls::startThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

void CSystemStreamingRenderCalls::beforeBand(int)
{
}

void CSystemStreamingRenderCalls::beforeHandOn(int)
{
}

IStreamingRenderCalls& streamingRenderCalls()
{
    IStreamingRenderCalls* calls = g_calls.load(std::memory_order_acquire);
    return calls ? *calls : systemCalls();
}

CStreamingRenderCallsOverride::CStreamingRenderCallsOverride(IStreamingRenderCalls& calls)
    : m_previous(g_calls.exchange(&calls, std::memory_order_acq_rel))
{
}

// Puts back whatever was installed before, so nested overrides must end in reverse order of their
// creation.
CStreamingRenderCallsOverride::~CStreamingRenderCallsOverride()
{
    g_calls.store(m_previous, std::memory_order_release);
}

} // namespace Qov
