/*
 * Takes a save from the engine's render to a finished file. Each task owns an agent built in its
 * constructor and makes its targets there; run() surrounds the base class's run with a progress
 * observer. For a file, runProcessing() either streams the target into the encoder in bands or
 * leaves the render to the base class, whose pixels sendResult() writes through
 * savePixelDataToDisk(). Both ways must mark the end as reported before control returns to run(),
 * which otherwise reports a failure. CSaveTargetWatch stands apart: it compares a path's state
 * before and after a save made elsewhere.
 */
#include "SaveTasks.h"

#include "StreamingSave.h"
#include "SaveFileOptions.h"

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/TaskResultReceivers.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Agent.h>
#include <Qov/CalibrationModule.h>
#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/Progress.h>
#include <Qov/Target.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kFullResolutionMode = 1;

// Counts bytes, not characters: a path holding a precomposed "é" comes out one byte longer than
// the QString.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// ---- Private agent provider ------------------------------------------------

CProcessEngineSaveTask::AgentProvider::AgentProvider(const QovImageProxyPtr& image)
    : CSequentialAgentProvider(image && image->image() ? image : QovImageProxyPtr())
{
}

bool CProcessEngineSaveTask::AgentProvider::setCafModule(const Qov::CalibrationModule* module)
{
    // Tested first because setAgentProfile() takes the agent by reference.
    if (!agent())
        return false;
    QString refusal;
    // The refusal text only feeds the log; the caller learns the outcome from the returned bool.
    const bool set = setAgentProfile(*agent(), module, refusal);
    if (!refusal.isEmpty())
        LOG_E(refusal);
    return set;
}

Qov::Target* CProcessEngineSaveTask::AgentProvider::addTarget(const std::string& name, int mode,
                                                              const Qov::Dictionary& parameters)
{
    // Null without an agent. createTarget() passes that null on, and runProcessing() then stays
    // out of the banded path, which dereferences the target.
    return agent() ? agent()->AddTarget(name, mode, parameters, Qov::Filter::IdentityFilter) : nullptr;
}

Qov::Target* CProcessEngineSaveTask::AgentProvider::addTarget(int mode, const Qov::Dictionary& parameters)
{
    return agent() ? agent()->AddTarget(mode, parameters, Qov::Filter::IdentityFilter) : nullptr;
}

bool CProcessEngineSaveTask::AgentProvider::scheduleThreadGraphProcess(const std::string&, unsigned, const Qov::Rect*,
                                                                       Qov::Progress*)
{
    ASSERT_X(false, "not implemented!");
    return false;
}

// ---- Save task ---------------------------------------------------------------

CProcessEngineSaveTask::CProcessEngineSaveTask(IImageProcessingDataProvider* provider, bool eightBit)
    : CProcessEngineOutputTask(provider, ProcessingTaskIds::kSave, QRectF())
    , m_eightBit(eightBit)
{
    // The signals carry image proxy pointers, and Qt can queue a signal to another thread only
    // when its argument types are registered.
    registerImageProxyMetaTypes();
    m_agentProvider = std::make_unique<AgentProvider>(provider ? provider->initialImage() : QovImageProxyPtr());
    // The calibration module goes onto the agent here, before the task makes any target on it.
    if (provider && m_agentProvider->agent())
        m_agentProvider->setCafModule(provider->cafModule());
}

CProcessEngineSaveTask::~CProcessEngineSaveTask() = default;

int CProcessEngineSaveTask::type() const
{
    return SaveTaskType;
}

IQovAgentProvider* CProcessEngineSaveTask::agentProvider() const
{
    // The task keeps ownership, so the pointer is good only as long as the task lives.
    return m_agentProvider.get();
}

void CProcessEngineSaveTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineOutputTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineSaveTask::saveFailed, receiver, &ISaveResultReceiver::onSaveFailed);
    connectToReceiver(this, &CProcessEngineSaveTask::saveProgressed, receiver,
                      &ISaveResultReceiver::onSaveProgressed);
}

bool CProcessEngineSaveTask::run(IQovAgentProvider* provider, Qov::Progress& progress)
{
    progress.SetObserver([this](double fraction) { reportProgress(fraction); });
    const bool result = CProcessEngineOutputTask::run(provider, progress);
    // The observer captures this while progress belongs to the caller. Left in place, it could be
    // called after the task is gone.
    progress.SetObserver({});
    // A save cancelled before its render began reports like any other failure.
    if (!endReported())
        reportFailure();
    return result;
}

