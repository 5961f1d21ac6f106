/*
 * Lets the user crop the picture with a frame laid over the scene and passes the result to the
 * process engine. setScene and setProcessEngine must come first; resetBeforeOpen then builds the
 * scene items, and activate loads the engine's crop and ratio. Signals from the frame and the pane
 * change the working values, apply turns the frame into the engine's crop, and cancel sends back
 * the saved one. Crop and ratio each exist as a working and a saved value, and serialize and
 * deserialize carry both along with the frame.
 */
#include "CropCorrection.h"

#include "CropGraphicsItems.h"
#include "CropGraphicsRect.h"
#include "CropRatios.h"
#include "CropSizeLabel.h"
#include "CropToolPane.h"

#include <vqCorrection/CorrectionHost.h>

#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <keys/undoActionNames.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngine.h>
#include <undo/UndoController.h>
#include <vqZoomController/ZoomController.h>

#include <QGraphicsItemGroup>
#include <QGraphicsScene>

namespace {

constexpr char kCropRatioKey[] = "CropRatio";
constexpr char kActiveCorrectionKey[] = "ActiveCorrectionID";
// Lower limit, in scene units, of the shrinking search in adjustCurrentCropRectToNewCropRatio.
constexpr double kMinimumFittedHeight = 32;

// The keys are shared by serialize and deserialize, which asserts that each is present. Their
// spelling is part of the stored state: after a change, values written under the old string would
// not be found.
const QString kSceneSize = QStringLiteral("sceneSizeAfterProcessing");
const QString kNormalisedPos = QStringLiteral("cropRectNormolizedPos");
const QString kNormalisedSize = QStringLiteral("cropRectNormolizedSize");
const QString kFrameConnected = QStringLiteral("sizeLabelConnectedToRect");
const QString kCropRatio = QStringLiteral("cropRatio");
const QString kSavedCropRatio = QStringLiteral("savedCropRatio");
const QString kCropArray = QStringLiteral("cropRectArray");
const QString kSavedCropArray = QStringLiteral("savedCropRectArray");
const QString kRotated = QStringLiteral("cropRectRotatedOnScene");

// Callers change the engine and the frame before calling this, so that the undo step captures the
// new state.
void record(const char* text)
{
    CUndoController::instance().createUndoCommand(QString::fromLatin1(text));
}

bool hasArea(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// The empty array (the engine's default crop) travels as the null rectangle
// and comes back empty, never as a crop of no area.
QRectF cropAsRect(const Qov::ValueArray& crop)
{
    return crop.Count() == 4 ? CeUtils::qovCropToQRectF(crop) : QRectF();
}

Qov::ValueArray rectAsCrop(const QRectF& rect)
{
    return hasArea(rect) ? CeUtils::qRectFToQovCrop(rect) : Qov::ValueArray();
}

// Testing the corners is enough for a convex polygon. An empty polygon contains no point and gives
// false, so a caller for whom empty means no limit must test that first.
bool cornersInside(const QRectF& rect, const QPolygonF& polygon)
{
    for (const QPointF& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        if (!polygon.containsPoint(corner, Qt::OddEvenFill))
            return false;
    }
    return true;
}

// ratio is width / height: height 100 with ratio 1.5 gives 150 x 100 around the old centre.
QRectF withHeight(const QRectF& rect, double height, double ratio)
{
    QRectF r(0, 0, ratio * height, height);
    r.moveCenter(rect.center());
    return r;
}

} // namespace

CCropCorrection::CCropCorrection() = default;

CCropCorrection::~CCropCorrection()
{
    // The frame belongs to the scene, which may outlive the tool.
    if (m_frame)
        m_frame->forgetOwner();
}

QUuid CCropCorrection::uuid() const
{
    return CorrectionToolIds::kCrop;
}

QString CCropCorrection::iconPath() const
{
    return QStringLiteral(":/icons/crop/icons-crop-transparent.svg");
}

QWidget* CCropCorrection::toolPanel()
{
    ASSERT(m_pane);
    return m_pane.get();
}

QGraphicsItem* CCropCorrection::itemsGroup()
{
    ASSERT(m_scene);
    // The group goes with the scene's items when the scene is emptied.
    return m_frame ? m_group : nullptr;
}

// For null or another kind of engine the cast gives null and nothing is connected.
void CCropCorrection::setProcessEngine(IProcessEngine* engine)
{
    CBaseCorrection::setProcessEngine(engine);
    // While the picture is straightened the frame follows the engine's crop.
    if (auto* document = dynamic_cast<CProcessEngine*>(engine))
        connect(document, &CProcessEngine::trasformOutParamsSignalWasSent, this,
                &CCropCorrection::onTrasformOutParamsSignalWasSent);
}

// Meant to be called once, as the second assertion shows. The pane is created here, so toolPanel
// and resetBeforeOpen depend on this call.
void CCropCorrection::setScene(QGraphicsScene* scene)
{
    ASSERT(scene);
    ASSERT(!m_scene);
    m_scene = scene;
    m_pane = std::make_unique<CCropToolPane>();
    connect(m_pane.get(), &CCropToolPane::aspectRatioChanged, this, &CCropCorrection::onAspectRatioChanged);
}

QRectF CCropCorrection::sceneRect() const
{
    return m_scene ? m_scene->sceneRect() : QRectF();
}

QSize CCropCorrection::sourceSize() const
{
    return m_processEngine ? m_processEngine->getOriginalImageSize() : QSize();
}

// Needs the engine as well, because the reset at the end returns early without one.
void CCropCorrection::resetBeforeOpen()
{
    ASSERT_X_RETURN(m_scene && m_pane, "No scene or pane");
    m_group = m_scene->createItemGroup({});
    m_group->setZValue(1000);
    // Lets the child items receive their own mouse events, which the group would otherwise handle
    // itself.
    m_group->setHandlesChildEvents(false);
    m_group->setVisible(false);
    m_frame = new CCropRect(this, m_group);
    m_frame->setShowGrid(m_pane->isGridShown());
    connect(m_pane.get(), &CCropToolPane::showGrid, m_frame.data(), &CCropRect::setShowGrid);
    m_overlay = new CCropOverlayRect;
    // Sized before it joins the scene, so the scene's index files it where it paints.
    m_overlay->onSceneRectChanged(m_scene->sceneRect());
    m_group->addToGroup(m_overlay);
    m_overlay->setPos(0, 0);
    connect(m_scene, &QGraphicsScene::sceneRectChanged, m_overlay, &CCropOverlayRect::onSceneRectChanged);
    connect(m_frame.data(), &CCropRect::rectMovedOnScene, m_overlay, &CCropOverlayRect::onCropRectChanged);
    connect(m_pane.get(), &CCropToolPane::backgroundOpacityChanged, m_overlay, &CCropOverlayRect::setBackgroundOpacity);
    m_sizeLabel = new CCropSizeLabel(m_group);
    connect(m_frame.data(), &CCropRect::rectMovedOnScene, m_sizeLabel, &CCropSizeLabel::onCropRectChanged);
    connect(m_frame.data(), &CCropRect::showToolTip, m_sizeLabel, &CCropSizeLabel::onCropRectChanged);
    // The new frame has no connections to this tool's slots yet; false makes activate add them.
    m_frameConnected = false;
    m_savedCropRatio = m_cropRatio = 0;
    m_cropRectRotatedOnScene = false;
    updateToolPaneRatio(0);
    reset();
}

// Does not test the engine; activate, apply and cancel do so before they call it.
void CCropCorrection::setActiveInEngine(bool active)
{
    m_processEngine->onCEPropertyStringChanged(kActiveCorrectionKey, active ? id() : QString());
}

void CCropCorrection::activate()
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    // Read before the empty crop is set further down, or that empty crop could be saved as the one
    // cancel restores.
    m_savedCropRectArray = m_cropRectArray = m_processEngine->getCropRect(true, false);
    setActiveInEngine(true);
    m_savedCropRatio = m_cropRatio = m_processEngine->getAfterParameters().GetValueForKey(kCropRatioKey).AsDouble();
    updateToolPaneRatio(m_cropRatio);
    // While the tool is active the engine renders the whole picture.
    m_processEngine->setCropRect(Qov::ValueArray());
    if (m_frame) {
        m_frame->updatedRectFromCorrection();
        // Without this flag each activation would connect the frame again, and
        // onCropRectWasRotated, run twice for one turn, would flip its flag back.
        if (!m_frameConnected) {
            connect(m_frame.data(), &CCropRect::rectWasRotated, this, &CCropCorrection::onCropRectWasRotated);
            connect(m_frame.data(), &CCropRect::rectMovedManually, this, &CCropCorrection::onCropRectMoved);
            connect(m_frame.data(), &CCropRect::userDoubleClick, this, &CCropCorrection::onUserCropRectDoubleClick);
            m_frameConnected = true;
        }
        m_frame->setMoveCursor();
    }
    record(UndoActionNames::kCropCorrectionActivated);
}

