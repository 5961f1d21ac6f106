/*
 * Loads one image file and serves its rendering from an agent that the task owns itself. The
 * private pimpl holds all the state and is also the agent provider handed to callers: it loads the
 * image on the first call that needs it, and makes the agent on the first request for a target or
 * a profile change. run loads with progress and then hands over to the base task. Getters such as
 * orientation, loadStatus and rawInfo only read what a load has filled in, so they mean something
 * only after one.
 */
#include "QovImageLoaderTask.h"

#include "job/AgentProviders.h"
#include "job/IQovAgentProvider.h"

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/cameraFilmSimulation.h>
#include <correctionEngine/qovimageproxy.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Agent.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Image.h>
#include <Qov/Progress.h>
#include <Qov/Target.h>

#include <algorithm>

class CQovImageLoaderTask::pimpl final : public IQovAgentProvider
{
public:
    pimpl(const QString& path, int loadType, bool checkSupport)
        : fileInfo(path)
        , loadType(loadType)
        , checkSupport(checkSupport)
    {
    }

    // Built on first use: the maker's rendering is read from the file, which
    // belongs on the thread that runs the task, not on the one that makes it
    // (a grid makes them while it paints).
    const Qov::Dictionary& parameters()
    {
        // Set ahead of the work, so a file that yields no rendering is not read again on the next
        // call.
        if (!parametersRead) {
            parametersRead = true;
            dictionary.SetValueForKey("CropAuto", Qov::Value(true));
            applyFujiRenderingToDictionary(fujiRenderingPresetIdForImage(fileInfo.filePath()), dictionary);
        }
        return dictionary;
    }

    ~pimpl() override
    {
        // The agent was built on the raw image pointer, so it has to go before the reference to
        // that image is given up.
        agent.reset();
        if (image)
            image->Release();
    }

    Qov::Image* loadImage(Qov::Progress* progress)
    {
        // One attempt is made per task. After a failure the state is negative and image is null,
        // so later callers get null at once, and only the first caller's progress object takes
        // part in the load.
        if (loadState != 0)
            return image;
        bool supported = true;
        if (checkSupport)
            supported = CeUtils::isSupportedForLoading(fileInfo.filePath(), 1);
        // An unreadable file skips the load and leaves errorText empty; run or onProcessingFailed
        // then supplies a general text.
        if (supported && fileInfo.isReadable()) {
            CeUtils::LoadImageParams params;
            params.progress = progress;
            params.errorText = &errorText;
            params.fileFormat = &loadStatus;
            params.logFailure = true;
            params.minLongSide = minLongSide;
            Qov::Image* loaded = CeUtils::loadQovImage(fileInfo.filePath(), loadType, params);
            if (image)
                image->Release();
            image = loaded;
        }
        if (image) {
            kind = CeUtils::readRawInfo(image);
            // The sign tells the outcome: load type 2 ends as 1 or -2, other types as 2 or -1.
            // Zero is kept for "not tried yet", the one value the code tests for.
            loadState = loadType == 2 ? 1 : 2;
            const std::shared_ptr<const Qov::Metadata::Metadata> metadata = image->GetMetadata();
            // Without metadata the orientation is 1, for which getDictionaryParameters adds
            // nothing.
            orientation =
                metadata ? ImageOrientation::fromMetadata(std::make_shared<CQovOrientationMetadata>(metadata)).value()
                         : 1;
        } else {
            loadState = loadType == 2 ? -2 : -1;
            if (!supported)
                errorText = QStringLiteral("unsupported image");
        }
        return image;
    }

    // Loads the image if nobody has yet, then keeps one agent for the life of the task, so that a
    // target added by name is still found by later update and remove calls.
    bool makeAgent()
    {
        if (!loadImage(nullptr))
            return false;
        if (!agent)
            agent = std::make_unique<Qov::Agent>(image);
        return true;
    }

