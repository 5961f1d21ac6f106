/*
 * Turns the picture to level its horizon, driven by a slider or by a line drawn over the scene.
 * Three angles carry the state: m_rotation is the one shown, m_oldRotation the one sent to the
 * engine, and m_savedRotation the one that cancelling restores. A slider change sets the first two
 * and reaches the engine at once, while dragging the line changes only the shown angle until a
 * preview hands it on. The scene must be set before resetBeforeOpen() builds the items, and the
 * engine before activation, which loads all three angles from it.
 */
#include "HorizonCorrection.h"

#include "HorizonGraphicsItem.h"
#include "HorizonLine.h"
#include "HorizonToolPane.h"

#include <vqCrop/CropGraphicsItems.h>

#include <correctionEngine/CEutils.h>
#include <keys/CEDualString.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QGraphicsItemGroup>
#include <QGraphicsScene>

namespace {

constexpr char kHorizonKey[] = "KeystoningHorizon";
constexpr char kActiveCorrectionKey[] = "ActiveCorrectionID";
const QString kBase = QStringLiteral("BaseCorrectionParam");
// These strings are the keys of the saved state: serialize() writes them and deserialize() looks
// them up, so changing one cuts off states saved earlier.
const QString kLine = QStringLiteral("graphicsTools");
const QString kOldRotation = QStringLiteral("m_oldRotation");
const QString kRotation = QStringLiteral("m_rotation");
const QString kSavedRotation = QStringLiteral("m_savedRotation");
const QString kSavedCrop = QStringLiteral("savedEngineCERect");
constexpr int kOverlayOpacity = 120;

// Slider and line both record their angle here, under the same engine key that apply() uses.
void recordAngle(const char* text, double angle)
{
    CUndoController::instance().pushUndoCommand(
        new CSliderCustomUndoCommand(QString::fromLatin1(text), CCEDualString(kHorizonKey), Qov::Value(angle)));
}

} // namespace

HorizonCorrection::HorizonCorrection() = default;

HorizonCorrection::~HorizonCorrection() = default;

QUuid HorizonCorrection::uuid() const
{
    return CorrectionToolIds::kHorizon;
}

QString HorizonCorrection::iconPath() const
{
    return QStringLiteral(":/icons/horizon/icons-horizon-transparent.svg");
}

QWidget* HorizonCorrection::toolPanel()
{
    if (!m_toolPane) {
        // The tool owns its pane; the host only lends it to the tool bar.
        m_toolPane = std::make_unique<HorizonToolPane>();
        // Set before the signals are connected, so that showing the current angle does not send it
        // back to the engine as a change.
        m_toolPane->setRotation(m_rotation);
        connect(m_toolPane.get(), &HorizonToolPane::rotationChanged, this, &HorizonCorrection::onRotationSliderChanged);
        connect(m_toolPane.get(), &HorizonToolPane::valueChangedManually, this,
                &HorizonCorrection::onValueChangedManually);
    }
    return m_toolPane.get();
}

QGraphicsItem* HorizonCorrection::itemsGroup()
{
    // The group is handed out only while its line exists; before resetBeforeOpen() the answer is
    // null.
    return m_horizonLine ? m_itemsGroup : nullptr;
}

void HorizonCorrection::setScene(QGraphicsScene* scene)
{
    ASSERT_X_RETURN(scene, "Zero pointer!");
    m_scene = scene;
}

void HorizonCorrection::setProcessEngine(IProcessEngine* engine)
{
    CBaseCorrection::setProcessEngine(engine);
    // The signal belongs to the concrete engine class. For another engine, or for null, the cast
    // gives null and the shade is then refreshed only by activate().
    if (auto* document = dynamic_cast<CProcessEngine*>(engine))
        connect(document, &CProcessEngine::trasformOutParamsSignalWasSent, this,
                &HorizonCorrection::onTrasformOutParamsSignalWasSent);
}

void HorizonCorrection::showRotation(double rotation)
{
    // An angle that arrives before the pane exists is not lost, because toolPanel() gives a new
    // pane the current m_rotation.
    if (m_toolPane)
        m_toolPane->setRotation(rotation);
}

