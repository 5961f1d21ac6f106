/*
 * Saves the open photo with its corrections, through an external saver or a task of the pool, and
 * renders it as pixel data for a host. A save starts from an SSaveSource, and startSaveOperation
 * chooses the way or refuses. The outcome is matched with its request, by cleaned path in
 * m_externalSaves for the saver and by image in m_taskWrites for the tasks, and reported by
 * fileSaveCompleted. A write over the photo's own file is also remembered in m_ownWrite, which
 * later sources carry along, so that the program's own write can be told from another one.
 */
#include "ProcessEngineSaving.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"

#include <processEngine/IExternalImageSaver.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/tasks/SaveTasks.h>

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <QDir>
#include <QFileInfo>

CProcessEngineSaving::CProcessEngineSaving(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries)
    : m_document(document)
    , m_queries(queries)
{
}

CProcessEngineSaving::~CProcessEngineSaving() = default;

CProcessEngineJobsPool* CProcessEngineSaving::pool() const
{
    return m_document.pool();
}

SSaveSource CProcessEngineSaving::openedFile() const
{
    SSaveSource source;
    // Without an image the source stays empty, and callers recognise it by its empty path.
    if (!pool() || !pool()->initialImage())
        return source;
    const QovImageProxyPtr& image = pool()->initialImage();
    source.image = image;
    source.path = QDir::toNativeSeparators(image->filePath());
    source.identity = image->sourceIdentity();
    // The remembered write counts only for the image it was made for. The source then holds two
    // identities: that of the file as it was read and that of the file this class left in its
    // place.
    if (m_ownWrite && m_ownWriteImage.toStrongRef() == image)
        source.ownWrite = m_ownWrite;
    return source;
}

SSaveSource CProcessEngineSaving::saveSource() const
{
    SSaveSource source = openedFile();
    if (source.path.isEmpty())
        return source; // nothing for the saver to read
    Qov::Dictionary dictionary = pool()->afterDictionary();
    // The active tool is a state of editing, so the dictionary for the saver goes without it.
    dictionary.RemoveValueForKey("ActiveCorrectionID");
    bool isRaw = false;
    bool isPocketa = false;
    bool isKind2 = false;
    m_queries.getRawInfo(isRaw, isPocketa, isKind2);
    const CeUtils::ImageKind kind{isRaw, isPocketa, isKind2};
    dictionary = CeUtils::enableVQCorrections(dictionary, kind, static_cast<uint32_t>(m_queries.imageFlags()),
                                              m_queries.initialImageRotation());
    if (pool()->inputFormat() == Qov::kFileFormatOwnCamera)
        CeUtils::enableTnrEisInDictionary(kind, dictionary);
    // The corrections above are given the initial orientation, the output the current one, so a
    // photo turned since it was opened is saved as it is shown.
    CeUtils::setOutputOrientation(dictionary, m_queries.currentImageRotation());
    source.saverDictionary = dictionary;
    // Without the modules manager, or without a current module, cafPath stays empty.
    if (CAFModulesManager::isInitialized()) {
        const QString cafId = CAFModulesManager::instance().currentCafId();
        source.cafPath = cafId.isEmpty() ? QString() : CAFModulesManager::moduleFilePath(cafId);
    }
    return source;
}

