#pragma once

// The one place where the document engine builds its output tasks (saves,
// the host render, snapshot images, preset thumbnails, print renders) and
// reads histograms from render output parameters. The snapshot and preset
// thumbnail factories are defined beside their tasks (tasks/SnapshotTasks.cpp),
// so that the save path links none of their image code.

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>

#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>

class CBaseTask;
class IImageProcessingDataProvider;
class QObject;

namespace ProcessEngineOutput {

CBaseTask* makeSaveToFileTask(IImageProcessingDataProvider* provider, const QString& path, int jpegQuality,
                              bool tiffCompress, bool tiffConvert, int fileFormat);
CBaseTask* makeSnapshotTask(IImageProcessingDataProvider* provider, const QUuid& snapshotId,
                            const Qov::Dictionary& dictionary);
CBaseTask* makePresetThumbnailTask(IImageProcessingDataProvider* provider, const QString& presetId, const QSize& size,
                                   quint64 version);
CBaseTask* makePrintTask(IImageProcessingDataProvider* provider, double outputWidth, double outputHeight,
                         const QString& outputSizeUnit, int outputResolution);

// Renders the open image for the host at full size through the pool's output
// queue and waits (user input excluded) until the task delivered or failed.
// addTask hands the task to the pool. Empty on failure; waitOk tells whether
// the wait ended by a delivery.
PixelDataPtr renderForHost(IImageProcessingDataProvider* provider, bool eightBit,
                           const std::function<void(CBaseTask*)>& addTask, bool& waitOk,
                           QovImageProxyWeakPtr& renderedImage);

} // namespace ProcessEngineOutput