Qov::Dictionary CProcessEngineSaveTask::getDictionaryParameters()
{
    Qov::Dictionary dictionary = provider() ? provider()->afterDictionary() : Qov::Dictionary();
    // Set after the settings are fetched, so that it overrides a profile choice they may already
    // hold under this key.
    dictionary.SetValueForKey("OutputICCProfile", Qov::Value("Original"));
    return dictionary;
}

Qov::Target* CProcessEngineSaveTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    return provider ? provider->addTarget(kFullResolutionMode, parameters) : nullptr;
}

void CProcessEngineSaveTask::onProcessingFailed(bool)
{
    reportFailure();
}

// May follow a failure that run() or onProcessingFailed() already reported; the flag in
// reportFailure() keeps the signal single.
void CProcessEngineSaveTask::onEndedWithoutResult(ETaskEnd)
{
    reportFailure();
}

// Several render threads may call this at once, so a thread must claim a percent before emitting
// it. The fraction is cut, not rounded: 0.379 gives 37, and anything below 0.01 gives 0, which
// never exceeds the starting value. When the exchange fails, it reloads reported and the loop
// tests again: a thread holding 42 that lost to 43 leaves silently, while one that lost to 41
// tries once more.
void CProcessEngineSaveTask::reportProgress(double fraction)
{
    const int percent = int(fraction * 100);
    int reported = m_reportedPercent.load();
    while (percent > reported)
        if (m_reportedPercent.compare_exchange_weak(reported, percent)) {
            emit saveProgressed(initialImage(), percent);
            return;
        }
}

void CProcessEngineSaveTask::reportFailure()
{
    if (m_endReported)
        return;
    // Set before the signal goes out, so a directly connected slot that leads back here cannot
    // cause a second report.
    m_endReported = true;
    emit saveFailed(initialImage());
}

// ---- File save -----------------------------------------------------------------

CProcessEngineSaveToFileTask::CProcessEngineSaveToFileTask(IImageProcessingDataProvider* provider, const QString& path,
                                                           int jpegQuality, bool tiffCompression, bool eightBit,
                                                           int fileFormat)
    : CProcessEngineSaveTask(provider, eightBit)
    , m_path(path)
    , m_jpegQuality(jpegQuality)
    , m_tiffCompression(tiffCompression)
    , m_fileFormat(fileFormat)
{
    // Needed for queued delivery of saveImageToFileCompleted, which carries this type.
    qRegisterMetaType<Qov::FileFormat>("Qov::FileFormat");
    ASSERT(!path.isEmpty());
}

void CProcessEngineSaveToFileTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineSaveTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineSaveToFileTask::saveImageToFileCompleted, receiver,
                      &ISaveResultReceiver::onSaveImageToFileCompleted);
}

Qov::Dictionary CProcessEngineSaveToFileTask::getDictionaryParameters()
{
    Qov::Dictionary dictionary = CProcessEngineSaveTask::getDictionaryParameters();
    CeUtils::enableTnrEisInDictionary(imageKind(), dictionary);
    return dictionary;
}

int CProcessEngineSaveToFileTask::outputSampleType() const
{
    // The same flag reaches both writers as their 8-bit argument, which keeps the rendered samples
    // and the requested file depth in step.
    return eightBit() ? Qov::kSampleTypeUInt8 : Qov::kSampleTypeUInt16;
}

Qov::FileFormat CProcessEngineSaveToFileTask::writtenFormat() const
{
    // The extension decides because both writers receive only the path, not m_fileFormat. An asked
    // format of -1 means none was given, so there is nothing to compare.
    const Qov::FileFormat byExtension = Qov::GetFileFormatFromPath(utf8(m_path));
    if (m_fileFormat != -1 && m_fileFormat != byExtension)
        LOG_W("Format "
              << m_fileFormat << " asked for " << m_path << ", written as " << int(byExtension) << " by its extension");
    return byExtension;
}

void CProcessEngineSaveToFileTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    // The conditional yields a temporary; binding it to a const reference keeps it alive until the
    // function ends, across the whole write.
    const QovImageProxyPtr& image = provider() ? provider()->initialImage() : QovImageProxyPtr();
    if (pixels && !m_path.isEmpty() && image && image->image()) {
        const Qov::FileFormat format = writtenFormat();
        Qov::ImageStatus status;
        if (savePixelDataToDisk(m_path, pixels, m_jpegQuality, m_tiffCompression, eightBit(), &status,
                                image->image()->GetMetadata())) {
            markEndReported();
            emit saveImageToFileCompleted(initialImage(), format);
            return;
        }
        LOG_D(QStringLiteral("Failed to save of %1: %2").arg(m_path, QString::fromStdString(status.GetMessage())));
    }
    // Missing pixels, an empty path, a missing image and a refused write all meet here and end in
    // one saveFailed.
    onProcessingFailed(false);
}

