#pragma once

// CDocumentEngine: the save-only core of the document engine. It opens an
// image (CProcessEngineOpening), holds it with its jobs pool
// (CProcessEngineDocument), answers about it (CProcessEngineImageQueries),
// saves it (CProcessEngineSaving) and gives the renders' memory back when
// idle (CIdleMemoryRelease). A program that only saves (the background
// saver, the command-line tools) uses it alone and links no Qt Gui; the
// window's CProcessEngine is built on it, so every save of either runs the
// same code. Main thread only.

#include <processEngine/ProcessEngineResults.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/saveSource.h>

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class CIdleMemoryRelease;
class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CProcessEngineOpening;
class CProcessEngineSaving;
class IDocumentViews;
class IExternalImageSaver;

class CDocumentEngine final : public QObject, public IProcessingStateReceiver, public ISaveResultReceiver
{
    Q_OBJECT
public:
    // How long saveOpenedFileSync waits for the save.
    static constexpr int kSyncSaveTimeoutMs = 1800000;

    // resultReceiver gets the tasks' results (null: this engine, which takes
    // the processing and save results); a receiver of its own passes those on
    // to this engine. views: the editing side the opening drives (null: none,
    // an engine that only saves). Both outlive this engine.
    explicit CDocumentEngine(QObject* resultReceiver = nullptr, IDocumentViews* views = nullptr);
    ~CDocumentEngine() override;

    // The collaborators, for the editing side built over the same image.
    CProcessEngineDocument& document() const { return *m_document; }
    const CProcessEngineImageQueries& queries() const { return *m_queries; }

    // ---- Opening ----
    void resetBeforeOpen();
    // resetBeforeOpen for an openFileForSaving: no snapshots are kept.
    void resetBeforeSaving();
    void prefetchFile(const QString& path);
    // Starts reading a file that openFileForSaving will open: a JPEG's pixels
    // are left to the save, which decodes them band by band.
    void prefetchFileForSaving(const QString& path);
    // Reads the file a following openFile will open, leaving the open image
    // as it is: false, with the user's message in strError (may be null),
    // when the file is no image the engine takes.
    bool readFileForOpen(const QString& path, QString* strError = nullptr);
    bool openFile(const QString& path, bool bInPluginMode = false,
                  const Qov::Dictionary& initialAfterParams = Qov::Dictionary(), QString* strError = nullptr);
    // Opens a file that is only to be saved: as openFile, but no preview is
    // rendered, so the save is the first and only render. The picture stands
    // as the parameters' "OutputOrientation" says, else as the file's EXIF
    // orientation says.
    bool openFileForSaving(const QString& path, const Qov::Dictionary& initialAfterParams = Qov::Dictionary(),
                           QString* strError = nullptr);
    bool openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat);
    // An open is still waiting for its file's read.
    bool isOpeningFile() const;
    // Lets the open image and its pool go (which waits for its tasks).
    void close();

    // ---- Saving ----
    // What a save of the open photo renders, taken now (saveSource.h).
    SSaveSource saveSource() const;
    SSaveSource openedFile() const;
    void saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                        Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver = nullptr);
    // A save asked for earlier, of the source taken then: it renders that photo, or fails.
    void saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression, bool tiffCompress,
                        bool tiffConvert, Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
    // Waits at most kSyncSaveTimeoutMs; false at once without an image or a path.
    bool saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                            Qov::FileFormat fileFormat, bool bBlockUserInput);
    PixelDataPtr processOpenedImageForPS();

    // ---- The open image ----
    // Null without an image.
    CProcessEngineJobsPool* jobsPool() const;
    bool isPictureLoaded() const;
    QSize originalImageSize() const;
    bool isProcessingActive(ProcessingTypes types = ProcessingTypes(ImageProcessing | OutputProcessing)) const;
    // Waits (events delivered, user input excluded) until no work of those
    // kinds is pending or running. A nested call returns at once.
    void waitUntilProcessingIsActive(ProcessingTypes types = ProcessingTypes(ImageProcessing | OutputProcessing));
    // Drops the image work and cancels the running task (a save among them).
    void cancelImageProcessing();
    void setZoomFactor(double zoomFactor);
    double zoomFactor() const;
    // Whether the two dictionaries render the same once their default values
    // are dropped; false without an image.
    bool areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const;

    // ---- Task results, on the main thread ----
    void onProcessingStarted(const QovImageProxyWeakPtr& image) override;
    void onProcessingError(const QovImageProxyWeakPtr& image, int errorCode) override;
    void onProcessingFinished(const QovImageProxyWeakPtr& image) override;
    void onSaveProgressed(const QovImageProxyWeakPtr& image, int percent) override;
    void onSaveFailed(const QovImageProxyWeakPtr& image) override;
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format) override;

signals:
    // fileFormat: the format written; kFileFormatUnknown on failure.
    void fileSaveCompleted(bool success, Qov::FileFormat fileFormat);
    // A save to `path` written in this process failed; before its fileSaveCompleted.
    void saveWrittenHereFailed(const QString& path);
    // A save's render is `percent` done (whole percents, rising); before its fileSaveCompleted.
    void fileSaveProgressed(int percent);
    void processingStarted();
    void processingFinished();
    void processingError(int errorCode);

private:
    // Built in this order, each knowing only the ones before it.
    std::unique_ptr<CProcessEngineDocument> m_document;
    std::unique_ptr<CProcessEngineImageQueries> m_queries;
    std::unique_ptr<CProcessEngineSaving> m_saving;
    std::unique_ptr<CProcessEngineOpening> m_opening;
    std::unique_ptr<CIdleMemoryRelease> m_memoryRelease;
};
