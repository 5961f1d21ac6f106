#include "MaskBrushLink.h"

#include <loggerSupport/qovLog.h>
#include <luminosityMask/LiveStrokeItem.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <vqCorrection/CorrectionHost.h>

#include <Qov/Target.h>

#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

constexpr int kLargestCursor = 256;
// Above the mask overlay.
constexpr qreal kLiveStrokeZ = 1001;

} // namespace

CMaskBrushLink::CMaskBrushLink(CMaskCorrection* tool, CProcessEngine* engine, CSettingsWidget* panel)
    : m_tool(tool)
    , m_engine(engine)
    , m_panel(panel)
{
    connect(this, &CMaskBrushLink::brushStrokeFinished, tool, &CMaskCorrection::onStrokeFinished);
    connect(tool, &CMaskCorrection::newStrokeCreated, panel, &CSettingsWidget::addMaskStroke);
    connect(tool, &CMaskCorrection::brushToggled, this, &CMaskBrushLink::brushChanged);
    connect(tool, &CMaskCorrection::brushSettingsChanged, this, &CMaskBrushLink::brushChanged);
    LuminosityWidget* masks = panel->luminosityWidget();
    // The panel names the engine's mask that is current after each change of
    // the masks (none while it does not render); the brush shows that one.
    connect(panel, &CSettingsWidget::maskSelectionChangedId, this, [this](std::optional<int> maskId) {
        if (m_engine && isToolCurrent())
            m_engine->processLoResMaskImage(maskId);
    });
    connect(masks, &LuminosityWidget::selectionChanged, this, [this](std::optional<int> row) {
        if (row)
            return;
        if (m_engine)
            m_engine->processLoResMaskImage(std::nullopt);
        // Nothing left to paint into. An undo or redo restores the list and
        // then its selection: the list is empty of a selection only for that
        // moment, so the tool stays unless none is selected once it is done.
        QTimer::singleShot(0, this, [this] {
            if (isToolCurrent() && m_panel && !m_panel->luminosityWidget()->getSelectedMask())
                CorrectionHost::instance().onApplyed();
        });
    });
    // The picture's own edits change what a luminosity mask covers.
    connect(panel, &CSettingsWidget::valueChanged, this, [this] {
        if (isToolCurrent())
            showSelectedMask();
    });
}

CMaskCorrection* CMaskBrushLink::tool() const
{
    return m_tool;
}

bool CMaskBrushLink::isToolCurrent() const
{
    return m_tool && CorrectionHost::instance().currentCorrectionUuid() == m_tool->uuid();
}

std::optional<BrushType> CMaskBrushLink::brush() const
{
    return isToolCurrent() ? m_tool->currentBrushType() : std::nullopt;
}

void CMaskBrushLink::begin(QGraphicsScene* scene, const QPointF& scenePos, double zoomPercent)
{
    m_scenePoints = {scenePos};
    delete m_liveStroke.data();
    if (!scene || !m_tool || zoomPercent <= 0)
        return;
    // As wide as the brush cursor on screen.
    const double width = (2.0 * m_tool->getBrushParams().size + 1) * 100.0 / zoomPercent;
    QColor color = brush() == Erase ? QColor(235, 235, 235) : m_tool->overlayColor();
    color.setAlphaF(float(std::clamp(m_tool->overlayOpacity(), 0.2, 1.0)));
    m_liveStroke = new CLiveStrokeItem(scenePos, width, color);
    m_liveStroke->setZValue(kLiveStrokeZ);
    scene->addItem(m_liveStroke);
}

void CMaskBrushLink::extend(const QPointF& scenePos)
{
    if (!isDragging() || m_scenePoints.constLast() == scenePos)
        return;
    m_scenePoints.append(scenePos);
    if (m_liveStroke)
        m_liveStroke->addPoint(scenePos);
}

void CMaskBrushLink::finish(double zoomPercent)
{
    // The engine's render of the stroke takes over from here.
    delete m_liveStroke.data();
    const QList<QPointF> scenePoints = std::exchange(m_scenePoints, {});
    const std::optional<BrushType> type = brush();
    if (scenePoints.isEmpty() || !type || !m_engine || zoomPercent <= 0)
        return;
    // Mapped once, when the stroke ends: from then on it is the picture's.
    const QList<QPointF> stored = m_engine->projectPointCoordinates(scenePoints, Qov::kOutputImage,
                                                                    Qov::kLocalCorrections, 0);
    ASSERT_X_RETURN(stored.size() == scenePoints.size(), "Stroke projection failed");
    emit brushStrokeFinished(stored, *type, zoomPercent);
}

QCursor CMaskBrushLink::brushCursor() const
{
    const int size = m_tool ? m_tool->getBrushParams().size : 0;
    const int side = std::clamp(2 * size + 1, 3, kLargestCursor);
    QPixmap picture(side + 2, side + 2);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 160), 1.5));
        painter.drawEllipse(QRectF(1, 1, side, side));
        painter.setPen(QPen(QColor(255, 255, 255, 220), 0.8));
        painter.drawEllipse(QRectF(1.5, 1.5, side - 1, side - 1));
    }
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

void CMaskBrushLink::showSelectedMask()
{
    if (!m_engine || !m_panel)
        return;
    const LuminosityWidget* masks = m_panel->luminosityWidget();
    const std::optional<int> row = masks->getSelectedMask();
    const std::optional<LuminosityMaskItem> item = row ? masks->itemAt(*row) : std::nullopt;
    // The engine renders only the masks it was sent: those switched on.
    if (item && item->active && masks->isLuminosityEnabled())
        m_engine->processLoResMaskImage(item->id);
    else
        m_engine->processLoResMaskImage(std::nullopt);
}

void CMaskBrushLink::showMaskRegion(const QRectF& region, double zoom)
{
    if (!m_engine)
        return;
    // Below 100 % the preview-size mask has all the detail the screen shows.
    if (isToolCurrent() && zoom >= 1.0) {
        m_engine->processHiResMaskImage(region);
        return;
    }
    m_engine->processHiResMaskImage(QRectF());
    if (m_tool)
        m_tool->resetOverlay();
}

void CMaskBrushLink::onCurrentToolChanged(const QUuid& current)
{
    const bool ours = m_tool && current == m_tool->uuid();
    if (m_panel) {
        QToolButton* button = m_panel->luminosityWidget()->brushButton();
        const QSignalBlocker blocker(button);
        button->setChecked(ours);
    }
    if (!ours)
        return;
    // The tool opens ready to paint.
    if (!m_tool->currentBrushType()) {
        m_tool->setBrushType(Add);
        emit brushChanged();
    }
    m_tool->setMaskOverlayVisible(true);
    showSelectedMask();
}