bool CProcessEngineSaveToFileTask::runProcessing(IQovAgentProvider* agents, Qov::Target* target,
                                                 Qov::Progress* progress)
{
    const QovImageProxyPtr image = provider() ? provider()->initialImage() : QovImageProxyPtr();
    // A region without a positive width and height counts as no region. The constructor passes
    // QRectF(), 0 by 0, so an unscaled save is whole, whereas a 100 by 50 region is not.
    const bool wholeOutput = scale() == 0 && (subRect().width() <= 0 || subRect().height() <= 0);
    if (!target || !wholeOutput || !image || !image->image() || !canSaveInBands(m_path)) {
        // Said in the log because the saver's memory cap counts on saves written in bands.
        LOG_I(m_path << " is rendered whole before it is written");
        return CProcessEngineSaveTask::runProcessing(agents, target, progress);
    }
    const Qov::FileFormat format = writtenFormat();
    Qov::ImageStatus status;
    // The target is rendered and encoded inside this call, so sendResult() has no part in it and
    // the completion must be signalled here. The lambda lets the writer ask about cancellation as
    // it goes.
    if (saveTargetInBands(
            *target, m_path, m_jpegQuality, m_tiffCompression, eightBit(), image->image()->GetMetadata(), progress,
            [this, progress] { return cancelled(progress); }, status)) {
        LOG_I(m_path << " written in bands");
        markEndReported();
        emit saveImageToFileCompleted(initialImage(), format);
        return true;
    }
    LOG_D(QStringLiteral("Failed to save of %1: %2").arg(m_path, QString::fromStdString(status.GetMessage())));
    // No signal is sent from here: run() finds the end still unreported and sends saveFailed if
    // nothing else has.
    return false;
}

// ---- Saves made by another program -----------------------------------------

CSaveTargetWatch::CSaveTargetWatch(const QString& path)
    : m_path(path)
{
    // Must be taken before the other program starts writing, or its new file would be noted as the
    // old one.
    const QFileInfo before(path);
    m_existed = before.exists();
    if (m_existed) {
        m_modified = before.lastModified();
        m_size = before.size();
    }
}

bool CSaveTargetWatch::writtenSince() const
{
    if (m_path.isEmpty())
        return false;
    // A fresh QFileInfo is needed because the class caches what it has read about a file.
    const QFileInfo after(m_path);
    if (!after.exists() || after.size() <= 0)
        return false;
    // One difference is enough: a 2000-byte file rewritten at the same size passes by its new
    // time. If nothing existed before, the noted time and size are not consulted.
    if (m_existed && after.lastModified() == m_modified && after.size() == m_size)
        return false;
    return Qov::GetFileFormat(utf8(m_path)) != Qov::kFileFormatUnknown;
}

// ---- Writing -------------------------------------------------------------------

bool savePixelDataToDisk(const QString& path, const PixelDataPtr& pixels, int jpegQuality, bool tiffCompression,
                         bool force8Bits, Qov::ImageStatus* status,
                         const std::shared_ptr<const Qov::Metadata::Metadata>& metadata)
{
    ASSERT_X_RETURN_VALUE(!path.isEmpty() && pixels, "Invalid parameters", false);
    // Null metadata is refused, whereas metadata with neither EXIF nor profile goes on with a null
    // exif and plain pixels. This return leaves the caller's status untouched.
    if (!metadata)
        return false;

    const std::shared_ptr<Qov::Exif> exif = uprightExifForSave(metadata);
    Qov::ColorSpace* profile = exif ? exif->GetICCProfileCopy() : nullptr;
    Qov::Image* image = exif ? Qov::CreateImageFromPixelData(*pixels, *exif, profile)
                             : Qov::CreateImageFromPixelData(*pixels);
    // The copy is this function's own reference. Releasing it before the null image test keeps
    // that early return from leaking it.
    if (profile)
        profile->Release();
    if (!image)
        return false;
    Qov::ImageStatus localStatus;
    // The writer needs a status to fill, so a caller that passed null gets a local one that is
    // dropped.
    Qov::ImageStatus& answer = status ? *status : localStatus;
    const bool written = image->SaveDeduceFormat(
        utf8(path), saveOptionsDictionary(jpegQuality, tiffCompression, force8Bits), answer, nullptr);
    // Released whether or not the write succeeded, which is why the result is held in a variable
    // first.
    image->Release();
    return written;
}

#include "moc_SaveTasks.cpp"
