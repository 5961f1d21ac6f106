/*
 * Renders an image, or a part of it, as a cancellable task. run() builds the parameters, borrows a
 * target from the provider and passes it through runOnTarget() and runProcessing() to
 * computeScaledOutput(), which picks the full or the partial render; the pixels then go to
 * sendResult(). Cancellation is tested between the steps, and an empty PixelDataPtr or false
 * carries a failure back up to run(), which reports it and sends the closing signal. A separate
 * helper adds the system's colour profile to a parameter dictionary and remembers which profiles
 * were usable.
 */
#include "BaseProcessEngineTask.h"

#include "job/IQovAgentProvider.h"

#include <processEngine/TaskResultReceivers.h>

#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/fileManagement.h>

#include <Qov/ColorSpace.h>
#include <Qov/Exception.h>
#include <Qov/PixelData.h>
#include <Qov/Progress.h>
#include <Qov/Rect.h>
#include <Qov/Size.h>
#include <Qov/Target.h>

#include <map>
#include <mutex>

namespace {

// Halves round away from zero.
int roundAway(double value)
{
    // The cast cuts toward zero, so the half is added with the sign of the value: 2.4 becomes 2.9
    // and gives 2, -2.5 becomes -3.0 and gives -3.
    return value >= 0 ? static_cast<int>(value + 0.5) : static_cast<int>(value - 0.5);
}

// A cancelled render is not an error; codes 0 (none) and 3 (cancelled) are
// not logged either.
void logTargerError(const Qov::Target* target, int scale, Qov::Progress* progress, const CBaseQovImageTask* task)
{
    if (!target)
        return;
    if ((progress && progress->TestCancel()) || (task && task->isCancelled()))
        return;
    const Qov::CEngineStatus status = target->GetError(scale, progress);
    if (status.code == 0 || status.code == 3)
        return;
    // Only the last message is logged. The empty case is tested first because back() needs at
    // least one element.
    const QString message = status.messages.empty() ? QString() : QString::fromStdString(status.messages.back());
    LOG_E(QStringLiteral("CE processing error at scale %1: %2").arg(scale).arg(message));
}

// The progress may be null, the task may not.
bool cancelledFor(const Qov::Progress* progress, const CBaseQovImageTask* task)
{
    return (progress && progress->TestCancel()) || task->isCancelled();
}

// Allocates the buffer for a partial render. The rectangle comes in full-size (scale 0) pixels,
// and the buffer gets the size it has at the given scale. An empty pointer means cancelled or
// failed.
PixelDataPtr createSubImagePixelData(int scale, const Qov::Rect& rect, Qov::Target* target, int sampleType,
                                     Qov::Progress* progress, const CBaseQovImageTask* task)
{
    ASSERT_X(target, "Bug!!!");
    Qov::Rect scaled;
    if (!target || cancelledFor(progress, task) || !target->ComputeScaledDownOutputRect(scale, rect, scaled)) {
        logTargerError(target, scale, progress, task);
        return PixelDataPtr();
    }
    // The render writes every pixel of the rectangle.
    return PixelDataPtr::forOverwrite(Qov::Size(scaled.Width(), scaled.Height()),
                                      static_cast<Qov::SampleType>(sampleType));
}

// Takes the same unscaled rectangle that sized the buffer, along with the scale; passing the
// scaled one would reduce it twice.
bool fillSubImagePixelData(int scale, const Qov::Rect& rect, const PixelDataPtr& pixels, Qov::Target* target,
                           Qov::Progress* progress, const CBaseQovImageTask* task)
{
    ASSERT_X(target, "Bug!!!");
    ASSERT_X(pixels, "Bug!!!");
    // The order matters: nothing is rendered for a null or cancelled call, and a cancellation seen
    // after the render rejects the pixels even if the engine reported success.
    if (target && pixels && !cancelledFor(progress, task)
        && target->ComputeScaledOutputSubImage(*pixels, scale, rect, progress) && !cancelledFor(progress, task))
        return true;
    logTargerError(target, scale, progress, task);
    return false;
}

bool isValidPixels(const PixelDataPtr& pixels)
{
    return pixels && pixels->GetStatus() == Qov::PixelData::kStatusOK;
}

} // namespace

