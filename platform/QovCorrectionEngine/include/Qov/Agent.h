#pragma once

// An agent renders one decoded image through named targets. Several agents may work on one image
// at once, on different threads: the image is shared read-only and each agent and target keeps its
// own caches. The agent owns its targets; calls on one agent are serialised.

#include <Qov/CorrectionEngineExport.h>
#include <Qov/Dictionary.h>
#include <Qov/Engine.h>
#include <Qov/Rect.h>
#include <Qov/RenderSource.h>
#include <Qov/Target.h>

#include <memory>
#include <string>

namespace Qov {

class ThreadGraph;
class AgentPrivate;
class CalibrationModule;
class Exif;
class Image;

// Orientations of the image information given with a calibration module (EXIF numbering).
enum class ImageOrientation
{
    kNone = 1,
    kHorizontalFlip,
    k180,
    kVerticalFlip,
    kTranspose,
    k90CW,
    kTransverse,
    k270CW
};

class QOVCORRECTIONENGINE_EXPORT Agent final
{
public:
    // How SetProfileWithImageInfo reads its EXIF: 0 ignores the orientation argument, 1 takes the
    // EXIF as describing the stored pixels turned by that orientation. Calibration data act on the
    // stored pixels, so neither changes the corrections.
    enum ImageOrientationMode
    {
        kImageOrientationModeIgnore = 0,
        kImageOrientationModeGiven = 1
    };

    // An agent over a framework image (its render source is shared with the image's other agents).
    // A null image, or one without pixels, gives an agent whose AddTarget answers null.
    explicit Agent(Image* image);
    explicit Agent(CRenderSourcePtr source);
    ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // New target owned by the agent, or null (null source, taken name, unknown mode 1..3).
    // Unnamed targets get a unique name (Target::Name()).
    Target* AddTarget(int mode, const Dictionary& params, int filter = Filter::NoFilter);
    Target* AddTarget(const std::string& name, int mode, const Dictionary& params, int filter = Filter::NoFilter);
    // Mode 2, unnamed.
    Target* AddTarget(const Dictionary& params);
    Target* GetTarget(const std::string& name) const;
    bool RemoveTarget(const std::string& name);
    bool UpdateParameters(const std::string& name, const Dictionary& params);
    Dictionary GetOutputParameters(const std::string& name, int scale);
    // Adds to `graph` a node that renders target `name` at `scale` (the region in full-resolution
    // output pixels, or everything when null), keeping the result in the target (LastOutput for a
    // whole render) and its output parameters. The texts name the work in logs.
    bool ScheduleProcess(const std::string& name, int scale, const Rect* region, const std::string& inText,
                         const std::string& outText, ThreadGraph& graph);

    // A new copy of the image's EXIF data; null for an agent without an image or an image without.
    std::shared_ptr<Exif> GetExif() const;
    // The calibration module whose optical corrections the agent's targets use; null for none.
    const CalibrationModule* GetProfile() const;
    // Sets (null: clears) the module, with the corrections for the image's own EXIF (focal length,
    // aperture). False, leaving the module unchanged, for a module that is not loaded, does not
    // match the image's camera and lens, or has no data for the shot. Every target is prepared
    // again.
    bool SetProfile(const CalibrationModule* module);
    // The same with the shot described by `exif` instead of the image's own EXIF.
    bool SetProfileWithImageInfo(const CalibrationModule* module, const std::shared_ptr<const Exif>& exif,
                                 ImageOrientationMode mode, ImageOrientation orientation);

    const CRenderSourcePtr& Source() const;

private:
    std::unique_ptr<AgentPrivate> m_d;
};

} // namespace Qov