void HorizonCorrection::resetBeforeOpen()
{
    if (!m_scene)
        return;
    m_oldRotation = m_rotation = m_savedRotation = 0;
    showRotation(0);
    m_itemsGroup = m_scene->createItemGroup({});
    // A group normally takes its children's mouse events for itself; the line needs them for
    // dragging.
    m_itemsGroup->setHandlesChildEvents(false);
    // The crop's shade, a little darker while the picture is being turned.
    m_overlayRect = new CCropOverlayRect;
    m_overlayRect->setBackgroundOpacity(kOverlayOpacity);
    // The scene's signal reports later changes only, so the present size is passed by hand.
    m_overlayRect->onSceneRectChanged(m_scene->sceneRect());
    connect(m_scene, &QGraphicsScene::sceneRectChanged, m_overlayRect, &CCropOverlayRect::onSceneRectChanged);
    m_horizonLine = new HorizonLine(m_itemsGroup);
    m_horizonLine->resetToDefault();
    connect(m_horizonLine.data(), &HorizonLine::rotationAngleChanged, this,
            &HorizonCorrection::onRotationLineAngleChanged);
    connect(m_horizonLine.data(), &HorizonLine::pointMovedManually, this,
            [] { CUndoController::instance().createUndoCommand(QStringLiteral("Horizon tool moved")); });
    // Called without points, so onPreviewed() starts from the line's current ends.
    connect(m_horizonLine.data(), &HorizonLine::previewed, this, [this] { onPreviewed(); });
    connect(m_scene, &QGraphicsScene::sceneRectChanged, m_horizonLine.data(), &HorizonLine::onSceneRectChanged);
    m_itemsGroup->setZValue(1000);
    m_itemsGroup->addToGroup(m_overlayRect);
    m_itemsGroup->addToGroup(m_horizonLine);
    m_itemsGroup->setVisible(false);
}

void HorizonCorrection::updateOverlay()
{
    if (!m_horizonLine || !m_processEngine || !m_scene)
        return;
    const QRectF crop = CeUtils::qovCropToQRectF(m_processEngine->getCropRect(true, false));
    const QRectF bounds = m_scene->sceneRect();
    // The engine's crop is in fractions of the picture. On a scene 800 wide, x = 0.25 and width =
    // 0.5 become 200 and 400.
    m_overlayRect->onCropRectChanged(QRectF(crop.x() * bounds.width(), crop.y() * bounds.height(),
                                            crop.width() * bounds.width(), crop.height() * bounds.height()));
}

void HorizonCorrection::activate()
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    // The crop is read before the engine learns that this tool is active, and cancel() gives it
    // back.
    m_savedEngineCropRect = m_processEngine->getCropRect(true, false);
    m_processEngine->onCEPropertyStringChanged(kActiveCorrectionKey, id());
    m_savedRotation = m_rotation = m_oldRotation = m_processEngine->getKeystoningHorizon(false);
    showRotation(m_rotation);
    if (m_horizonLine) {
        updateOverlay();
        m_horizonLine->resetToDefault();
        m_horizonLine->setNotifyAboutCorrection(true);
    }
    CUndoController::instance().createUndoCommand(QStringLiteral("Horizon activated"));
    emit horizonChanged();
}

void HorizonCorrection::apply(bool afterReset)
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    // After a reset the tool stays active: the line keeps reporting and the engine keeps this
    // tool's id. Otherwise both are switched off before the angle is committed.
    if (!afterReset) {
        if (m_horizonLine)
            m_horizonLine->setNotifyAboutCorrection(false);
        m_processEngine->onCEPropertyStringChanged(kActiveCorrectionKey, QString());
    }
    // The shown angle wins, so a line angle that no preview has handed on yet is applied too.
    m_oldRotation = m_rotation;
    showRotation(m_rotation);
    // The second argument is true here, whereas cancel() and sendParamsToProcessEngine() pass
    // false.
    m_processEngine->setKeystoningHorizon(m_oldRotation, true);
    CUndoController::instance().pushUndoCommand(new CCECustomUndoCommand(
        QStringLiteral("Horizon applied"), CCEDualString(kHorizonKey), Qov::Value(m_oldRotation)));
}

void HorizonCorrection::cancel()
{
    ASSERT_X_RETURN(m_processEngine, "No engine");
    if (m_horizonLine)
        m_horizonLine->setNotifyAboutCorrection(false);
    m_processEngine->onCEPropertyStringChanged(kActiveCorrectionKey, QString());
    // Angle and crop both return to what activate() saved. The working angles are left as they
    // are; the next activate() reads them from the engine.
    m_processEngine->setKeystoningHorizon(m_savedRotation, false);
    m_processEngine->setCropRect(m_savedEngineCropRect);
    CUndoController::instance().createUndoCommand(QStringLiteral("Horizon canceled"));
}

void HorizonCorrection::reset()
{
    // m_savedRotation is left alone, so cancelling after a reset still restores the angle from
    // activation.
    m_rotation = m_oldRotation = 0;
    sendParamsToProcessEngine();
    if (m_horizonLine)
        m_horizonLine->resetToDefault();
    CUndoController::instance().createUndoCommand(QStringLiteral("Horizon reset"));
}

