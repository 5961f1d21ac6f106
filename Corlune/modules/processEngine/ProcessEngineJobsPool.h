#pragma once

// The open image's side of the processing machinery: its two jobs (the image
// job for previews, tiles, masks and rotations; the output job for saves,
// snapshots, prints, preset thumbnails and the rest), the render state with
// the before and after dictionaries, and the pending dictionary kept while a
// correction tool is active. It routes every new task to its job and drops
// the work the new task supersedes.
//
// The document engine creates one pool per opened image and destroys it when
// another image opens. All operations are called from the main thread, but
// for the dictionary and value readers, which the tasks call from the
// processing thread.

#include <correctionEngine/qovimageproxy.h>
#include <processEngine/IImageProcessingDataProvider.h>

#include <Qov/Color.h>
#include <Qov/Dictionary.h>
#include <Qov/Metadata.h>
#include <Qov/Size.h>
#include <Qov/ValueArray.h>

#include <QImage>
#include <QObject>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QList>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

template <typename T>
struct ThreadSafeVariable;
class CBaseTask;
class CProcessEngineJob;
class CProcessEngineRenderState;
class IQovAgentProvider;

namespace Qov {
class CalibrationModule;
}

// The brush tool's stamp: radius in pixels, feather and opacity in percent.
struct BrushParameters
{
    int size = 0;
    int feather = 0;
    int opacity = 100;
};

class CProcessEngineJobsPool : public QObject, public IImageProcessingDataProvider
{
    Q_OBJECT
public:
    static constexpr int kImageJobPushIntervalMs = 10;
    static constexpr int kOutputJobPushIntervalMs = 5;

    // renderProvider serves both jobs' tasks; renderState holds the sides
    // (created here when null). processingOptions: bit 0 set when optical
    // corrections are allowed for the image. receiver gets every task's
    // results. zoomFactor is the document engine's, not owned, may be null.
    // initialAfterParameters, when not empty, become the after side's.
    CProcessEngineJobsPool(const QSharedPointer<IQovAgentProvider>& renderProvider,
                           const QSharedPointer<CProcessEngineRenderState>& renderState, int processingOptions,
                           QObject* receiver, const ThreadSafeVariable<double>* zoomFactor,
                           const Qov::Dictionary& initialAfterParameters);
    // The pool of an opened image: a render provider (one kept target for the
    // after previews) and a second agent for the synchronous geometry
    // queries, both over the image; the orientation and the processing
    // options come from the image's description, the default crop is
    // computed at once.
    CProcessEngineJobsPool(const QovImageProxyPtr& image, QObject* receiver,
                           const ThreadSafeVariable<double>* zoomFactor, const Qov::Dictionary& initialAfterParameters);
    // The document engine's pool: fileFormat is the opened file's
    // Qov::FileFormat; with useMetadataOrientation the image orientation is
    // the metadata's, else 1; imageFlags replace the image's own description
    // flags (a host plug-in clears some).
    CProcessEngineJobsPool(const QovImageProxyPtr& image, int fileFormat, bool useMetadataOrientation, int imageFlags,
                           QObject* receiver, const ThreadSafeVariable<double>* zoomFactor,
                           const Qov::Dictionary& initialAfterParameters);
    // Cancels the image work and the preset thumbnails, stops both jobs with
    // waiting, then lets them go.
    ~CProcessEngineJobsPool() override;

    // Takes ownership (null: nothing). Image tasks go to the image job after
    // the work they supersede is dropped and updateOfCurrentRotationRequired
    // is emitted; preset thumbnails (but "default") of an opened image go to
    // its thumbnail workers, which render several at once and yield to the
    // image job; every other task waits in the output job's pending list.
    void addTask(CBaseTask* task, const QVariant& userData = QVariant());
    // An image task that waits for the requests to settle: it goes the way
    // of addTask once no task came this way for the settle interval (each
    // one restarts the wait). Meanwhile it counts as the image job's work,
    // and a task added that supersedes its kind drops it. Null: nothing.
    void addTaskWhenSettled(CBaseTask* task);
    // Negative counts as 0; a wait under way starts again.
    void setSettleInterval(int intervalMs);
    // The tasks waiting for the requests to settle go on now.
    void handOnSettlingTasks();
    // Drops the image tasks of the kinds (CImageProcessingRemover), held,
    // pending or queued; cancelRunning cancels the running one too.
    void removeImageTasks(int mask, bool cancelRunning);
    // Drops and cancels preset thumbnails of those ids (all but "default"
    // when empty).
    void removeThumbnailTasks(const QStringList& presetIds);

    // Clears the render provider's calibration module on the processing
    // thread, between two tasks; the caller's thread waits (processing
    // events, user input excluded) until it is done. True when cleared: the
    // calibration flag and "DCVCustomActive" then read false. False when the
    // provider refused or the pool is stopped (nothing changed).
    bool removeCafModule();
    // Installs a module the caller loaded on both agents (the render agent's
    // the same way), to render the after parameters as they are: a
    // "DCVCustomActive" they hold (the lens corrections' switch the user
    // left) is kept. True when set: the calibration flag then reads true and
    // the default crop is recomputed. The saver program renders this way.
    bool applyCafModuleToRenderProvider(const Qov::CalibrationModule* module);
    // Has the calibration-module manager choose the image's module (cafId,
    // or its own choice when empty) and installs it on both agents; the
    // render agent's module changes on the processing thread between two
    // tasks. True when installed (the default crop is then recomputed); false
    // when optical corrections are off for the image, the manager is not
    // running or no module fits.
    bool installCafModule(const QString& cafId = QString());

