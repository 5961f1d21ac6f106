#pragma once

// Faults a streaming render (StreamingRender.h) makes on purpose, so a test can show that a save
// survives what a loaded system does to it: no thread to be had when one starts, memory running
// out while a band renders. Each fault fails the run with its error text, as the real one would.

#include <Qov/CorrectionEngineExport.h>

namespace Qov {

struct CStreamingRenderFaults
{
    int failingThreadStart = -1; // this start of a run's threads (0 the first) fails with EAGAIN
    int throwingBand = -1;       // rendering this band (0 the first rendered) throws std::bad_alloc
};

// The faults of every run that starts from now on, in the whole process; {} for none.
QOVCORRECTIONENGINE_EXPORT void setStreamingRenderFaults(const CStreamingRenderFaults& faults);

} // namespace Qov