    const Qov::CalibrationModule* cafModule() const override
    {
        // Unlike setCafModule, this never creates the agent, so a target or a profile must have
        // been requested first.
        ASSERT_X_RETURN_VALUE(agent, "Agent is not initialized", nullptr);
        return agent->GetProfile();
    }
    bool setCafModule(const Qov::CalibrationModule* module) override
    {
        if (!makeAgent())
            return false;
        QString refusal;
        const bool set = setAgentProfile(*agent, module, refusal);
        // The refusal text is logged whatever the result is, since the two are reported
        // separately.
        if (!refusal.isEmpty())
            LOG_E(refusal);
        return set;
    }
    // No target is kept for reuse here: releasing one removes it from the agent.
    void releaseTarget(Qov::Target* target, const CBaseTask*) override { removeTarget(target); }
    void removeTarget(Qov::Target* target) override
    {
        if (target && agent)
            agent->RemoveTarget(target->Name());
    }
    void removeTarget(const std::string& name) override
    {
        if (agent)
            agent->RemoveTarget(name);
    }
    Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& dictionary) override
    {
        if (!makeAgent())
            return nullptr;
        return agent->AddTarget(name, mode, dictionary, Qov::Filter::IdentityFilter);
    }
    Qov::Target* addTarget(int mode, const Qov::Dictionary& dictionary, CBaseTask*) override
    {
        return addTarget(mode, dictionary);
    }
    Qov::Target* addTarget(int mode, const Qov::Dictionary& dictionary) override
    {
        if (!makeAgent())
            return nullptr;
        return agent->AddTarget(mode, dictionary, Qov::Filter::IdentityFilter);
    }
    Qov::Target* addTarget(const Qov::Dictionary& dictionary) override { return addTarget(1, dictionary); }
    void updateTargetParameters(const std::string& name, const Qov::Dictionary& dictionary) override
    {
        if (agent && !agent->UpdateParameters(name, dictionary))
            LOG_E("Cannot update target " << QString::fromStdString(
                      name) << " parameters: " << QString::fromStdString(dictionary.OrderedStringRepr(std::string())));
    }
    bool scheduleThreadGraphProcess(const std::string&, unsigned, const Qov::Rect*, Qov::Progress*) override
    {
        ASSERT_X(false, "not implemented!");
        return false;
    }
    Qov::Dictionary getOutputParameters(const std::string& name, unsigned scale) override
    {
        // Without an agent there can be no target, so the answer is an empty dictionary.
        return agent ? agent->GetOutputParameters(name, static_cast<int>(scale)) : Qov::Dictionary();
    }

    QString errorText;
    QFileInfo fileInfo;
    int loadType = 0;
    bool checkSupport = false;
    int minLongSide = 0;
    Qov::Dictionary dictionary;
    bool parametersRead = false;
    std::unique_ptr<Qov::Agent> agent;
    int loadState = 0;
    CeUtils::ImageKind kind;
    Qov::Image* image = nullptr;
    int orientation = 1;
    int loadStatus = -1;
};

// Only stores the path and options; the file is not loaded here. The base gets a null rectangle
// and an empty image reference, as the task is not tied to an open image.
CQovImageLoaderTask::CQovImageLoaderTask(const QString& filePath, int loadType, bool checkSupport)
    : CBaseQovImageTask(filePath, QRectF(), QovImageProxyWeakPtr())
    , m_d(std::make_unique<pimpl>(filePath, loadType, checkSupport))
{
}

// Defined here because unique_ptr needs the complete pimpl type to destroy it.
CQovImageLoaderTask::~CQovImageLoaderTask() = default;

bool CQovImageLoaderTask::run(IQovAgentProvider* provider, Qov::Progress& progress)
{
    // Loading first lets this run's progress reach the load; the later loadImage(nullptr) calls
    // then just return the same image.
    Qov::Image* loaded = m_d->loadImage(&progress);
    if (loaded) {
        onImageLoaded(loaded);
        return CBaseQovImageTask::run(provider, progress);
    }
    // Read once, so that the failure handler and the log decision agree.
    const bool wasCancelled = cancelled(&progress);
    if (m_d->errorText.isEmpty())
        m_d->errorText = QStringLiteral("user can't read the file");
    onProcessingFailed(wasCancelled);
    // A cancelled load is not a failure of the file, so it is not logged.
    if (!wasCancelled)
        LOG_W(QStringLiteral("Failed to load of %1 from %2: %3")
                                                  .arg(isSmallLoad() ? QStringLiteral("EXIF image")
                                                                     : QStringLiteral("FULL image"),
                                                       m_d->fileInfo.filePath(), m_d->errorText));
    return false;
}