    // Also while a task waits for the requests to settle.
    bool isImageJobBusy() const;
    // The output job or the thumbnail workers have work.
    bool isOutputJobBusy() const;

    // ---- IImageProcessingDataProvider ----
    QSize imageSize() const override;
    const QovImageProxyPtr& initialImage() const override;
    const Qov::CalibrationModule* cafModule() const override;
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override;
    // The opened file's Qov::FileFormat; -1 when not known.
    int inputFormat() const;

    // Copies under the side's lock. Any thread.
    Qov::Dictionary beforeDictionary() const override;
    Qov::Dictionary afterDictionary() const override;
    // Replace a side's parameters under its lock.
    void setBeforeDictionary(const Qov::Dictionary& dictionary);
    void setAfterDictionary(const Qov::Dictionary& dictionary);
    // The after parameters taken when a correction tool became active;
    // empty while none is.
    Qov::Dictionary pendingDictionary() const;
    void setPendingDictionary(const Qov::Dictionary& dictionary);

    int currentOrientation() const override;
    void setCurrentOrientation(int orientation);
    int imageOrientation() const override;
    // Bit 0 cleared while no calibration module is applied.
    int processingOptions() const override;
    double zoomFactor() const override;

    // ---- Synchronous queries, on the caller's thread (geometry agent) ----

    // The crop in effect, fractions {x, y, w, h}: the pending dictionary's
    // when asked and set, else the after parameters' (ignored while the
    // horizon tool is active), else the default crop. Oriented: mapped to
    // the current orientation.
    Qov::ValueArray getCropRect(bool oriented, bool fromPendingDictionary) const override;
    // Maps a crop between the image frame and the frame seen with the
    // orientation (forward: image to seen).
    static Qov::ValueArray rotateCropRect(const Qov::ValueArray& crop, int orientation, bool forward);
    // The engine's automatic crop of the current picture without
    // orientation and user crop.
    Qov::ValueArray defaultCropRect() const override;
    void recalculateDefaultCropRect();
    // Output parameters of a mode-2 target; empty for empty parameters or
    // without geometry agent.
    Qov::Dictionary prepareOutputParameters(const Qov::Dictionary& parameters);
    // KeystoningHorizon of the after (or non-empty pending) parameters; 0 when absent.
    double keystoningHorizon(bool fromPendingDictionary) const override;
    Qov::Dictionary removeDefaultParameters(const Qov::Dictionary& parameters) const override;
    // The processed picture's size for the current parameters; computed
    // sizes are remembered by geometry. The last rendered size (or -1, -1)
    // when the engine cannot tell.
    Qov::Size getSizeOfProcessedBeforeImage();
    Qov::Size sizeOfProcessedAfterImage();
    // How many sizes the engine had to compute so far.
    int computedProcessedSizes() const;
    // Points of the after picture between two coordinate spaces; empty when
    // one cannot be projected.
    QList<QPointF> projectPointCoordinates(const std::string& from, const std::string& to, const QList<QPointF>& points,
                                           bool refine);
    QList<QPointF> projectPointCoordinates(bool inputToOutput, const QList<QPointF>& points, bool refine);

    // ---- The open image's pixels (caller's thread, geometry agent) ----

    // The luminosity map's gray level 0..1 around a point of the picture; 0
    // when the engine cannot tell.
    float getGrayLevelAtPoint(const QPointF& point);
    // The mean colour around a point of the picture (radius 5), in the
    // framework's default colour space; zero components when it cannot tell.
    Qov::Color colorAtPoint(const QPointF& point);
    // One brush stamp, (2 size + 1) pixels square, ARGB32.
    QImage getBrushImage(const BrushParameters& brush);
    // The white balance that makes the colour neutral; empty without metadata.
    std::optional<Qov::Metadata::WhiteBalanceEntry> getWhiteBalanceFromColor(const Qov::Color& color);
    // "AsShot", the camera's presets, then "ManualTemp" (as-shot values);
    // empty when the image records no as-shot balance.
    std::vector<Qov::Metadata::WhiteBalanceEntry> getWhiteBalancePresets() const;

    CProcessEngineRenderState& renderState() const;
    CProcessEngineJob& imageJob() const;
    CProcessEngineJob& outputJob() const;

    // Whether tasks of this type belong to the image job.
    static bool isImageTaskType(int type);

signals:
    void updateOfCurrentRotationRequired();

private:
    // Runs a calibration installer for the render provider on a job of its
    // own and waits for it; answers the provider's result.
    bool runCafInstaller(const Qov::CalibrationModule* module);
    // synchronous: set the render agent's module directly (only while no
    // task of the image can run, i.e. during construction).
    bool installCafModuleOnImage(bool synchronous, const QString& cafId);
    // Gives the module to the geometry agent and the render agent: what
    // every way of installing a module shares.
    bool attachCafModule(const Qov::CalibrationModule* module, bool synchronous);

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