Qov::ValueArray CCropCorrection::frameAsCrop() const
{
    const QRectF bounds = sceneRect();
    // Without a frame or a scene area there is nothing to divide by, so the stored crop is kept.
    if (!m_frame || !hasArea(bounds))
        return m_cropRectArray;
    // Scene units become fractions of the scene: in a 400 x 200 scene, a 200 x 100 frame at (100,
    // 50) gives position 0.25, 0.25 and size 0.5, 0.5.
    const QRectF r = m_frame->frame();
    return CeUtils::qRectFToQovCrop(QRectF(r.x() / bounds.width(), r.y() / bounds.height(), r.width() / bounds.width(),
                                           r.height() / bounds.height()));
}

// With afterReset the tool stays active and goes back to the default crop; otherwise the frame
// becomes the crop and the tool is switched off in the engine.
void CCropCorrection::apply(bool afterReset)
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    if (!m_frame) {
        if (!afterReset)
            setActiveInEngine(false);
        return;
    }
    if (!afterReset) {
        // The saved pair is updated too, so a later cancel returns to this crop and not to an
        // older one.
        m_savedCropRectArray = m_cropRectArray = frameAsCrop();
        m_savedCropRatio = m_cropRatio;
    } else {
        m_savedCropRectArray = m_cropRectArray = Qov::ValueArray();
        m_savedCropRatio = m_cropRatio = 0;
        updateToolPaneRatio(0);
        m_cropRectRotatedOnScene = false;
        // reset reads m_cropRectArray from the engine again, so that value is what setCropRect
        // gets below. It also records a step of its own, before the one at the end of this method.
        reset();
    }
    const bool changed = m_processEngine->setCropRect(m_cropRectArray);
    if (!afterReset)
        setActiveInEngine(false);
    // The cropped picture is fitted to the view again when it arrives.
    if (changed && !afterReset)
        CZoomController::instance().setFitEnabled(false);
    // Stored under the key that activate reads, which is how the ratio survives until the tool is
    // next used.
    m_processEngine->onCEPropertyFloatChanged(kCropRatioKey, m_cropRatio);
    // The step holds the engine's state, the new crop with it.
    record("Crop correction applied");
}

