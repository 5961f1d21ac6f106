#pragma once

// The render path shared by every image task: previews, tiles, masks,
// rotations, snapshots, prints, preset thumbnails and image loads. A task
// builds its parameter dictionary, gets a target set up with it from an agent
// provider, lets the engine compute the whole output or a sub-rectangle of it
// at the task's scale, hands the pixels to the subclass and gives the target
// back. Receivers are told that processing started, failed and finished.

#include "BaseTask.h"

#include <correctionEngine/CEImageKind.h>
#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>

#include <QRectF>

#include <cstdint>
#include <string>

namespace Qov {
class Target;
}

class CBaseQovImageTask : public CBaseTask
{
    Q_OBJECT
public:
    // Scale 0. subRect in full-resolution output pixels; only when both its
    // width and height are above 0 is just that part computed.
    CBaseQovImageTask(const QString& id, const QRectF& subRect, const QovImageProxyWeakPtr& initialImage);
    CBaseQovImageTask(const CBaseQovImageTask& other);
    ~CBaseQovImageTask() override;

    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    // Connects the started/error/finished signals to the receiver's
    // IProcessingStateReceiver, when it implements it.
    void connectResultSignals(QObject* receiver) override;

    int scale() const { return m_scale; }
    void setScale(int scale) { m_scale = scale; }
    const QRectF& subRect() const { return m_subRect; }
    void setSubRect(const QRectF& rect) { m_subRect = rect; }
    const QovImageProxyWeakPtr& initialImage() const { return m_initialImage; }

    virtual bool emitsProcessingError() const;
    virtual bool emitsProcessingSignals() const;
    virtual Qov::Dictionary getDictionaryParameters() = 0;
    // Description flag bits (CeUtils::ImageFlags) handed to enableVQCorrections.
    virtual int processingOptions() const = 0;
    virtual void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const = 0;
    virtual int imageOrientation() const = 0;
    virtual Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) = 0;
    virtual void releaseTarget(Qov::Target* target, IQovAgentProvider* provider);
    // fullWidth/fullHeight: the output size at scale 0.
    virtual void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) = 0;
    virtual void onProcessingFailed(bool cancelled);
    virtual int outputSampleType() const;
    virtual void onOutputComputed(int width, int height, IQovAgentProvider* provider, Qov::Target* target,
                                  Qov::Progress* progress);
    virtual bool needsVQCorrections() const;

    // Which side of the open image a preview renders; the open image's
    // provider keeps one target for all after-side previews, and one for the
    // masks of the local adjustments (Mask). None for every other task.
    enum class RenderSideKind
    {
        None,
        After,
        Before,
        Mask,
    };
    virtual RenderSideKind renderSide() const;

signals:
    void processingStarted(const QovImageProxyWeakPtr& pInitialImagePtr);
    void processingError(const QovImageProxyWeakPtr& pInitialImagePtr, int nErrCode);
    void processingFinished(const QovImageProxyWeakPtr& pInitialImagePtr);

protected:
    // The progress's cancel test first, then the task's own flag.
    bool cancelled(const Qov::Progress* progress) const;
    // The kind rawInfo reports.
    CeUtils::ImageKind imageKind() const;
    // The parameters with the program's corrections switched on for this
    // task's image kind, processing options and orientation.
    Qov::Dictionary withVQCorrections(const Qov::Dictionary& parameters) const;

    // Renders the output on the set-up target and delivers it: by default the whole output (or
    // the sub-rectangle) into one buffer handed to sendResult. True when delivered.
    virtual bool runProcessing(IQovAgentProvider* provider, Qov::Target* target, Qov::Progress* progress);

private:
    bool runOnTarget(IQovAgentProvider* provider, Qov::Target* target, Qov::Progress* progress);
    PixelDataPtr computeScaledOutput(Qov::Target* target, Qov::Progress* progress, Qov::Size& fullSize);
    PixelDataPtr computeScaledOutputFullImage(Qov::Target* target, Qov::Progress* progress);
    PixelDataPtr computeScaledOutputSubImage(Qov::Target* target, Qov::Progress* progress, const Qov::Size& fullSize);

    int m_scale = 0;
    QRectF m_subRect;
    QovImageProxyWeakPtr m_initialImage;
};

// Writes the display and output colour-profile keys: the display's profile
// ("Custom" with its path) when the engine can read it, "sRGB" otherwise.
void addIccProfileParameters(Qov::Dictionary& dictionary);

namespace IccProfile {
// The path when the engine can read it as a colour profile, else "sRGB".
// Each path is checked (and logged) once per run. Any thread.
std::string GetValidIccProfile(const std::string& path);
} // namespace IccProfile
