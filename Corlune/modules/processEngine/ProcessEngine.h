#pragma once

// CProcessEngine: the document engine, as the rest of the program sees it
// (IProcessEngine). It is a facade over the save-only core (CDocumentEngine:
// the open image and its jobs pool, opening, saving, the image queries) and
// the editing side's collaborators (engine/: the previews, the rotation, the
// parameter writes, the snapshots, the state blob), which it owns and
// forwards to; their signals are relayed as its own. For the core's opening
// it is the views (IDocumentViews). It is also the receiver of its tasks'
// results (TaskResultReceivers.h), passing the processing and save results on
// to the core; every result is first checked to belong to the image open now
// and dropped otherwise. Main thread only.

#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngineResults.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/engine/IDocumentViews.h>
#include <processEngine/saveSource.h>

#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>

#include <QObject>
#include <QPixmap>
#include <QUuid>

#include <memory>
#include <optional>

class CDocumentEngine;
class CProcessEngineJobsPool;
class CProcessEngineParameters;
class CProcessEnginePreviews;
class CProcessEngineRotation;
class CProcessEngineSnapshots;
class CProcessEngineState;

// The three signals receivers connect to by member-function pointer.
class ProcessEngineSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // fileFormat: the format written; kFileFormatUnknown on failure.
    void fileSaveCompleted(bool success, Qov::FileFormat fileFormat);
    void loResMaskChanged(const QImage& mask, const QSize& size);
    void hiResMaskChanged(const QImage& mask, const QSize& size, const QPointF& position);
};