CBaseQovImageTask::CBaseQovImageTask(const QString& id, const QRectF& subRect, const QovImageProxyWeakPtr& initialImage)
    : CBaseTask(id)
    , m_subRect(subRect)
    , m_initialImage(initialImage)
{
    registerImageProxyMetaTypes();
}

CBaseQovImageTask::CBaseQovImageTask(const CBaseQovImageTask& other)
    : CBaseTask(other)
    , m_scale(other.m_scale)
    , m_subRect(other.m_subRect)
    , m_initialImage(other.m_initialImage)
{
}

CBaseQovImageTask::~CBaseQovImageTask()
{
    m_initialImage.clear();
}

bool CBaseQovImageTask::cancelled(const Qov::Progress* progress) const
{
    return cancelledFor(progress, this);
}

CeUtils::ImageKind CBaseQovImageTask::imageKind() const
{
    CeUtils::ImageKind kind;
    rawInfo(kind.isRaw, kind.isPocketa, kind.isKind2);
    return kind;
}

Qov::Dictionary CBaseQovImageTask::withVQCorrections(const Qov::Dictionary& parameters) const
{
    return CeUtils::enableVQCorrections(parameters, imageKind(), static_cast<uint32_t>(processingOptions()),
                                        ImageOrientation(imageOrientation()));
}

// Returns true only when a result was sent. A null provider or an early cancellation returns
// before any signal. Once processingStarted is out, processingFinished follows a success, a
// failure, a cancellation or an exception from the render, so a receiver can pair the two.
bool CBaseQovImageTask::run(IQovAgentProvider* provider, Qov::Progress& progressRef)
{
    Qov::Progress* progress = &progressRef;
    if (!provider || cancelled(progress))
        return false;
    // Asked once and kept, so the started and finished signals are either both sent or both left
    // out.
    const bool emitsSignals = emitsProcessingSignals();
    if (emitsSignals)
        emit processingStarted(m_initialImage);

    bool result = false;
    try {
        if (!cancelled(progress)) {
            Qov::Dictionary dictionary = getDictionaryParameters();
            if (needsVQCorrections())
                dictionary = withVQCorrections(dictionary);
            Qov::Target* target = createTarget(dictionary, provider);
            // Lets go of the parameters here, so this copy is not held through the render.
            dictionary = Qov::Dictionary();
            if (target) {
                // The target goes back to the provider whatever the render
                // does, also when the engine throws.
                struct Release
                {
                    CBaseQovImageTask* task;
                    Qov::Target* target;
                    IQovAgentProvider* provider;
                    // Runs at the end of the enclosing block, or during unwinding before a catch
                    // body is entered. The target is therefore already returned when
                    // processingFinished is emitted.
                    ~Release() { task->releaseTarget(target, provider); }
                } release{this, target, provider};
                if (!cancelled(progress)) {
                    result = runOnTarget(provider, target, progress);
                    // A render cancelled midway also returns false and gets here. A missing target
                    // or an exception from the render does not.
                    if (!result && emitsProcessingError())
                        emit processingError(m_initialImage, 0);
                }
            }
        }
    } catch (const Qov::Exception& e) {
        // The result is still false here, so a Qov exception goes on below as an ordinary failed
        // render.
        LOG_W(QStringLiteral(
                                                "Warning! Qov exception '%1' was occurred. Detailed description: ")
                                                .arg(QString::fromStdString(e.Name()))
                                         << QString::fromStdString(e.Description()));
    } catch (...) {
        // Any other exception goes on to the caller. The closing signal has to be sent here,
        // because the code after the try block is skipped, onProcessingFailed() included.
        if (emitsSignals)
            emit processingFinished(m_initialImage);
        throw;
    }

    // The flag tells a cancelled render from one that failed; this call comes before
    // processingFinished.
    if (!result)
        onProcessingFailed(cancelled(progress));
    if (emitsSignals)
        emit processingFinished(m_initialImage);
    return result;
}

bool CBaseQovImageTask::runOnTarget(IQovAgentProvider* provider, Qov::Target* target, Qov::Progress* progress)
{
    ASSERT_X(target, "Bug!!!");
    if (cancelled(progress))
        return false;
    return runProcessing(provider, target, progress);
}

