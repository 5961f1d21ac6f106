#pragma once

// A QTimer that is single-shot from its construction. Started again before
// it fires, it times out once, a full interval after the last start.

#include <utilsDll/utilsDllExport.h>

#include <QTimer>

struct UTILSDLL_EXPORT SingleshotTimer : public QTimer
{
    SingleshotTimer();
    explicit SingleshotTimer(int msec);
    ~SingleshotTimer() override;
};
