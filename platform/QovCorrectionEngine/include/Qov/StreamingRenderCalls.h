#pragma once

// The points where a streaming render (StreamingRender.h) meets what a loaded system can refuse
// it: starting a thread, memory while a band renders or while the calling thread hands bands on.
// Runs make them through this interface so a test can make one fail as the system would (no
// thread to be had, memory running out) and see the run stop with its reason.

#include <Qov/CorrectionEngineExport.h>

#include <functional>
#include <thread>

namespace Qov {

class QOVCORRECTIONENGINE_EXPORT IStreamingRenderCalls
{
public:
    virtual ~IStreamingRenderCalls() = default;
    // Runs `body` on a thread of its own, as std::thread does: throws std::system_error when the
    // system has no thread to give, std::bad_alloc when memory runs out.
    virtual std::thread startThread(std::function<void()> body) = 0;
    // On a render thread, before band `band` (0 the first a run renders) renders; may throw.
    virtual void beforeBand(int band) = 0;
    // On the calling thread, before it hands band `band` on; may throw.
    virtual void beforeHandOn(int band) = 0;
};

// What the system does; a test derives from it to make one call fail.
class QOVCORRECTIONENGINE_EXPORT CSystemStreamingRenderCalls : public IStreamingRenderCalls
{
public:
    std::thread startThread(std::function<void()> body) override;
    void beforeBand(int band) override;
    void beforeHandOn(int band) override;
};

// The calls runs make now: the system's unless a test set others.
QOVCORRECTIONENGINE_EXPORT IStreamingRenderCalls& streamingRenderCalls();

// Makes every run that starts from now on use `calls` while it lives, then the calls before. For
// tests: it is not meant to change while a run starts.
class QOVCORRECTIONENGINE_EXPORT CStreamingRenderCallsOverride final
{
public:
    explicit CStreamingRenderCallsOverride(IStreamingRenderCalls& calls);
    ~CStreamingRenderCallsOverride();
    CStreamingRenderCallsOverride(const CStreamingRenderCallsOverride&) = delete;
    CStreamingRenderCallsOverride& operator=(const CStreamingRenderCallsOverride&) = delete;

private:
    IStreamingRenderCalls* m_previous;
};

} // namespace Qov
