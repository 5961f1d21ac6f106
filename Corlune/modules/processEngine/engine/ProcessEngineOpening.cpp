#include "ProcessEngineOpening.h"

#include "IDocumentViews.h"
#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineResults.h>

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/commonTexts.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/interfaceHooks.h>
#include <utilsDll/wait/excludeUserInputEventLoop.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/Progress.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <future>
#include <optional>
#include <system_error>

namespace {

// Whether the process has windows to keep painting. Asked by class name: the
// engine links Qt Core only.
bool hasWindows()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication");
}

// While the full image loads: the wait cursor, user input swallowed.
class CImageLoadProgress : public Qov::Progress
{
public:
    CImageLoadProgress()
    {
        QOV_ztnv7::showWaitCursor(true);
        m_filter = new CExcludeUserInpuEventsFilter(QCoreApplication::instance());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~CImageLoadProgress() override
    {
        QOV_ztnv7::showWaitCursor(false);
        delete m_filter;
    }

private:
    CExcludeUserInpuEventsFilter* m_filter = nullptr;
};

// The read's result; while it runs the window keeps painting and its timers
// and queued signals run, user input swallowed. Main thread.
SImageFileRead waitKeepingWindowAlive(std::future<SImageFileRead>& reading)
{
    constexpr int kPollMs = 10;
    if (reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready
        && hasWindows()) {
        CExcludeUserInpuEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    return reading.get();
}

// A read of path on a worker thread; on this one when no thread can be had.
std::future<SImageFileRead> readOnWorker(const QString& path)
{
    try {
        return std::async(std::launch::async, [path] { return readImageFile(path, nullptr); });
    } catch (const std::system_error&) {
        std::promise<SImageFileRead> done;
        done.set_value(readImageFile(path, nullptr));
        return done.get_future();
    }
}

struct LoadedImage
{
    QovImageProxyPtr image;
    int fileFormat = -1;
    int flags = 0;
};

// The image of a read file with the flags the file allows: optical
// corrections and digital zoom (never in plug-in mode), automatic noise
// reduction. Main thread (the calibration cache follows the folder).
std::optional<LoadedImage> loadedImage(const QString& path, bool pluginMode, const SImageFileRead& read, QString* error)
{
    if (!read.image) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    CAFModulesManager::instance().clearCidCacheIfFolderChanged(path);
    LoadedImage loaded{QovImageProxyPtr(new CQovImageProxy(read.image, path, read.source)), read.fileFormat, 0};
    const CeUtils::MetadataPtr metadata = read.image->GetMetadata();
    if (!pluginMode && CeUtils::opticalCorrectionsAreAllowed(metadata))
        loaded.flags |= CeUtils::ImageFlags::kOpticsAllowed;
    if (CeUtils::autoNoiseAllowed(read.fileFormat, metadata))
        loaded.flags |= CeUtils::ImageFlags::kAutoNoiseAllowed;
    if (!pluginMode && CeUtils::hasEmbeddedDigitalZoom(metadata))
        loaded.flags |= CeUtils::ImageFlags::kDigitalZoom;
    return loaded;
}

// The orientation a parameter dictionary names; none when it has no valid name.
std::optional<ImageOrientation> namedOrientation(const Qov::Dictionary& parameters)
{
    const Qov::Value value = CeUtils::outputOrientationValue(parameters);
    if (!value.IsValid() || value.Type() != Qov::ValueType::kString)
        return std::nullopt;
    return ImageOrientation::fromEngineString(value.AsStringView());
}

} // namespace

CProcessEngineOpening::CProcessEngineOpening(CProcessEngineDocument& document,
                                             const CProcessEngineImageQueries& queries, IDocumentViews* views)
    : m_document(document)
    , m_queries(queries)
    , m_views(views)
{
}

void CProcessEngineOpening::resetBeforeOpen(EOpenPurpose purpose)
{
    if (CAFModulesManager::isInitialized())
        CAFModulesManager::instance().resetCurrentModule();
    m_document.close();
    if (m_views)
        m_views->resetViews(purpose);
}

bool CProcessEngineOpening::openFile(const QString& path, bool pluginMode, const Qov::Dictionary& initialAfterParams,
                                     QString* strError, EOpenPurpose purpose)
{
    if (strError)
        strError->clear();
    m_document.waitUntilProcessingIsActive(ImageProcessing);
    LOG_D(QStringLiteral("Trying to open '%1' file").arg(path));
    if (m_opening) {
        LOG_W(path << " is not opened: another photo is still being read");
        return false;
    }
    SImageFileRead read;
    {
        // A read started ahead is waited for as the file itself would be.
        CImageLoadProgress progress;
        std::future<SImageFileRead> reading = m_prefetch.take(path);
        if (purpose == EOpenPurpose::SavingOnly) {
            // Nothing shows meanwhile (a batch, the saver): no loop runs, so
            // the commands that come in wait for this one.
            read = reading.valid() ? reading.get() : readImageFile(path, &progress, true);
        } else {
            m_opening = true;
            if (!reading.valid())
                reading = readOnWorker(path);
            read = waitKeepingWindowAlive(reading);
            m_opening = false;
        }
    }
    const std::optional<LoadedImage> loaded = loadedImage(path, pluginMode, read, strError);
    if (!loaded)
        return false;
    startDocument(loaded->fileFormat, loaded->image, true, loaded->flags, initialAfterParams, purpose);
    return true;
}

bool CProcessEngineOpening::readFile(const QString& path, QString* strError)
{
    if (strError)
        strError->clear();
    if (m_opening) {
        LOG_W(path << " is not read: another photo is still being read");
        return false;
    }
    // Read on a worker while the window keeps painting, as the open does;
    // the read is kept for the open that follows.
    std::future<SImageFileRead> reading = m_prefetch.take(path);
    m_opening = true;
    if (!reading.valid())
        reading = readOnWorker(path);
    const SImageFileRead read = waitKeepingWindowAlive(reading);
    m_opening = false;
    if (!read.image) {
        if (strError)
            *strError = read.error;
        return false;
    }
    m_prefetch.keep(path, read);
    return true;
}

void CProcessEngineOpening::prefetchFile(const QString& path, EOpenPurpose purpose)
{
    m_prefetch.start(path, purpose == EOpenPurpose::SavingOnly);
}

bool CProcessEngineOpening::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat)
{
    if (!image || !image->image())
        return false;
    if (!CeUtils::hasMinimalSize(image->image()) || !CeUtils::canBeProcessed(image->image()))
        return false;
    startDocument(fileFormat, image, false, 0, Qov::Dictionary());
    return true;
}