// Sends the saved crop and ratio back to the engine; the frame item itself is not moved.
void CCropCorrection::cancel()
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    m_cropRatio = m_savedCropRatio;
    updateToolPaneRatio(m_savedCropRatio);
    m_cropRectArray = m_savedCropRectArray;
    m_processEngine->onCEPropertyFloatChanged(kCropRatioKey, m_savedCropRatio);
    setActiveInEngine(false);
    const bool changed = m_processEngine->setCropRect(m_savedCropRectArray);
    record("Crop correction canceled");
    if (changed)
        CZoomController::instance().setFitEnabled(false);
}

// The saved crop and ratio are left alone, so a cancel after a plain reset still restores them.
void CCropCorrection::reset()
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    ASSERT_X_RETURN(m_frame, "null crop rect");
    m_cropRatio = 0;
    m_cropRectRotatedOnScene = false;
    updateToolPaneRatio(0);
    m_processEngine->onCEPropertyFloatChanged(kCropRatioKey, 0);
    m_cropRectArray = m_processEngine->getCropRect(true, false);
    m_frame->updatedRectFromCorrection();
    record("Crop correction reseted");
}

// The frame is stored as fractions of the scene, so it can be restored on a scene of another size.
// The crops go through cropAsRect, and deserialize turns them back with rectAsCrop.
QByteArray CCropCorrection::serialize() const
{
    if (!m_frame)
        return {};
    const QRectF bounds = sceneRect();
    const QRectF r = m_frame->frame();
    // A scene without extent divides by 1 instead of 0.
    const double w = bounds.width() > 0 ? bounds.width() : 1;
    const double h = bounds.height() > 0 ? bounds.height() : 1;
    const QSize sceneSize = m_processEngine ? m_processEngine->getSizeOfProcessedAfterImage() : QSize();
    return writeState({{kSceneSize, sceneSize},
                       {kNormalisedPos, QPointF(r.x() / w, r.y() / h)},
                       {kNormalisedSize, QSizeF(r.width() / w, r.height() / h)},
                       {kFrameConnected, m_frameConnected},
                       {kCropRatio, m_cropRatio},
                       {kSavedCropRatio, m_savedCropRatio},
                       {kCropArray, cropAsRect(m_cropRectArray)},
                       {kSavedCropArray, cropAsRect(m_savedCropRectArray)},
                       {kRotated, m_cropRectRotatedOnScene}});
}

