/*
 * Turns on single-shot mode in the default constructor, which the interval constructor reuses.
 */
#include "singleshotTimer.h"

SingleshotTimer::SingleshotTimer()
{
    setSingleShot(true);
}

SingleshotTimer::SingleshotTimer(int msec)
    : SingleshotTimer()
{
    setInterval(msec);
}

SingleshotTimer::~SingleshotTimer() = default;