void CProcessEngineOpening::startDocument(int fileFormat, const QovImageProxyPtr& image, bool useMetadataOrientation,
                                          int flags, const Qov::Dictionary& initialAfterParams, EOpenPurpose purpose)
{
    if (!image || !image->image())
        return;
    const CeUtils::MetadataPtr metadata = image->image()->GetMetadata();
    flags |= static_cast<int>(CeUtils::nightModeFlag(metadata) | CeUtils::imageOrientation(metadata));

    auto pool = m_document.makePool(image, fileFormat, useMetadataOrientation, flags, initialAfterParams);
    pool->recalculateDefaultCropRect();
    // The kept tile requests and histograms belong to the previous image.
    if (m_views)
        m_views->letGoOfImage();
    m_document.replacePool(std::move(pool));
    if (m_views)
        m_views->documentStarted(*m_document.pool());
    const bool previews = purpose == EOpenPurpose::Editing;

    const ImageOrientation initial = m_queries.initialImageRotation();
    const bool turned = useMetadataOrientation && initial.value() != 1;
    if (!previews) {
        // Nothing shows a document opened for a save, so its sizes are not announced. The save's
        // parameters name the orientation the user gave the picture, the file's stored side
        // ("None") included; a batch's name none, and the file's own orientation holds.
        const ImageOrientation shown = useMetadataOrientation ? namedOrientation(initialAfterParams).value_or(initial)
                                                              : ImageOrientation();
        if (shown.value() == 1)
            return;
        if (m_views)
            m_views->setOrientationWithoutPreviews(shown);
        else
            m_document.setOrientation(shown);
        return;
    }
    if (m_views)
        m_views->startEditing(flags, initial, turned, initialAfterParams);
}