// The order matters: the scene size is settled first because the stored fractions are scaled by
// it, then the frame is placed, and only then do the signals carry its position or rectangle.
void CCropCorrection::deserialize(const QByteArray& bytes, bool, const QString& text)
{
    if (!m_frame)
        return;
    const QVariantMap own = readState(bytes);
    for (const QString& key : {kSceneSize, kNormalisedPos, kNormalisedSize, kFrameConnected, kCropRatio,
                               kSavedCropRatio, kCropArray, kSavedCropArray, kRotated})
        ASSERT_X(own.contains(key), "Missing " << key);
    const QSizeF stateScene = own.value(kSceneSize).toSize();
    QRectF bounds = sceneRect();
    enum class SceneChange
    {
        None,
        Enlarge,
        Shrink
    } change = SceneChange::None;
    // A state written without an engine holds QSize(), which is -1 by -1, so it fails the area
    // test and the scene stays as it is.
    if (!UndoActionNames::isCropFrameChange(text) && hasArea(QRectF(QPointF(), stateScene))
        && stateScene != bounds.size()) {
        // One larger side is enough: a 1000 x 3000 state on a 2000 x 1500 scene counts as Enlarge.
        // bounds is read again after the resize so that the frame is scaled to the new scene.
        if (stateScene.width() > bounds.width() || stateScene.height() > bounds.height()) {
            change = SceneChange::Enlarge;
            m_scene->setSceneRect(0, 0, stateScene.width(), stateScene.height());
            bounds = sceneRect();
        } else {
            // The scene rectangle is not changed here; the frame is scaled to the present scene
            // and passed on with cropScene below.
            change = SceneChange::Shrink;
        }
    }
    const QSizeF n = own.value(kNormalisedSize).toSizeF();
    const QPointF p = own.value(kNormalisedPos).toPointF();
    if (hasArea(bounds)) {
        m_frame->setRect(0, 0, n.width() * bounds.width(), n.height() * bounds.height());
        m_frame->setPos(p.x() * bounds.width(), p.y() * bounds.height());
    }
    // The move is also sent when there is no engine whose flags could hold it back.
    if (change == SceneChange::Enlarge && !(m_processEngine && (m_processEngine->imageFlags() & 4)))
        emit moveImageToNewPosition(m_frame->pos());
    else if (change == SceneChange::Shrink)
        emit cropScene(m_frame->frame());
    m_frameConnected = own.value(kFrameConnected).toBool();
    m_cropRatio = own.value(kCropRatio).toDouble();
    m_savedCropRatio = own.value(kSavedCropRatio).toDouble();
    // Restored before updateToolPaneRatio, which reads this flag to work out the pane's value.
    m_cropRectRotatedOnScene = own.value(kRotated).toBool();
    updateToolPaneRatio(m_cropRatio);
    m_cropRectArray = rectAsCrop(own.value(kCropArray).toRectF());
    m_savedCropRectArray = rectAsCrop(own.value(kSavedCropArray).toRectF());
    // The child items are refreshed once the frame, the ratio and the rotated flag are all back.
    m_frame->updatedRectChildItems();
    m_frame->setMoveCursor();
    m_frame->adjustRectToRatio(QRectF());
}

double CCropCorrection::getSceneAspectRatio() const
{
    const int orientation = m_processEngine ? m_processEngine->getCurrentImageRotation().value() : 1;
    return CropRatios::sceneRatio(m_cropRatio, sourceSize(), m_cropRectRotatedOnScene, orientation);
}