class CProcessEngine : public ProcessEngineSignals,
                       public IProcessEngine,
                       public IProcessingStateReceiver,
                       public IPreviewResultReceiver,
                       public IRotationResultReceiver,
                       public ISaveResultReceiver,
                       public IOutputResultReceiver,
                       private IDocumentViews
{
    Q_OBJECT
public:
    // The fixed snapshots every opened image starts with. References, so
    // they hold the ids whichever library's statics are initialized first.
    static const QUuid& autoCorrectionSnapshotId;
    static const QUuid& noCorrectionSnapshotId;

    CProcessEngine();
    ~CProcessEngine() override;

    // ---- ISerializableInterface: the document state blob ----
    QByteArray serialize() const override;
    void deserialize(const QByteArray& data, bool reload, const QString& stepText) override;
    bool equal(const QByteArray& first, const QByteArray& second) const override;
    QString id() const override;

    int imageFlags() const override;

    // ---- Queries ----
    Q_INVOKABLE bool isPictureLoaded() const override;
    Q_INVOKABLE bool isProcessingActive(ProcessingTypes types = ProcessingTypes(ImageProcessing
                                                                                | OutputProcessing)) const override;
    // Waits (events delivered, user input excluded) until no work of those
    // kinds is pending or running. A nested call returns at once.
    Q_INVOKABLE void waitUntilProcessingIsActive(ProcessingTypes types = ProcessingTypes(ImageProcessing
                                                                                         | OutputProcessing));
    // The parameters as Lua text without their default values; empty
    // without an image.
    Q_INVOKABLE QString getBeforeDictionary() const;
    Q_INVOKABLE QString getAfterDictionary() const;

    ImageOrientation getCurrentImageRotation() const override;
    ImageOrientation getInitialImageRotation() const override;
    CHistogramDataPtr getHistogramData(bool bForBeforeImage) const override;
    QSize getSizeOfProcessedBeforeImage() const override;
    QSize getSizeOfProcessedAfterImage() const override;
    Qov::Dictionary getCurrentParameters() const override;
    Qov::Dictionary getBeforeParameters() const override;
    Qov::Dictionary getAfterParameters() const override;
    QSize getOriginalImageSize() const override;
    Qov::ValueArray getCropRect(bool oriented, bool fromToolBase) const override;
    double getKeystoningHorizon(bool fromToolBase) const override;
    QList<QPointF> projectPointCoordinates(const QList<QPointF>& points, const std::string& from, const std::string& to,
                                           int option) override;
    QList<QPointF> projectPointCoordinates(const QList<QPointF>& points, int direction, int option) override;
    void getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override;
    bool isAfterImageModified() const override;
    std::vector<Qov::Metadata::WhiteBalanceEntry> getWhiteBalancePresets() const override;
    std::optional<float> getGrayLevelAtPoint(const QPointF& point) override;
    Qov::ValueArray getColorAtPoint(const QPointF& point) override;
    QImage getBrushImage(const BrushParameters& brush) override;
    std::optional<Qov::Metadata::WhiteBalanceEntry> getWhiteBalanceFromColor(const Qov::Color& color) override;
    QObject* object() override;
    QObject* qobject() override;
    ProcessEngineSignals* signalsObject() override;
    double zoomFactor() const override;
    Qov::FileFormat inputFormat() const override;
    Qov::SampleType inputImageSampleType() const override;
    // The open photo's file has broken data: part of the picture is missing.
    bool isInputImageDamaged() const;
    QString metadataValueAsText(int tagId) const override;

    // The orientation a render's parameters name in "OutputOrientation"; 1
    // when absent or unknown.
    static ImageOrientation orientationOfDictionary(const Qov::Dictionary& dictionary);
    // Whether the two dictionaries render the same once their default values
    // are dropped; false without an image.
    bool areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const;

    // The open image's pool (null without one), for tests and tools.
    CProcessEngineJobsPool* jobsPool() const;

public slots:
    void onCEPropertyIntChanged(const std::string& key, int value) override;
    void onCEPropertyFloatChanged(const std::string& key, double value) override;
    void onCEPropertyStringChanged(const std::string& key, const QString& value) override;
    void onCEPropertyBoolChanged(const std::string& key, bool value) override;
    void onCEPropertyMapChanged(const std::string& key, const Qov::Dictionary& value) override;
    void onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value) override;
    void onCERemoveProperty(const std::string& key) override;
    void forceProcessImage() override;
    bool addCEDictionaryParameters(const Qov::Dictionary& parameters) override;
    void clearDictionaries() override;
    void clearAfterImageParams(bool removeCrop = true) override;

    void processLoResMaskImage(std::optional<int> maskIndex) override;
    void processHiResMaskImage(const QRectF& rect) override;
    void cancelImageProcessing() override;

    void resetBeforeOpen() override;
    void prefetchFile(const QString& path) override;
    // Reads the file a following openFile will open, leaving the open image
    // as it is: false, with the user's message in strError (may be null),
    // when the file is no image the engine takes. So an open can be refused
    // before anything of the current image is let go.
    bool readFileForOpen(const QString& path, QString* strError = nullptr);
    bool openFile(const QString& path, bool bInPluginMode = false,
                  const Qov::Dictionary& initialAfterParams = Qov::Dictionary(), QString* strError = nullptr) override;
    bool openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat) override;
    // An open is still waiting for its file's read (the window keeps running meanwhile).
    bool isOpeningFile() const;
    // Opens a file that is only to be saved (a batch or an export without a window): as openFile,
    // but no preview is rendered, so the save is the first and only render. The picture stands as
    // the parameters' "OutputOrientation" says (a save of the window's picture names it), else as
    // the file's EXIF orientation says (a batch).
    bool openFileForSaving(const QString& path, const Qov::Dictionary& initialAfterParams = Qov::Dictionary(),
                           QString* strError = nullptr);
    // resetBeforeOpen for an openFileForSaving: no snapshots are kept.
    void resetBeforeSaving();
    // Starts reading a file that openFileForSaving will open: a JPEG's pixels
    // are left to the save, which decodes them band by band.
    void prefetchFileForSaving(const QString& path);

    void saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                        Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver = nullptr) override;
    // What a save of the open photo renders, taken now, and a save of a source taken earlier: it
    // renders that photo or fails, whatever photo is open by then (saveSource.h).
    SSaveSource saveSource() const;
    // The open photo and its file's record alone, to ask what changed at the file (saveSource.h).
    SSaveSource openedFile() const;
    void saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression, bool tiffCompress,
                        bool tiffConvert, Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
    bool saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                            Qov::FileFormat fileFormat, bool bBlockUserInput) override;
    PixelDataPtr processOpenedImageForPS() override;
    bool isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const override;

    void processLoResBeforeImage() override;
    void processLoResAfterImage() override;
    void processHiResImage(bool isBefore, const QRectF& rect) override;
    void processLoupeRect(bool isBefore, const QRectF& rect) override;
    void processResultImageForPrinting(double outputWidth, double outputHeight, const QString& outputSizeUnit,
                                       int outputResolutionInDPI) override;
    void reprocessAfterImage(bool resetHiResRegion) override;
    void reprocessBeforeImage(bool resetHiResRegion) override;
    bool processPresetThumbnail(const QString& presetId, const QSize& size, quint64 version) override;
    void cancelPresetThumbnails(const QStringList& ids) override;

    void calculateImageSize() override;
    bool rotateImageFromInitialState(ImageOrientation direction) override;
    bool rotateImageFromCurrentState(OrientationChangeAction direction) override;
    void resetRotation() override;

    bool setCropRect(const Qov::ValueArray& cropRect) override;
    void setKeystoningHorizon(double fVal, bool force = false) override;
    void setZoomFactor(double zoomFactor) override;

    bool installCafModule(const QString& cid, bool bAlsoReprocessBeforeAndAfterImages = true) override;
    bool removeCafModule(bool bAlsoReprocessBeforeAndAfterImages = true) override;

    void createSnaphot(const QUuid& snapshotId, const Qov::Dictionary* pSrcSnapshotParams = nullptr) override;
    void deleteSnapshot(const QUuid& snapshotId) override;
    void updateSnapshot(const QUuid& snapshotId, bool isCurrent) override;
    void recallSnapshot(const QUuid& snapshotId) override;
    void reprocessSnapshot(const QUuid& snapshotId, bool isCurrent) override;
    void createImageForSnapshot(const QUuid& snapshotId) override;

