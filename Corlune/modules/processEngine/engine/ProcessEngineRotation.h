#pragma once

// The orientation of the open image. A rotation writes the new orientation
// into both sides' parameters at once and renders both previews at it in one
// task; whoever waits for a rotation is always answered by rotationCompleted,
// exactly once: with success when the previews arrive, with failure when the
// task never reports, a newer rotation or a reset overtakes it, or another
// image opens. It also announces the sides' processed sizes, which depend on
// the orientation. Its signals are the document engine's.

#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>

#include <QObject>
#include <QSize>

class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CProcessEnginePreviews;
class ImageLowResProcessingResult;

class CProcessEngineRotation final : public QObject
{
    Q_OBJECT
public:
    CProcessEngineRotation(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                           CProcessEnginePreviews& previews);

    // False without an image or when the orientation is the current one.
    bool rotateImageFromInitialState(ImageOrientation direction);
    // Sets the orientation without rendering the previews (an image opened only to be saved);
    // nothing waits for it, so rotationCompleted is not sent.
    void setOrientationWithoutPreviews(ImageOrientation direction);
    bool rotateImageFromCurrentState(OrientationChangeAction direction);
    // Back to the image's own orientation, without rendering.
    void resetRotation();
    // Answers the rotation on its way, if any, with rotationCompleted.
    void finishRotation(bool success);
    // Writes the current orientation into both sides' parameters, and the
    // horizon into the after side's.
    void updateCurrentRotation();

    // Emit the sides' processed sizes (announceSizes: both; nothing without
    // an image).
    void announceSizes();
    void announceBeforeSize();
    void announceAfterSize();

    // ---- Results, on the main thread ----
    void onRotationFinished(const QovImageProxyWeakPtr& image, ImageOrientation orientation,
                            const ImageLowResProcessingResult& before, const ImageLowResProcessingResult& after);
    void onRotationFailed(const QovImageProxyWeakPtr& image, ImageOrientation orientation);

signals:
    void rotationChanged(ImageOrientation currRotation);
    void rotationCompleted(bool success);
    void beforeImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);
    void afterImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);

private:
    // Writes the orientation into the pool and both sides' parameters (the
    // document's setOrientation) and announces it; an image must be open.
    void setOrientation(ImageOrientation direction, bool announce = true);

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    CProcessEnginePreviews& m_previews;
    bool m_inProgress = false;
};
