#pragma once

// The document engine as the rest of the program sees it: the open image's
// parameters, every render request of the user interface, saving, rotation,
// snapshots and the document state for undo. All operations run on the main
// thread. The defaults given here are the answers without an open image; the
// engine overrides every one of them.

#include <interfaces/serializableInterface.h>
#include <correctionEngine/CETypedef.h>
#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>
#include <processEngine/ProcessEngineResults.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/ValueArray.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <string>
#include <vector>

struct BrushParameters;
class CHistogramData;
class IExternalImageSaver;
class ProcessEngineSignals;
namespace Qov {
class Color;
}
class QObject;
using CHistogramDataPtr = QSharedPointer<CHistogramData>;

class IProcessEngine : public ISerializableInterface
{
public:
    virtual ~IProcessEngine() = default;

    virtual int imageFlags() const { return 0; }

    // ---- Parameters (engine keys as 8-bit text) ----
    virtual void onCEPropertyIntChanged(const std::string& /*key*/, int /*value*/) {}
    virtual void onCEPropertyFloatChanged(const std::string& /*key*/, double /*value*/) {}
    virtual void onCEPropertyStringChanged(const std::string& /*key*/, const QString& /*value*/) {}
    virtual void onCEPropertyBoolChanged(const std::string& /*key*/, bool /*value*/) {}
    virtual void onCEPropertyMapChanged(const std::string& /*key*/, const Qov::Dictionary& /*value*/) {}
    virtual void onCEPropertyValueArrayChanged(const std::string& /*key*/, const Qov::ValueArray& /*value*/) {}
    virtual void onCERemoveProperty(const std::string& /*key*/) {}
    virtual void forceProcessImage() {}
    virtual bool addCEDictionaryParameters(const Qov::Dictionary& /*parameters*/) { return false; }

    // ---- Masks, opening, saving ----
    virtual void processLoResMaskImage(std::optional<int> /*maskIndex*/) {}
    virtual void processHiResMaskImage(const QRectF& /*rect*/) {}
    virtual void cancelImageProcessing() {}
    virtual void resetBeforeOpen() {}
    // Starts reading a file the next openFile will open, so the read runs
    // while the caller does other work.
    virtual void prefetchFile(const QString& /*path*/) {}
    virtual bool openFile(const QString& /*path*/, bool /*bInPluginMode*/ = false,
                          const Qov::Dictionary& /*initialAfterParams*/ = Qov::Dictionary(),
                          QString* /*strError*/ = nullptr)
    {
        return false;
    }
    virtual void saveOpenedFile(const QString& /*path*/, int /*jpgCompression*/, bool /*tiffCompress*/,
                                bool /*tiffConvert*/, Qov::FileFormat /*fileFormat*/,
                                IExternalImageSaver* /*pExternalSaver*/ = nullptr)
    {
    }
    virtual bool saveOpenedFileSync(const QString& /*path*/, int /*jpgCompression*/, bool /*tiffCompress*/,
                                    bool /*tiffConvert*/, Qov::FileFormat /*fileFormat*/, bool /*bBlockUserInput*/)
    {
        return false;
    }
    virtual bool openPhotoshopImage(const QovImageProxyPtr& /*image*/, Qov::FileFormat /*fileFormat*/) { return false; }
    virtual PixelDataPtr processOpenedImageForPS() { return PixelDataPtr(); }
    // Whether going from the old to the new serialized engine state needs
    // the image to be processed again.
    virtual bool isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const = 0;

    // ---- Renders ----
    virtual void processLoResBeforeImage() {}
    virtual void processLoResAfterImage() {}
    virtual void processHiResImage(bool /*isBefore*/, const QRectF& /*rect*/) {}
    virtual void processLoupeRect(bool /*isBefore*/, const QRectF& /*rect*/) {}
    virtual void processResultImageForPrinting(double /*outputWidth*/, double /*outputHeight*/,
                                               const QString& /*outputSizeUnit*/, int /*outputResolutionInDPI*/)
    {
    }

    // ---- Orientation and sizes ----
    virtual void calculateImageSize() {}
    virtual bool rotateImageFromInitialState(ImageOrientation /*direction*/) { return false; }
    virtual bool rotateImageFromCurrentState(OrientationChangeAction /*direction*/) { return false; }
    virtual void resetRotation() {}
    virtual ImageOrientation getCurrentImageRotation() const { return ImageOrientation(); }
    virtual ImageOrientation getInitialImageRotation() const { return ImageOrientation(); }
    virtual CHistogramDataPtr getHistogramData(bool /*bForBeforeImage*/) const { return CHistogramDataPtr(); }
    virtual QSize getSizeOfProcessedBeforeImage() const { return QSize(-1, -1); }
    virtual QSize getSizeOfProcessedAfterImage() const { return QSize(-1, -1); }