void HorizonCorrection::sendParamsToProcessEngine()
{
    showRotation(m_rotation);
    // The engine gets m_oldRotation while the pane shows m_rotation, so callers make the two equal
    // first. Without an engine the change is still announced.
    if (m_processEngine)
        m_processEngine->setKeystoningHorizon(m_oldRotation, false);
    emit horizonChanged();
}

void HorizonCorrection::onRotationSliderChanged(double rotation)
{
    // No undo step is recorded here; onValueChangedManually() does that on its own signal.
    m_rotation = m_oldRotation = rotation;
    sendParamsToProcessEngine();
    if (m_horizonLine)
        m_horizonLine->setNormalizedCoords(defaultHorizonLineCoords, false);
}

void HorizonCorrection::onValueChangedManually()
{
    recordAngle("Horizon angle changed", m_oldRotation);
}

void HorizonCorrection::onRotationLineAngleChanged(double angle)
{
    // The folding takes the engine's angle as its base, so m_oldRotation must stay fixed during a
    // drag. Updating it here would make each move build on the one before.
    m_rotation = HorizonAngles::foldedLineAngle(angle, m_oldRotation, m_orientation);
    showRotation(m_rotation);
}

void HorizonCorrection::onPreviewed(const QList<QPointF>& initialPoints)
{
    if (!m_processEngine || !m_horizonLine)
        return;
    QList<QPointF> points = initialPoints;
    // This projection has to run while the engine still holds the old angle. The result is
    // projected again after the new angle is sent, which lets the line's ends follow the picture
    // as it turns.
    if (points.isEmpty())
        points = m_processEngine->projectPointCoordinates(m_horizonLine->lineCoords().toPointList(), 1, 0);
    // The line's new angle becomes the engine's.
    m_oldRotation = m_rotation;
    sendParamsToProcessEngine();
    // Read after the new angle is sent, so that the size and the projected points describe the
    // same picture.
    const QSize size = m_processEngine->getSizeOfProcessedAfterImage();
    QList<QPointF> projected = m_processEngine->projectPointCoordinates(points, 0, 0);
    // Without a picture (or an answer of another length) the handles stay.
    if (projected.size() != 2 || size.width() <= 0 || size.height() <= 0)
        return;
    for (QPointF& point : projected) {
        // Pixels become fractions, the form the line takes: (400, 300) in an 800 x 600 picture
        // gives (0.5, 0.5).
        point = QPointF(point.x() / size.width(), point.y() / size.height());
        // One end outside the picture, such as x = 1.02, puts the whole line back to its default
        // place. The engine keeps the new angle.
        if (point.x() < 0 || point.x() > 1 || point.y() < 0 || point.y() > 1) {
            m_horizonLine->setNormalizedCoords(defaultHorizonLineCoords, false);
            return;
        }
    }
    m_horizonLine->setNormalizedCoords(HorizonLineCoords(projected), false);
    recordAngle("Horizon angle changed", m_oldRotation);
    emit horizonChanged();
}

void HorizonCorrection::onTrasformOutParamsSignalWasSent()
{
    // The engine's output may now have another crop, so the shade is worked out again.
    updateOverlay();
}

QByteArray HorizonCorrection::serialize() const
{
    QVariantMap own{{kLine, m_horizonLine ? m_horizonLine->saveState() : QByteArray()},
                    {kOldRotation, m_oldRotation},
                    {kRotation, m_rotation},
                    {kSavedRotation, m_savedRotation}};
    // Only a full crop of four values is written. Otherwise the key is absent, which deserialize()
    // takes as a sign to keep the crop it has.
    if (m_savedEngineCropRect.Count() == 4)
        own.insert(kSavedCrop, CeUtils::qovCropToQRectF(m_savedEngineCropRect));
    return writeState(own);
}

void HorizonCorrection::deserialize(const QByteArray& bytes, bool, const QString&)
{
    const QVariantMap own = readState(bytes);
    // The saved crop is not among the required keys because serialize() may omit it.
    for (const QString& key : {kRotation, kOldRotation, kSavedRotation, kLine})
        ASSERT_X(own.contains(key), "Missing " << key);
    m_rotation = own.value(kRotation).toDouble();
    showRotation(m_rotation);
    // Only the tool's own fields, the pane and the line are restored; the engine is sent nothing
    // here.
    m_oldRotation = own.value(kOldRotation).toDouble();
    m_savedRotation = own.value(kSavedRotation).toDouble();
    const QRectF savedCrop = own.value(kSavedCrop).toRectF();
    // An empty crop stays empty, never a crop of no area.
    if (own.contains(kSavedCrop))
        m_savedEngineCropRect = savedCrop.width() > 0 && savedCrop.height() > 0 ? CeUtils::qRectFToQovCrop(savedCrop)
                                                                                : Qov::ValueArray();
    if (m_horizonLine)
        m_horizonLine->restoreState(own.value(kLine).toByteArray());
}