QRectF CCropCorrection::currentCrop() const
{
    return cropAsRect(m_cropRectArray);
}

// Both conditions are needed: the last undo step changed the crop frame, and this tool is the
// current one.
bool CCropCorrection::keepsFrameOnSceneChange() const
{
    return UndoActionNames::isCropFrameChange(CUndoController::instance().lastActionText())
           && CorrectionHost::instance().currentCorrectionUuid() == uuid();
}

// The area the frame may cover, in scene units, while the picture is straightened. An empty result
// means no limit, which adjustCurrentCropRectToNewCropRatio tests before it checks any corner.
QPolygonF CCropCorrection::getAllowedPolygon() const
{
    if (!m_processEngine || m_processEngine->getKeystoningHorizon(false) == 0)
        return {};
    const QSize source = sourceSize();
    const QSize output = m_processEngine->getSizeOfProcessedAfterImage();
    const QRectF bounds = sceneRect();
    if (source.isEmpty() || output.isEmpty() || !hasArea(bounds))
        return {};
    // The corners go round the picture in order, so the polygon's edges do not cross.
    const QList<QPointF> projected = m_processEngine->projectPointCoordinates(
        {QPointF(0, 0), QPointF(source.width(), 0), QPointF(source.width(), source.height()),
         QPointF(0, source.height())},
        0, 0);
    ASSERT(projected.size() == 4);
    QPolygonF polygon;
    // Output-image pixels to scene units.
    for (const QPointF& point : projected)
        polygon << QPointF(point.x() * bounds.width() / output.width(), point.y() * bounds.height() / output.height());
    return polygon;
}

// Reads m_cropRectRotatedOnScene, so callers set that flag before they call this.
void CCropCorrection::updateToolPaneRatio(double cropRatio)
{
    if (m_pane)
        m_pane->setCurrentAspectRatio(CropRatios::toPaneValue(cropRatio, sourceSize(), m_cropRectRotatedOnScene));
}

// Only the flag and the ratio change here; the undo step comes from onCropRectMoved.
void CCropCorrection::onCropRectWasRotated()
{
    m_cropRectRotatedOnScene = !m_cropRectRotatedOnScene;
    m_cropRatio = CropRatios::rotated(m_cropRatio, sourceSize());
}

void CCropCorrection::onCropRectMoved()
{
    record("Crop rect moved");
}

// Goes through the host instead of calling apply directly, and does nothing while another tool is
// current.
void CCropCorrection::onUserCropRectDoubleClick()
{
    CorrectionHost& host = CorrectionHost::instance();
    if (host.currentCorrectionUuid() == uuid())
        host.onApplyed();
}

void CCropCorrection::onAspectRatioChanged(qreal value)
{
    ASSERT(value >= 1 || CropRatios::same(value, CropRatios::kPreserve) || CropRatios::same(value, CropRatios::kFree));
    const double ratio = CropRatios::fromPaneValue(value, sourceSize(), m_cropRectRotatedOnScene);
    // The list reports a choice of the entry already selected too: a choice
    // that changes neither the ratio nor the frame is no step.
    const bool ratioChanged = !CropRatios::same(ratio, m_cropRatio);
    // Assigned after the comparison above, which needs the old ratio.
    m_cropRatio = ratio;
    bool frameChanged = false;
    if (m_frame) {
        const QRectF r = adjustCurrentCropRectToNewCropRatio(m_cropRatio);
        frameChanged = r != m_frame->frame();
        if (frameChanged) {
            // The rectangle starts at (0, 0) and the item's position carries the offset, the same
            // split that deserialize uses.
            m_frame->setRect(0, 0, r.width(), r.height());
            m_frame->setPos(r.topLeft());
            m_frame->updatedRectChildItems();
        }
    }
    if (ratioChanged || frameChanged)
        record("Aspect ratio changed");
}