    // ---- Parameters and queries ----
    virtual Qov::Dictionary getCurrentParameters() const { return Qov::Dictionary(); }
    virtual Qov::Dictionary getBeforeParameters() const { return Qov::Dictionary(); }
    virtual Qov::Dictionary getAfterParameters() const { return Qov::Dictionary(); }
    virtual QSize getOriginalImageSize() const { return QSize(-1, -1); }
    virtual bool setCropRect(const Qov::ValueArray& /*cropRect*/) { return false; }
    virtual Qov::ValueArray getCropRect(bool /*oriented*/, bool /*fromToolBase*/) const;
    virtual void setKeystoningHorizon(double /*fVal*/, bool /*force*/ = false) {}
    virtual double getKeystoningHorizon(bool /*fromToolBase*/) const { return 0.0; }
    virtual QList<QPointF> projectPointCoordinates(const QList<QPointF>& /*points*/, const std::string& /*from*/,
                                                   const std::string& /*to*/, int /*option*/)
    {
        return {};
    }
    virtual QList<QPointF> projectPointCoordinates(const QList<QPointF>& /*points*/, int /*direction*/, int /*option*/)
    {
        return {};
    }
    virtual bool processPresetThumbnail(const QString& /*presetId*/, const QSize& /*size*/, quint64 /*version*/)
    {
        return false;
    }
    virtual void cancelPresetThumbnails(const QStringList& /*ids*/) {}
    virtual void clearDictionaries() {}
    virtual void clearAfterImageParams(bool /*removeCrop*/ = true) {}
    virtual void getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const { isRaw = isPocketa = isKind2 = false; }
    virtual bool isAfterImageModified() const { return false; }
    // The camera's white balances: "AsShot", its presets, then "ManualTemp".
    virtual std::vector<Qov::Metadata::WhiteBalanceEntry> getWhiteBalancePresets() const { return {}; }
    // The luminosity map's grey level (0 to 1) around a point of the picture.
    virtual std::optional<float> getGrayLevelAtPoint(const QPointF& /*point*/) { return std::nullopt; }
    // The picture's colour around a point, its three components.
    virtual Qov::ValueArray getColorAtPoint(const QPointF& /*point*/) { return Qov::ValueArray(); }
    // One brush stamp, (2 size + 1) pixels square.
    virtual QImage getBrushImage(const BrushParameters& /*brush*/) { return QImage(); }
    virtual std::optional<Qov::Metadata::WhiteBalanceEntry> getWhiteBalanceFromColor(const Qov::Color& /*color*/)
    {
        return std::nullopt;
    }
    // An image is open.
    virtual bool isPictureLoaded() const = 0;
    virtual bool isProcessingActive(ProcessingTypes /*types*/ = ProcessingTypes(ImageProcessing
                                                                                | OutputProcessing)) const
    {
        return false;
    }
    virtual QObject* object() { return nullptr; }
    virtual QObject* qobject() { return nullptr; }
    virtual ProcessEngineSignals* signalsObject() { return nullptr; }
    virtual void setZoomFactor(double /*zoomFactor*/) {}
    virtual double zoomFactor() const { return 1.0; }

    // ---- Calibration, reprocessing, snapshots ----
    virtual bool installCafModule(const QString& /*cid*/, bool /*bAlsoReprocessBeforeAndAfterImages*/ = true)
    {
        return false;
    }
    virtual bool removeCafModule(bool /*bAlsoReprocessBeforeAndAfterImages*/ = true) { return false; }
    virtual void reprocessAfterImage(bool /*resetHiResRegion*/) {}
    virtual void reprocessBeforeImage(bool /*resetHiResRegion*/) {}
    virtual void createSnaphot(const QUuid& /*snapshotId*/, const Qov::Dictionary* /*pSrcSnapshotParams*/ = nullptr) {}
    virtual void deleteSnapshot(const QUuid& /*snapshotId*/) {}
    virtual void updateSnapshot(const QUuid& /*snapshotId*/, bool /*isCurrent*/) {}
    virtual void recallSnapshot(const QUuid& /*snapshotId*/) {}
    // Renders the snapshot's image again with its current settings.
    virtual void reprocessSnapshot(const QUuid& /*snapshotId*/, bool /*isCurrent*/) {}
    virtual void createImageForSnapshot(const QUuid& /*snapshotId*/) {}

    // ---- Image information ----
    virtual Qov::FileFormat inputFormat() const { return Qov::kFileFormatUnknown; }
    virtual Qov::SampleType inputImageSampleType() const { return Qov::SampleType(0); }
    // tagId: a Qov::Metadata::Tag.
    virtual QString metadataValueAsText(int /*tagId*/) const { return QString(); }
};

inline Qov::ValueArray IProcessEngine::getCropRect(bool, bool) const
{
    return Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(1.0), Qov::Value(1.0)};
}