void CProcessEngineSaving::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                          Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    startSaveOperation(saveSource(), path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

// The source may have been taken earlier and its photo closed since. An external saver can still
// work from the path; without one the save is refused.
void CProcessEngineSaving::saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression,
                                          bool tiffCompress, bool tiffConvert, Qov::FileFormat fileFormat,
                                          IExternalImageSaver* pExternalSaver)
{
    startSaveOperation(source, path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

void CProcessEngineSaving::startSaveOperation(const SSaveSource& source, const QString& path, int jpgCompression,
                                              bool tiffCompress, bool tiffConvert, Qov::FileFormat fileFormat,
                                              IExternalImageSaver* pExternalSaver)
{
    LOG_I("Save image to " << path);
    const bool open = pool() && m_document.isCurrentImage(source.image);
    const Qov::ESourceChange change = source.change();
    // Records whether the target is the photo's own file; noteWritten needs to know once the save
    // has ended.
    const SWrite write{source.image, path, source.isFileOf(path)};
    const bool overOwnFile = write.overSource;
    // A save over the photo's own file with another file there now would put the picture over
    // what arrived there since.
    const bool replacesAnotherFile = overOwnFile && source.changeOfOwnFile(change) == Qov::ESourceChange::FileChanged;
    // The identity is required because saveThroughSaver dereferences it.
    if (pExternalSaver && !source.path.isEmpty() && source.identity) {
        // The saver checks the file itself and reports a changed one as such, where the user
        // sees it. Only the open photo can be rendered here instead, from the picture in memory.
        if (change == Qov::ESourceChange::None || !open || replacesAnotherFile) {
            // For example, a photo that is still open, whose file changed on disk and which is
            // saved under another path, does not come here but goes on to the task below. Once
            // that photo is closed, the saver gets the save.
            LOG_D("Saving uses external saver");
            saveThroughSaver(source, write, jpgCompression, tiffCompress, tiffConvert, *pExternalSaver);
            return;
        }
        LOG_W(source.path << " changed since it was read; the picture in memory is"
                             " saved here");
    }
    LOG_D("Saving doesn't use external saver");
    // From here on the picture comes from memory, which takes the open image.
    if (!open) {
        refuseSave(path, "the photo it was asked of is no longer open");
        return;
    }
    // Without an identity there is nothing to compare a file with, so one that exists at the
    // photo's own path counts as replaced. If no file is there, the save may go on.
    if (replacesAnotherFile || (overOwnFile && !source.identity && QFileInfo::exists(path))) {
        refuseSave(path, "the photo's file was replaced by another program since it was read");
        return;
    }
    m_document.waitUntilProcessingIsActive(ImageProcessing);
    // Checked again because the pool or its image may have changed during the wait.
    if (!pool() || !m_document.isCurrentImage(source.image)) {
        refuseSave(path, "the photo was closed before its save started");
        return;
    }
    // Noted before the task is queued, so that its result finds the entry.
    m_taskWrites.append(write);
    CBaseTask* task =
        ProcessEngineOutput::makeSaveToFileTask(pool(), path, jpgCompression, tiffCompress, tiffConvert, fileFormat);
    // Connected before the task's receivers: the path of the failure comes first.
    if (auto* save = qobject_cast<CProcessEngineSaveTask*>(task)) {
        connect(save, &CProcessEngineSaveTask::saveFailed, this, [this, path](const QovImageProxyWeakPtr& image) {
            if (m_document.isCurrentImage(image))
                emit saveWrittenHereFailed(path);
        });
    }
    m_document.addTask(task);
}

void CProcessEngineSaving::noteWritten(const SWrite& write)
{
    // Writes to other paths leave the photo's own file as it was, so there is nothing to remember.
    if (!write.overSource)
        return;
    const QovImageProxyPtr image = write.image.toStrongRef();
    if (!image)
        return;
    m_ownWriteImage = image;
    // Read after the write has ended, so it describes the new file. The image is remembered with
    // it, to keep the identity from being applied to another photo.
    m_ownWrite = Qov::sourceIdentityOf(image->filePath().toStdString());
}

void CProcessEngineSaving::saveThroughSaver(const SSaveSource& source, const SWrite& write, int jpgCompression,
                                            bool tiffCompress, bool tiffConvert, IExternalImageSaver& saver)
{
    const QString& path = write.path;
    // Taken from the path's extension and kept with the entry, since the saver's report brings a
    // path and a success flag but no format.
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(path.toStdString());
    // The save counts as done only when the saver reports the file and
    // the file is really there, new and readable.
    m_externalSaves.insert(QDir::cleanPath(path),
                           ExternalSave{format, std::make_shared<CSaveTargetWatch>(path), write});
    CExternalImageSaverNotifier* notifier = saver.notifier();
    // Each notifier is connected once; connecting it at every save would call onExternalFileSaved
    // several times for one report.
    if (notifier && !m_externalSaverNotifiers.contains(notifier)) {
        connect(notifier, &CExternalImageSaverNotifier::batchFileProcessed, this,
                &CProcessEngineSaving::onExternalFileSaved);
        m_externalSaverNotifiers.append(notifier);
    }
    // The entry, its watch on the target and the connection are in place before this call, so even
    // a report sent from within it is matched.
    saver.saveImage(source.path, path, source.saverDictionary, jpgCompression, tiffConvert, tiffCompress,
                    source.cafPath, *source.identity);
    if (!notifier) {
        // A saver that cannot report its end is not trusted with the edits.
        LOG_W("the external saver cannot report the end of the save");
        // Removed so that no entry waits for a report that cannot come; the failure is sent right
        // away.
        m_externalSaves.remove(QDir::cleanPath(path));
        emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
    }
}

void CProcessEngineSaving::refuseSave(const QString& path, const char* reason)
{
    LOG_W(path << " is not saved: " << reason);
    // A refusal uses the same signal as a failed save, so saveOpenedFileSync and other listeners
    // get an answer here too.
    emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
}

void CProcessEngineSaving::onExternalFileSaved(const QString& outputFile, bool success)
{
    // Cleaned the same way as when the entry was made, so C:/a/../b.jpg and C:/b.jpg find the same
    // one.
    const QString key = QDir::cleanPath(outputFile);
    const auto found = m_externalSaves.find(key);
    // Reports on files that were not asked for here, or that were already answered, end here.
    if (found == m_externalSaves.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const ExternalSave save = found.value();
    m_externalSaves.erase(found);
    // The saver's word is not enough: the watch must also find that the target has been written
    // since the entry was made.
    const bool written = success && save.watch->writtenSince();
    if (success && !written)
        LOG_W("the saver reported " << outputFile << " written, but no new image is there");
    // Noted before the signal, so that a slot that saves again already gets a source with the new
    // identity.
    if (written)
        noteWritten(save.write);
    emit fileSaveCompleted(written, written ? save.format : Qov::kFileFormatUnknown);
}

bool CProcessEngineSaving::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress,
                                              bool tiffConvert, Qov::FileFormat fileFormat, bool bBlockUserInput,
                                              int timeoutMs)
{
    // An empty path, like a missing pool below, returns false without emitting fileSaveCompleted.
    if (path.isEmpty())
        return false;
    // Nothing can be saved, so nothing will report: no reason to wait.
    if (!pool()) {
        LOG_W("no image is open");
        return false;
    }
    QOV_ztnv7::COperationCompletionWaiter waiter(bBlockUserInput);
    // Connected before the save starts, because a refusal emits the signal from within
    // startSaveOperation.
    if (!waiter.makeConnection(this, &CProcessEngineSaving::fileSaveCompleted))
        LOG_E("cannot wait for the end of the save");
    // A pool dropped before the save ran takes the save with it.
    const QMetaObject::Connection dropped = connect(pool(), &QObject::destroyed, &waiter,
                                                    &QOV_ztnv7::COperationCompletionWaiter::setOperationFailed,
                                                    Qt::QueuedConnection);
    // No external saver is passed, so the save is either rendered by the pool or refused.
    startSaveOperation(saveSource(), path, jpgCompression, tiffCompress, tiffConvert, fileFormat, nullptr);
    waiter.startWaiting(timeoutMs);
    disconnect(dropped);
    return waiter.isOperationSuccess();
}

PixelDataPtr CProcessEngineSaving::processOpenedImageForPS()
{
    if (!pool()) {
        LOG_D("Pool is empty");
        return PixelDataPtr();
    }
    if (!pool()->initialImage() || !pool()->initialImage()->image()) {
        LOG_D("Source image is not in pool");
        return PixelDataPtr();
    }
    // An 8-bit input asks for an 8-bit result; other sample types do not.
    const bool eightBit = m_queries.inputImageSampleType() == Qov::kSampleTypeUInt8;
    bool waitOk = false;
    // Filled in by renderForHost with the image it rendered, so that it can be compared with the
    // one open after the wait.
    QovImageProxyWeakPtr rendered;
    PixelDataPtr result = ProcessEngineOutput::renderForHost(
        pool(), eightBit, [this](CBaseTask* task) { m_document.addTask(task); }, waitOk, rendered);
    // The data counts only when the wait succeeded and the rendered image is still the open one. A
    // photo closed or exchanged in the meantime takes the other branch.
    if (waitOk && pool() && m_document.isCurrentImage(rendered)) {
        if (!result)
            LOG_D("Empty received data after processing");
    } else {
        LOG_D("Processing wait error");
        if (!rendered.toStrongRef())
            LOG_D("Initial image is not set");
        if (!pool())
            LOG_D("Pool is nullptr after processing task");
        else if (!pool()->initialImage())
            LOG_D("Source image is not in pool after processing task");
        else if (rendered.toStrongRef() && !m_document.isCurrentImage(rendered))
            LOG_D("Source image in pool does not equal to initial image");
        // Whatever was rendered is dropped, so the caller never gets the pixels of another photo.
        result = PixelDataPtr();
    }
    // Listeners hear the end of a host render as they do that of a save; no file is written, so
    // the format stays unknown even on success.
    emit fileSaveCompleted(!result.isNull(), Qov::kFileFormatUnknown);
    return result;
}

std::optional<CProcessEngineSaving::SWrite> CProcessEngineSaving::takeTaskWrite(const QovImageProxyWeakPtr& image)
{
    // The writes of photos that went are never reported.
    m_taskWrites.removeIf([](const SWrite& write) { return write.image.isNull(); });
    // An image that is gone matches no entry, and the loop is skipped.
    const QovImageProxyPtr strong = image.toStrongRef();
    // Takes the oldest entry of the image. If one photo is saved to a.jpg and then to b.jpg, the
    // first result takes a.jpg, which relies on the saves ending in the order they were queued.
    for (qsizetype i = 0; strong && i < m_taskWrites.size(); ++i)
        if (m_taskWrites.at(i).image.toStrongRef() == strong)
            return m_taskWrites.takeAt(i);
    return std::nullopt;
}

void CProcessEngineSaving::onSaveFailed(const QovImageProxyWeakPtr& image)
{
    // Taken although nothing was written: left in the list, the entry would be matched with the
    // result of the photo's next save.
    takeTaskWrite(image);
    if (m_document.isCurrentImage(image))
        emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
}

void CProcessEngineSaving::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format)
{
    // The write is noted even when another photo is open by now, since it concerns the saved
    // image; the signal below is for the open photo only.
    if (const std::optional<SWrite> write = takeTaskWrite(image))
        noteWritten(*write);
    if (m_document.isCurrentImage(image))
        emit fileSaveCompleted(true, format);
}

#include "moc_ProcessEngineSaving.cpp"