bool CBaseQovImageTask::runProcessing(IQovAgentProvider* provider, Qov::Target* target, Qov::Progress* progress)
{
    if (target && target->Mode() == 2) {
        Qov::Dictionary parameters = target->GetUserParameters();
        // The key is changed only where it already holds a valid value; it is not added to
        // parameters without it.
        if (parameters.GetValueForKey("NoiseRemovalMethod").IsValid()) {
            parameters.SetValueForKey("NoiseRemovalMethod", Qov::Value("standard"));
            ASSERT_X(target->SetParameters(parameters),
                     "Cannot set parameters: " << QString::fromStdString(parameters.OrderedStringRepr(std::string())));
        }
    }
    Qov::Size fullSize;
    const PixelDataPtr pixels = computeScaledOutput(target, progress, fullSize);
    // The buffer has the size of the render at m_scale, while fullSize is the size at scale 0;
    // sendResult() gets both. onOutputComputed() comes first, while the target is still held.
    if (isValidPixels(pixels) && !cancelled(progress)) {
        onOutputComputed(pixels->Width(), pixels->Height(), provider, target, progress);
        sendResult(pixels, static_cast<uint32_t>(fullSize.Width()), static_cast<uint32_t>(fullSize.Height()));
        return true;
    }
    return false;
}

PixelDataPtr CBaseQovImageTask::computeScaledOutput(Qov::Target* target, Qov::Progress* progress, Qov::Size& fullSize)
{
    ASSERT_X(target, "Bug!!!");
    // Cleared first, so a failure leaves 0 by 0 and not a size from an earlier call.
    fullSize = Qov::Size(0, 0);
    Qov::Size size;
    // The size at scale 0 is needed whatever m_scale is: the sub-rectangle is clipped against it
    // and the result reports it.
    if (!target || cancelled(progress) || !target->ComputeScaledOutputSize(0, size)) {
        logTargerError(target, 0, progress, this);
        return PixelDataPtr();
    }
    fullSize = size;
    // A rectangle without width or height, such as a default QRectF, asks for the whole image.
    if (m_subRect.width() > 0 && m_subRect.height() > 0)
        return computeScaledOutputSubImage(target, progress, fullSize);
    return computeScaledOutputFullImage(target, progress);
}

PixelDataPtr CBaseQovImageTask::computeScaledOutputFullImage(Qov::Target* target, Qov::Progress* progress)
{
    if (!target || cancelled(progress))
        return PixelDataPtr();
    Qov::Size size;
    // The buffer must have exactly the size the engine gives for this scale, since the render
    // below writes into it at the same scale.
    if (!target->ComputeScaledOutputSize(m_scale, size) || cancelled(progress)) {
        logTargerError(target, m_scale, progress, this);
        return PixelDataPtr();
    }
    // The render writes every pixel.
    const PixelDataPtr pixels = PixelDataPtr::forOverwrite(size, static_cast<Qov::SampleType>(outputSampleType()));
    // A buffer that could not be set up ends the render without a log entry, as the target has no
    // error to tell.
    if (!isValidPixels(pixels) || cancelled(progress))
        return PixelDataPtr();
    if (target->ComputeScaledOutputImage(*pixels, m_scale, progress) && !cancelled(progress))
        return pixels;
    logTargerError(target, m_scale, progress, this);
    return PixelDataPtr();
}

PixelDataPtr CBaseQovImageTask::computeScaledOutputSubImage(Qov::Target* target, Qov::Progress* progress,
                                                            const Qov::Size& fullSize)
{
    if (!target || cancelled(progress))
        return PixelDataPtr();
    // Cuts the wanted region to the image. On an image 4000 wide, a region at x 3900 with width
    // 200 keeps 100 columns. Position and size are rounded separately: x 10.5 and width 20.5
    // become 11 and 21.
    Qov::Rect clipped(0, 0, fullSize.Width(), fullSize.Height());
    const Qov::Rect region(roundAway(m_subRect.x()), roundAway(m_subRect.y()), roundAway(m_subRect.width()),
                           roundAway(m_subRect.height()));
    clipped.Intersect(region);
    // A region wholly outside the image is a caller's mistake. The product is taken in 64 bits
    // because 50000 by 50000 is 2500000000, more than a 32-bit int holds.
    ASSERT_X(static_cast<qint64>(clipped.Width()) * clipped.Height() != 0, "Bug!!!");
    const PixelDataPtr pixels = createSubImagePixelData(m_scale, clipped, target, outputSampleType(), progress, this);
    if (isValidPixels(pixels) && !cancelled(progress)
        && fillSubImagePixelData(m_scale, clipped, pixels, target, progress, this))
        return pixels;
    return PixelDataPtr();
}

