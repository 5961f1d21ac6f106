/*
 * Keeps a vignette's centre as fractions of the picture plus a turn in degrees, and hands the
 * turned result to the engine. setScene() has to come before resetBeforeOpen(), which builds the
 * pin; many calls return early without one. A drag reaches onItemPropChanged(), which stores the
 * dropped place, sends it to the engine and records an undo step. Turns, scene resizes and
 * restored undo states move the pin but send nothing from here. The blur variant runs the same
 * code under its own keys.
 */
#include "VignettingCorrection.h"

#include "VignettingGraphicsItem.h"
#include "VignettingMapping.h"

#include <vqCorrection/CorrectionState.h>

#include <keys/CEDualString.h>
#include <keys/interfaceConstants.h>
#include <keys/processingIds.h>
#include <keys/undoActionNames.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QGraphicsItemGroup>
#include <QGraphicsScene>

namespace {

Qov::ValueArray pair(QPointF p)
{
    return Qov::ValueArray{Qov::Value(p.x()), Qov::Value(p.y())};
}

} // namespace

VignettingCorrection::VignettingCorrection() = default;

VignettingCorrection::~VignettingCorrection() = default;

QUuid VignettingCorrection::uuid() const
{
    return CorrectionToolIds::kArtisticVignettingCenter;
}

const char* VignettingCorrection::centerPointKey() const
{
    return "ArtisticVignettingCenterPoint";
}

QString VignettingCorrection::correctionName() const
{
    return tr("Vignetting");
}

QString VignettingCorrection::xPropKey() const
{
    return QString::fromLatin1(SerializedStateNames::kVignettingCenterX);
}

QString VignettingCorrection::yPropKey() const
{
    return QString::fromLatin1(SerializedStateNames::kVignettingCenterY);
}

QString VignettingCorrection::angleKey() const
{
    return QString::fromLatin1(SerializedStateNames::kVignettingAngle);
}

QString VignettingCorrection::ceAngleKey() const
{
    return QString::fromLatin1(SerializedStateNames::kVignettingEngineAngle);
}

QString VignettingCorrection::iconPath() const
{
    return QStringLiteral(":/icons/vignetting/center-transparent.svg");
}

VignettingGraphicsItem* VignettingCorrection::pin() const
{
    return m_pin.data();
}

QGraphicsItem* VignettingCorrection::itemsGroup()
{
    // m_itemsGroup is a raw pointer, whereas m_pin turns null when the pin is destroyed. The pin
    // is a child of the group and dies with it, so a live pin vouches for the group.
    return m_pin ? m_itemsGroup : nullptr;
}

void VignettingCorrection::setScene(QGraphicsScene* scene)
{
    ASSERT_X_RETURN(scene, "Zero pointer!!!");
    m_scene = scene;
}

void VignettingCorrection::resetBeforeOpen()
{
    if (!m_scene)
        return;
    m_itemsGroup = m_scene->createItemGroup({});
    // A group takes its children's events by default, and the pin could then not be dragged or
    // double-clicked.
    m_itemsGroup->setHandlesChildEvents(false);
    m_pin = new VignettingGraphicsItem(m_itemsGroup);
    m_itemsGroup->setZValue(1000);
    m_itemsGroup->addToGroup(m_pin);
    // The scene can outlast several openings; without the unique connection, each of them would
    // make the slot run once more per rectangle change. The pin is new each time, so its own
    // connections need no such guard.
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this, &VignettingCorrection::onSceneRectChanged,
            Qt::UniqueConnection);
    connect(m_pin, &VignettingGraphicsItem::propChanged, this, &VignettingCorrection::onItemPropChanged);
    connect(m_pin, &VignettingGraphicsItem::dbClicked, this, &CBaseCorrection::requestToReset);
    resetPosition();
    m_ceAngle = m_angle = 0;
    m_itemsGroup->setVisible(false);
}

