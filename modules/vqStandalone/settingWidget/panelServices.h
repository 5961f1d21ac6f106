#pragma once

// Services of the settings panel that other parts of the program provide
// later. Each default does nothing, so the panel works without them: the
// panel keeps a default instance until the owner sets its own.

#include <interfaces/IUsageStatistics.h>

#include <QHash>
#include <QString>

#include <functional>

// The on-canvas tools of the correction host (vignetting and blur centres).
class ICorrectionToolHost
{
public:
    enum class ETool
    {
        None,
        CreativeVignetting,
        BlurVignetting,
    };
    virtual ~ICorrectionToolHost() = default;
    // Makes `tool` the current on-canvas tool.
    virtual void startTool(ETool /*tool*/) {}
    // Applies and closes the current tool.
    virtual void applyCurrentTool() {}
    virtual ETool currentTool() const { return ETool::None; }
    // The host calls `listener` with true when one of its correction tools
    // becomes active and with false when none is; an empty listener stops
    // the calls. The panel sets it when it is given the host.
    virtual void setToolActivationListener(std::function<void(bool active)> /*listener*/) {}
    // The tools take their places (the vignetting centres) from the
    // parameters of an applied preset or a recalled correction.
    virtual void setCorrectionParams(const QHash<QString, QString>& /*params*/) {}
};

// The tone-curve editor of the tone curve palette.
class IToneCurveEditor
{
public:
    virtual ~IToneCurveEditor() = default;
    // Sends every curve to the engine again (after a mode switch cleared it).
    virtual void sendCurvesToEngine() {}
};

// The luminosity-mask list of the mask palette.
class IMaskList
{
public:
    virtual ~IMaskList() = default;
    // Releases the mask range picker; `notify` says whether the list tells
    // its listeners.
    virtual void stopRangePicking(bool /*notify*/) {}
    // Sends every mask to the engine again (after a mode switch cleared it).
    virtual void sendMasksToEngine() {}
};

