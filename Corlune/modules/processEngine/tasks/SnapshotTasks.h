#pragma once

// Small renders of the open image with a dictionary other than the current
// one, for lists. Both render with correction mode 3 on the job's provider
// and emit a QImage over the render's pixels (the receiver, on the main
// thread, makes the pixmap); neither emits the processing signals, but for
// the thumbnail of the preset "default".
//
// CProcessEngineSnapshotTask (provider, snapshot id, snapshot dictionary):
//   type 603, id "SnapshotTaskId"; a queued one is replaced only by a newer
//   one for the same snapshot. Renders the dictionary turned by its output
//   orientation (the open image's when it holds none), at least 500 by 500
//   pixels, and sends the picture turned back as the file stores it. Emits
//   imageForSnapshotCreated(image, snapshot id, picture); connected to the
//   receiver's onImageForSnapshotCreated.
//
// CProcessEnginePresetThumbnailTask (provider, preset id, thumbnail size,
//   version): type 1 for the preset "default" (runs before everything,
//   image job), else 800 (the thumbnail workers of an opened image, else
//   the output job); id = the preset id. Renders the
//   preset's parameters over "default" with the open image's orientation,
//   crop, horizon and crop ratio (its light leak on the preset's side of the
//   picture as shown) and without noise reduction, at the largest
//   reduction that keeps the cropped picture at least the thumbnail size
//   (full scale for a size below 1). Emits thumbnailCreated(image, preset id,
//   picture, version); connected to the receiver's onThumbnailCreated. A
//   preset found nowhere renders nothing and emits nothing.

#include "ProcessEngineOutputTask.h"

#include <correctionEngine/ImageOrientation.h>

#include <QImage>
#include <QUuid>

class CProcessEngineSnapshotTask : public CProcessEngineOutputTask
{
    Q_OBJECT
public:
    CProcessEngineSnapshotTask(IImageProcessingDataProvider* provider, const QUuid& snapshotId,
                               const Qov::Dictionary& dictionary);

    const QUuid& snapshotId() const { return m_snapshotId; }

    int type() const override;
    bool hasSameId(const CBaseTask* other) const override;
    void connectResultSignals(QObject* receiver) override;
    bool emitsProcessingSignals() const override;
    Qov::Dictionary getDictionaryParameters() override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

signals:
    void imageForSnapshotCreated(const QovImageProxyWeakPtr& pInitialImagePtr, QUuid s_id, QImage snapshot);

private:
    QUuid m_snapshotId;
    Qov::Dictionary m_dictionary;
    // The orientation the picture is rendered with, undone on the result.
    ImageOrientation m_renderedOrientation;
};

class CProcessEnginePresetThumbnailTask : public CProcessEngineOutputTask
{
    Q_OBJECT
public:
    CProcessEnginePresetThumbnailTask(IImageProcessingDataProvider* provider, const QString& presetId,
                                      const QSize& thumbnailSize, quint64 version);

    const QSize& thumbnailSize() const { return m_thumbnailSize; }
    quint64 version() const { return m_version; }
    bool isDefault() const { return m_isDefault; }

    int type() const override;
    bool isSameTask(const CBaseTask* other) const override;
    void connectResultSignals(QObject* receiver) override;
    bool emitsProcessingSignals() const override;
    // Also sets the scale.
    Qov::Dictionary getDictionaryParameters() override;
    // Option 4 is cleared for "default" and while the crop or horizon tool
    // is active.
    int processingOptions() const override;
    // Null for a preset found nowhere: nothing is rendered, and its empty
    // settings are not completed for a render.
    bool needsVQCorrections() const override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

signals:
    void thumbnailCreated(const QovImageProxyWeakPtr& pInitialImagePtr, QString id, QImage image, quint64 nVersion);

private:
    QSize m_thumbnailSize;
    quint64 m_version;
    bool m_isDefault;
    bool m_presetFound = true;
};