void VignettingCorrection::resetPosition()
{
    // The middle maps to itself under each turn, for instance (1 - 0.5, 0.5) at 90 degrees, so
    // m_angle may keep its value here.
    m_position = QPointF(0.5, 0.5);
    if (m_pin)
        m_pin->setNormalizedPos(m_position);
    if (m_scene && m_scene->sceneRect().width() > 0 && m_scene->sceneRect().height() > 0)
        m_sceneSize = m_scene->sceneRect().size().toSize();
}

// The engine places a vignette in the output picture as displayed (turned
// and cropped), so it takes the centre where the pin shows it.
QPointF VignettingCorrection::shownCentre() const
{
    return VignettingMapping::toDisplay(m_position, m_angle);
}

void VignettingCorrection::updateItemPosition()
{
    if (m_pin)
        m_pin->setNormalizedPos(VignettingMapping::toDisplay(m_position, m_angle));
}

void VignettingCorrection::record(const QString& what)
{
    CUndoController::instance().createUndoCommand(correctionName() + QLatin1Char(' ') + what);
}

void VignettingCorrection::activate()
{
    if (!m_pin)
        return;
    updateItemPosition();
    // Taken from the pin, so it is a display position with the turn already in it; cancel() relies
    // on that.
    m_savedPosition = m_pin->normalizedPos();
}

void VignettingCorrection::apply(bool)
{
    CUndoController::instance().pushUndoCommand(new CCECustomUndoCommand(correctionName() + QStringLiteral(" applied"),
                                                                         CCEDualString(centerPointKey()),
                                                                         Qov::Value(pair(shownCentre()))));
}

void VignettingCorrection::cancel()
{
    if (!m_pin)
        return;
    // Example: (0.2, 0.3) stored at 90 degrees shows at (0.7, 0.2), and that was saved. If the
    // angle stayed at 90, the engine would be sent (0.8, 0.7).
    m_position = m_savedPosition;
    // The pin's place at activation: a display position.
    m_angle = 0;
    m_pin->setNormalizedPos(m_position);
    if (m_scene && m_scene->sceneRect().width() > 0 && m_scene->sceneRect().height() > 0)
        m_sceneSize = m_scene->sceneRect().size().toSize();
    sendParamsToProcessEngine();
    record(QStringLiteral("canceled"));
}

void VignettingCorrection::reset()
{
    if (!m_pin)
        return;
    resetPosition();
    sendParamsToProcessEngine();
    record(tr("reseted"));
}

void VignettingCorrection::setRotation(int orientation)
{
    // Without a pin the turn is not stored, so resetBeforeOpen() has to run first.
    ASSERT_X_RETURN(m_pin, "m_data->m_vignettingItem");
    // Only m_angle takes part in the mapping; m_ceAngle is kept for the undo state.
    m_ceAngle = m_angle = VignettingMapping::angleOfOrientation(orientation);
    updateItemPosition();
}

void VignettingCorrection::sendParamsToProcessEngine()
{
    if (!m_processEngine)
        return;
    m_processEngine->onCEPropertyValueArrayChanged(centerPointKey(), pair(shownCentre()));
}

void VignettingCorrection::onItemPropChanged(QPointF prop)
{
    if (!m_processEngine)
        return;
    // The pin reports each release, even after a plain click; one that repeats m_position adds no
    // undo step.
    if (qFuzzyCompare(prop.x(), m_position.x()) && qFuzzyCompare(prop.y(), m_position.y()))
        return;
    emit positionChanged();
    m_position = prop;
    // Dropped where it shows: the position is now a display position.
    m_angle = 0;
    // Both members are set before this, because the centre sent is m_position turned by m_angle.
    sendParamsToProcessEngine();
    record(QStringLiteral("point moved"));
}

void VignettingCorrection::onSceneRectChanged(const QRectF& rect)
{
    if (!m_pin || !(rect.width() > 0 && rect.height() > 0))
        return;
    const QString last = CUndoController::instance().lastActionText();
    QPointF centre = VignettingMapping::toDisplay(m_position, m_angle);
    // For these undo actions the fraction is recomputed from the former scene size, so that the
    // pin keeps its place in the picture; after other changes it keeps its fraction of the scene.
    // m_position is not touched.
    if (UndoActionNames::isVignettingFrameChange(last))
        centre = VignettingMapping::keepPlaceInResizedScene(centre, QSizeF(m_sceneSize), rect.size());
    m_pin->setNormalizedPos(centre);
    m_sceneSize = rect.size().toSize();
}