signals:
    // A save's render is `percent` done (whole percents, rising); before its fileSaveCompleted.
    void fileSaveProgressed(int percent);
    // A save to `path` written in this process (not by the background saver)
    // failed; before its fileSaveCompleted.
    void saveWrittenHereFailed(const QString& path);
    void cafModuleWasInstalled(const QString& cid);
    void rotationCompleted(bool success);
    void outOfProcessingMemory();
    void loResImagesRendered(const QPixmap& beforeImage = QPixmap(),
                             const QSize& originalBeforeImageSize = QSize(-1, -1),
                             const QPixmap& afterImage = QPixmap(),
                             const QSize& originalAfterImageSize = QSize(-1, -1));
    void beforeImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);
    void afterImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);
    // originalImageSize: the full-resolution area the pixmap covers.
    void hiResBeforeImageProcessed(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize);
    void hiResAfterImageProcessed(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize);
    void printImageCreated(const PixelDataPtr& image);
    void thumbnailCreated(const QString& id, const QPixmap& image, quint64 nVersion);
    void rotationChanged(ImageOrientation currRotation);
    void trasformOutParamsSignalWasSent();
    void processingStarted();
    void processingFinished();
    void processingError(int errorCode);
    void snapshotWasRecalled(const QUuid& snapshotId, const Qov::Dictionary& dictionary);
    void imageForSnapshotCreated(const QUuid& snapshotId, const QPixmap& snapshot);

private:
    // ---- Task results, on the main thread ----
    void onProcessingStarted(const QovImageProxyWeakPtr& pInitialImagePtr) override;
    void onProcessingError(const QovImageProxyWeakPtr& pInitialImagePtr, int nErrCode) override;
    void onProcessingFinished(const QovImageProxyWeakPtr& pInitialImagePtr) override;
    void onLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                               const ImageLowResProcessingResult& imageResult) override;
    void onUnitedLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr,
                                     const ImageLowResProcessingResult& imageResult) override;
    void onHiResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                               const ImageHiResProcessingResult& imageResult) override;
    void onLastTransformationParametersChanged(const QovImageProxyWeakPtr& pInitialImagePtr) override;
    void onRotationFinished(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r,
                            const ImageLowResProcessingResult& beforeImageResult,
                            const ImageLowResProcessingResult& afterImageResult) override;
    void onRotationFailed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r) override;
    void onSaveProgressed(const QovImageProxyWeakPtr& pInitialImagePtr, int percent) override;
    void onSaveFailed(const QovImageProxyWeakPtr& pInitialImagePtr) override;
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, Qov::FileFormat format) override;
    void onImageForSnapshotCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QUuid& snapshotId,
                                   const QImage& snapshot) override;
    void onThumbnailCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QString& id, const QImage& image,
                            quint64 nVersion) override;
    void onPrintImageCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr) override;

    // ---- IDocumentViews: what the core's opening asks of the editing side ----
    void resetViews(EOpenPurpose purpose) override;
    void letGoOfImage() override;
    void documentStarted(CProcessEngineJobsPool& pool) override;
    void setOrientationWithoutPreviews(ImageOrientation orientation) override;
    void startEditing(int flags, ImageOrientation initial, bool turned,
                      const Qov::Dictionary& initialAfterParams) override;

    // The core, then the collaborators, each over the open image the core's
    // document holds; built in this order, each knowing only the ones before it.
    std::unique_ptr<CDocumentEngine> m_core;
    std::unique_ptr<CProcessEnginePreviews> m_previews;
    std::unique_ptr<CProcessEngineRotation> m_rotation;
    std::unique_ptr<CProcessEngineParameters> m_parameters;
    std::unique_ptr<CProcessEngineSnapshots> m_snapshots;
    std::unique_ptr<CProcessEngineState> m_state;
};