// Connects just the signals that run() will emit for this task, by asking the same two questions
// as run() does. Tasks that emit no processing signals connect nothing.
void CBaseQovImageTask::connectResultSignals(QObject* receiver)
{
    if (!emitsProcessingSignals())
        return;
    connectToReceiver(this, &CBaseQovImageTask::processingStarted, receiver,
                      &IProcessingStateReceiver::onProcessingStarted);
    if (emitsProcessingError())
        connectToReceiver(this, &CBaseQovImageTask::processingError, receiver,
                          &IProcessingStateReceiver::onProcessingError);
    connectToReceiver(this, &CBaseQovImageTask::processingFinished, receiver,
                      &IProcessingStateReceiver::onProcessingFinished);
}

// With these defaults a failed render shows to receivers only as started and finished, without
// processingError.
bool CBaseQovImageTask::emitsProcessingError() const
{
    return false;
}

bool CBaseQovImageTask::emitsProcessingSignals() const
{
    return true;
}

// Called from a destructor in run(), so no exception may leave it: that would end the process.
void CBaseQovImageTask::releaseTarget(Qov::Target* target, IQovAgentProvider* provider)
{
    if (provider)
        provider->releaseTarget(target, this);
}

// run() calls this for each result that is false after its first checks, with true when the task
// was cancelled. Nothing needs doing here.
void CBaseQovImageTask::onProcessingFailed(bool)
{
}

int CBaseQovImageTask::outputSampleType() const
{
    return Qov::kSampleTypeUInt8;
}

void CBaseQovImageTask::onOutputComputed(int, int, IQovAgentProvider*, Qov::Target*, Qov::Progress*)
{
}

bool CBaseQovImageTask::needsVQCorrections() const
{
    return true;
}

CBaseQovImageTask::RenderSideKind CBaseQovImageTask::renderSide() const
{
    return RenderSideKind::None;
}

// Display and output get the same profile. The path keys are written only for a custom profile;
// with sRGB, any already in the dictionary stay as they are.
void addIccProfileParameters(Qov::Dictionary& dictionary)
{
    const std::string profile = IccProfile::GetValidIccProfile(QOV_ztnv7::GetIccProfileFilePathFromSystem());
    const bool isSrgb = profile == "sRGB";
    dictionary.SetValueForKey("DisplayICCProfile", Qov::Value(isSrgb ? "sRGB" : "Custom"));
    dictionary.SetValueForKey("OutputICCProfile", Qov::Value(isSrgb ? "sRGB" : "Custom"));
    if (!isSrgb) {
        dictionary.SetValueForKey("DisplayICCProfilePath", Qov::Value(profile));
        dictionary.SetValueForKey("OutputICCProfilePath", Qov::Value(profile));
    }
}

namespace IccProfile {

// Gives back the path itself when the profile can be read, or the word sRGB in its place, so
// callers must compare with that word before using the result as a path.
std::string GetValidIccProfile(const std::string& path)
{
    static std::mutex mutex;
    // Answers are kept until the program ends, refusals too: a file changed later under the same
    // path keeps its first answer.
    static std::map<std::string, std::string> checked;
    // Held while the profile loads, so two threads asking for the same path do not both load it;
    // the second waits and finds the answer.
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = checked.find(path);
    if (found != checked.end())
        return found->second;
    Qov::ColorSpace* colorSpace = new Qov::ColorSpace(path);
    std::string result;
    if (colorSpace->IsValidForReadingData()) {
        LOG_D("Used ICC profile file path: " << QString::fromStdString(path));
        result = path;
    } else {
        LOG_W("Current output ICC profile is invalid: \""
              << QString::fromStdString(path) << "\", sRGB will be used instead.");
        result = "sRGB";
    }
    checked.emplace(path, result);
    // The colour space is given back through Release(), not delete; the result is a string of its
    // own and outlives it.
    colorSpace->Release();
    return result;
}

} // namespace IccProfile

#include "moc_BaseProcessEngineTask.cpp"