bool CQovImageLoaderTask::isSameTask(const CBaseTask* other) const
{
    // A null pointer or another kind of task fails the cast and is never the same. The load type
    // counts too, so a small load does not stand in for a full one.
    const auto* loader = dynamic_cast<const CQovImageLoaderTask*>(other);
    // By path: the file information of two files that are both gone compares equal.
    return loader && loader->m_d->fileInfo.absoluteFilePath() == m_d->fileInfo.absoluteFilePath()
           && loader->m_d->loadType == m_d->loadType;
}

IQovAgentProvider* CQovImageLoaderTask::agentProvider() const
{
    // The task keeps ownership; the pointer is valid only as long as the task.
    return m_d.get();
}

Qov::Dictionary CQovImageLoaderTask::getDictionaryParameters()
{
    // A copy, so the orientation and profile keys added below do not end up in the cached
    // parameters.
    Qov::Dictionary dictionary = m_d->parameters();
    // The load has to come first in this condition, because it is what sets the orientation.
    if (m_d->loadImage(nullptr) && m_d->orientation != 1)
        CeUtils::setOutputOrientation(dictionary, ImageOrientation(m_d->orientation));
    addIccProfileParameters(dictionary);
    return dictionary;
}

int CQovImageLoaderTask::processingOptions() const
{
    Qov::Image* loaded = m_d->loadImage(nullptr);
    if (!loaded)
        return 0;
    const CeUtils::MetadataPtr metadata = loaded->GetMetadata();
    // The options are combined as bits: automatic noise and an embedded zoom together give 2 | 4 =
    // 6, to which the night mode and orientation bits are added.
    uint32_t options = 0;
    if (CeUtils::autoNoiseAllowed(m_d->loadStatus, metadata))
        options |= 2;
    if (CeUtils::hasEmbeddedDigitalZoom(metadata))
        options |= 4;
    options |= CeUtils::nightModeFlag(metadata);
    options |= CeUtils::imageOrientation(metadata);
    return static_cast<int>(options);
}

void CQovImageLoaderTask::rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = m_d->kind.isRaw;
    isPocketa = m_d->kind.isPocketa;
    isKind2 = m_d->kind.isKind2;
}

int CQovImageLoaderTask::imageOrientation() const
{
    return m_d->orientation;
}

Qov::Target* CQovImageLoaderTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    return provider ? provider->addTarget(3, parameters, this) : nullptr;
}

void CQovImageLoaderTask::onProcessingFailed(bool wasCancelled)
{
    // Cancelling replaces any earlier text, while a real failure keeps the more specific reason
    // already recorded.
    if (wasCancelled)
        m_d->errorText = QStringLiteral("Processing was cancelled");
    else if (m_d->errorText.isEmpty())
        m_d->errorText = QStringLiteral("Unable to read image file");
}

// Does nothing here; run calls it with the loaded image before handing over to the base run.
void CQovImageLoaderTask::onImageLoaded(Qov::Image*)
{
}

void CQovImageLoaderTask::setLoadMinLongSide(int pixels)
{
    // Must precede every call that may load, including image() and processingOptions(), because
    // the size is read only during the single load. Negative values become 0.
    ASSERT_X(m_d->loadState == 0, "the image is loaded already");
    m_d->minLongSide = std::max(0, pixels);
}

const QFileInfo& CQovImageLoaderTask::fileInfo() const
{
    return m_d->fileInfo;
}

int CQovImageLoaderTask::loadType() const
{
    return m_d->loadType;
}

Qov::Image* CQovImageLoaderTask::image() const
{
    // May load the file on the calling thread. The task keeps its reference and releases it when
    // destroyed, so the caller must not outlive the task with this pointer.
    return m_d->loadImage(nullptr);
}

int CQovImageLoaderTask::orientation() const
{
    return m_d->orientation;
}

int CQovImageLoaderTask::loadStatus() const
{
    return m_d->loadStatus;
}

const Qov::Dictionary& CQovImageLoaderTask::parameters() const
{
    // The first call may read the file, so it can be slow.
    return m_d->parameters();
}

const QString& CQovImageLoaderTask::errorText() const
{
    return m_d->errorText;
}

void CQovImageLoaderTask::setErrorText(const QString& text)
{
    // An empty text is ignored and cannot erase a recorded reason.
    if (!text.isEmpty())
        m_d->errorText = text;
}

Qov::Agent* CQovImageLoaderTask::agent() const
{
    // Null until a target or a profile change has been requested; asking here does not create the
    // agent.
    return m_d->agent.get();
}

#include "moc_QovImageLoaderTask.cpp"