QVariantHash VignettingCorrection::getParams() const
{
    return {{QString::fromLatin1(centerPointKey()), CorrectionState::toLuaText(Qov::Value(pair(m_position)))}};
}

void VignettingCorrection::setParams(const QVariantHash& params)
{
    if (!m_pin)
        return;
    const auto it = params.constFind(QString::fromLatin1(centerPointKey()));
    if (it == params.constEnd()) {
        // The engine, given no centre, renders the middle: the pin shows it.
        resetPosition();
        return;
    }
    const std::optional<Qov::Value> value = CorrectionState::fromLuaText(it.value().toString());
    // Text that does not parse leaves centre, pin and engine as they are.
    if (!value)
        return;
    const Qov::ValueArray array = value->AsValueArray();
    ASSERT_X_RETURN(array.Count() == 2, "2 == valueArray.Count()");
    m_position = QPointF(array[0].AsDouble(), array[1].AsDouble());
    m_pin->setNormalizedPos(m_position);
    sendParamsToProcessEngine();
}

QByteArray VignettingCorrection::serialize() const
{
    return writeState(
        {{xPropKey(), m_position.x()}, {yPropKey(), m_position.y()}, {angleKey(), m_angle}, {ceAngleKey(), m_ceAngle}});
}

void VignettingCorrection::deserialize(const QByteArray& bytes, bool, const QString&)
{
    const QVariantMap own = readState(bytes);
    // Missing keys keep the present values, and a centre is taken only when both coordinates are
    // there. toFloat() cuts to single precision, but whole degrees such as 270 stay exact, so
    // VignettingMapping still recognises them.
    if (own.contains(xPropKey()) && own.contains(yPropKey()))
        m_position = QPointF(own.value(xPropKey()).toFloat(), own.value(yPropKey()).toFloat());
    if (own.contains(angleKey()))
        m_angle = own.value(angleKey()).toFloat();
    // States written by earlier builds name the engine angle after the angle
    // key: "VignettingCorrectionCEAngle", "BlurVignettingCorrectionCEAngle".
    const QString earlierCeAngleKey = angleKey().chopped(int(qstrlen("Angle"))) + QStringLiteral("CEAngle");
    // The current key wins over the earlier one. chopped() drops five letters, so the earlier name
    // comes out right only while angleKey() ends in "Angle".
    if (own.contains(ceAngleKey()))
        m_ceAngle = own.value(ceAngleKey()).toFloat();
    else if (own.contains(earlierCeAngleKey))
        m_ceAngle = own.value(earlierCeAngleKey).toFloat();
    updateItemPosition();
}

// The base code reads its engine key, name and state keys through virtual calls, so these
// overrides are enough to point the same logic at the blur centre.
QUuid VignettingBlurCorrection::uuid() const
{
    return CorrectionToolIds::kBlurVignettingCenter;
}

const char* VignettingBlurCorrection::centerPointKey() const
{
    return "VignettedBlurCenterPoint";
}

QString VignettingBlurCorrection::correctionName() const
{
    return tr("Blur vignetting");
}

QString VignettingBlurCorrection::xPropKey() const
{
    return QString::fromLatin1(SerializedStateNames::kBlurVignettingCenterX);
}

QString VignettingBlurCorrection::yPropKey() const
{
    return QString::fromLatin1(SerializedStateNames::kBlurVignettingCenterY);
}

QString VignettingBlurCorrection::angleKey() const
{
    return QString::fromLatin1(SerializedStateNames::kBlurVignettingAngle);
}

QString VignettingBlurCorrection::ceAngleKey() const
{
    return QString::fromLatin1(SerializedStateNames::kBlurVignettingEngineAngle);
}