// Returns the frame refitted to ratio without touching the item. It is sized first, then cut to
// the scene, moved inside it and finally shrunk into the allowed polygon.
QRectF CCropCorrection::adjustCurrentCropRectToNewCropRatio(double ratio) const
{
    ASSERT(ratio >= 0 || CropRatios::same(ratio, CropRatios::kFree));
    const QRectF scene = sceneRect();
    if (!m_frame || !hasArea(scene))
        return m_frame ? m_frame->frame() : QRectF();
    const QRectF f = m_frame->frame();
    const QPointF m = f.center();
    // The longer side is the starting size, so going from one ratio to another does not shrink the
    // frame step by step: 300 x 200 becomes 300 x 300 for ratio 1 and then 300 x 150 for ratio 2
    // in a landscape scene.
    const double l = std::max(f.width(), f.height());
    const bool landscapeScene = scene.width() > scene.height();
    QRectF r(0, 0, l, l);
    if (CropRatios::same(ratio, CropRatios::kFree)) {
        r = f;
    } else {
        double longOverShort = ratio;
        if (CropRatios::same(ratio, CropRatios::kPreserve))
            longOverShort = 1 / CropRatios::ownRatio(sourceSize());
        // From 1 up the long side follows the scene's long side; below 1 the frame stands across
        // it. With l = 300 in a landscape scene, 1.5 gives 300 x 200 and 0.5 gives 150 x 300. A
        // scene that is not wider than high swaps the sides.
        if (longOverShort >= 1) {
            if (landscapeScene)
                r.setHeight(l / longOverShort);
            else
                r.setWidth(l / longOverShort);
        } else if (landscapeScene) {
            r.setWidth(l * longOverShort);
        } else {
            r.setHeight(l * longOverShort);
        }
    }
    r.moveCenter(m);
    ASSERT(hasArea(r));
    // A side of zero would make k zero or infinite, so the present frame is kept.
    if (!hasArea(r))
        return f;
    const double k = r.width() / r.height();
    // Each cut keeps the ratio, so the second cannot undo the first. In a 400 x 200 scene, 600 x
    // 400 first becomes 400 x 267 and then 300 x 200.
    if (r.width() > scene.width())
        r = withHeight(r, scene.width() / k, k);
    if (r.height() > scene.height())
        r = withHeight(r, scene.height(), k);
    // After the cuts the frame is no larger than the scene, so moving it off one edge cannot push
    // it over the opposite one.
    r.moveLeft(std::max(0.0, r.x()));
    r.moveTop(std::max(0.0, r.y()));
    if (r.bottom() > scene.height())
        r.moveTop(scene.height() - r.height());
    if (r.right() > scene.width())
        r.moveLeft(scene.width() - r.width());
    const QPolygonF polygon = getAllowedPolygon();
    if (polygon.isEmpty() || cornersInside(r, polygon))
        return r;
    // Shrink in steps of 50 until the frame fits, then grow back in steps of 3.
    double tooLarge = r.height();
    // tooLarge holds the last height known not to fit. From height 300 the loop tries 299, 249 and
    // 199; if 199 is the first to fit, tooLarge is 249.
    bool fitted = false;
    for (double h = r.height() - 1; h > kMinimumFittedHeight; h -= 50) {
        const QRectF candidate = withHeight(r, h, k);
        r = candidate;
        if (cornersInside(candidate, polygon)) {
            fitted = true;
            break;
        }
        tooLarge = h;
    }
    // If nothing fitted, this is the smallest frame tried, with some corner still outside the
    // polygon. A height of 33 or less is never shrunk and comes back as it was.
    if (!fitted)
        return r;
    // The first pass repeats the height that fitted. With 199 and 249 it goes on to 202, 205 and
    // so on up to 247 at most, and keeps the last frame inside the polygon.
    for (double h = r.height(); tooLarge > h; h += 3) {
        const QRectF candidate = withHeight(r, h, k);
        if (!cornersInside(candidate, polygon))
            break;
        r = candidate;
    }
    return r;
}

// Ignored unless the horizon tool is current. While the crop tool is active it has given the
// engine an empty crop, which must not replace the saved one.
void CCropCorrection::onTrasformOutParamsSignalWasSent()
{
    if (CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kHorizon)
        return;
    ASSERT_X_RETURN(m_processEngine, "No engine");
    // Both values are replaced, so a later cancel cannot bring back a crop from before the
    // straightening.
    m_savedCropRectArray = m_cropRectArray = m_processEngine->getCropRect(true, false);
    if (m_frame)
        m_frame->updatedRectFromCorrection();
}
