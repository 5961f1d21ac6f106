/*
 * Connects the tool pane, the scene overlay and the process engine for painting a mask. A scene
 * has to be set before resetBeforeOpen, which builds a hidden overlay item and feeds it the
 * engine's mask images; toolPanel builds the pane on first use. The pane and the item are held by
 * guarded pointers because others own them, and either may come first, so the apply functions do
 * nothing until both exist. From then on a pane change goes to the item, out as a signal and into
 * the settings. A finished drag leaves as a newStrokeCreated signal.
 */
#include "MaskCorrection.h"

#include "MaskOverlayItem.h"
#include "MaskToolPane.h"

#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngine.h>
#include <uiControls/Slider.h>
#include <utilsDll/settings/settings.h>

#include <QGraphicsScene>

namespace {

constexpr char kActiveCorrectionKey[] = "ActiveCorrectionID";
// In percent, as the pane's slider and the stored setting have it; the item gets 50 / 100.0 = 0.5.
constexpr int kDefaultOpacity = 50;
// Stacks the overlay above top-level scene items with a lower z value.
constexpr qreal kOverlayZ = 1000;
const QColor kDefaultColor(255, 0, 0);

} // namespace

CMaskCorrection::CMaskCorrection() = default;

// The scene owns the item and the host's tool bar the pane.
CMaskCorrection::~CMaskCorrection() = default;

// A radius of 10 spans 2 * 10 + 1 = 21 screen pixels. At 50 percent zoom that is 21 / 0.5 = 42
// picture pixels; at 200 percent it is 10.5, cut to 10. The zoom must be above zero.
int CMaskCorrection::strokeSize(int size, double zoomPercent)
{
    return int((2.0 * size + 1.0) / (zoomPercent / 100.0));
}

void CMaskCorrection::setActiveInEngine(bool active)
{
    if (m_processEngine)
        m_processEngine->onCEPropertyStringChanged(kActiveCorrectionKey, active ? id() : QString());
}

void CMaskCorrection::activate()
{
    setActiveInEngine(true);
}

// Hiding goes through setMaskOverlayVisible, so the request itself is dropped too: ticking "Show
// mask" later does not bring the overlay back until someone requests it again.
void CMaskCorrection::apply(bool /*afterReset*/)
{
    setActiveInEngine(false);
    setMaskOverlayVisible(false);
    emit maskApplied();
}

// Unlike apply, leaves the overlay request as it was and emits nothing.
void CMaskCorrection::cancel()
{
    setActiveInEngine(false);
}

void CMaskCorrection::reset()
{
    // The pane is made when the tool first opens, from the stored colour and
    // opacity: before that, the stored ones are what goes back to default.
    if (!m_toolPane) {
        QOV_ztnv7::CSettings settings;
        settings.setValue(kColorKey, kDefaultColor);
        settings.setValue(kOpacityKey, kDefaultOpacity);
        return;
    }
    // The pane's setters do not emit its colorChanged or opacityChanged, so the two apply calls at
    // the end carry the defaults to the overlay and the settings.
    m_toolPane->setColor(kDefaultColor);
    m_toolPane->setOpacity(kDefaultOpacity);
    m_toolPane->setShowMaskChecked();
    if (BrushSettingsWidget* brush = m_toolPane->brushSettingsWidget())
        brush->resetToDefaults();
    applyOverlayColor();
    applyOverlayOpacity();
}

QString CMaskCorrection::iconPath() const
{
    return QStringLiteral(":/icons/luminosity-mask-layer-icon-default.svg");
}

QUuid CMaskCorrection::uuid() const
{
    return CorrectionToolIds::kMaskBrush;
}

QWidget* CMaskCorrection::toolPanel()
{
    // The pointer clears itself when the pane's owner deletes it; the next call then builds and
    // connects a new pane.
    if (m_toolPane)
        return m_toolPane;
    const QOV_ztnv7::CSettings settings;
    const QColor color = settings.value(kColorKey, kDefaultColor).value<QColor>();
    const int opacity = settings.value(kOpacityKey, kDefaultOpacity).toInt();
    m_toolPane = new CMaskToolPane(color, opacity);
    // An overlay made before the pane still has its own initial colour and full opacity; these
    // calls bring it in line with the stored values.
    applyOverlayColor();
    applyOverlayOpacity();
    connect(m_toolPane, &CMaskToolPane::opacityChanged, this, &CMaskCorrection::applyOverlayOpacity);
    connect(m_toolPane, &CMaskToolPane::colorChanged, this, &CMaskCorrection::applyOverlayColor);
    connect(m_toolPane, &CMaskToolPane::brushToggled, this, &CMaskCorrection::brushToggled);
    // Repeats the last request, so the checkbox can show or hide the overlay without overriding
    // whoever asked for it.
    connect(m_toolPane, &CMaskToolPane::showMaskChanged, this, [this] { setMaskOverlayVisible(m_overlayRequested); });
    if (BrushSettingsWidget* brush = m_toolPane->brushSettingsWidget())
        connect(brush, &BrushSettingsWidget::settingsChanged, this, &CMaskCorrection::brushSettingsChanged);
    return m_toolPane;
}

QGraphicsItem* CMaskCorrection::itemsGroup()
{
    return m_overlayItem ? static_cast<QGraphicsItem*>(m_overlayItem.data()) : nullptr;
}

void CMaskCorrection::setScene(QGraphicsScene* scene)
{
    // A null scene is refused and the earlier one kept.
    ASSERT_X_RETURN(scene, "scene");
    m_scene = scene;
}

void CMaskCorrection::resetBeforeOpen()
{
    // Needs setScene first, as the new item is added to that scene at the end.
    ASSERT_X_RETURN(m_scene, "m_scene");
    if (m_processEngine)
        m_processEngine->processLoResMaskImage(std::nullopt);
    // The scene normally went with the last picture's item; one left over
    // would still take the engine's masks.
    delete m_overlayItem.data();
    auto* item = new CMaskOverlayItem;
    m_overlayItem = item;
    // The signals live in a class of their own beside the engine interface. With no engine, or one
    // without those signals, the cast gives null and the overlay simply gets no masks.
    if (auto* signalling = dynamic_cast<ProcessEngineSignals*>(m_processEngine)) {
        // The item is the connection's context, so deleting it ends the connection and the
        // captured raw pointer is not used afterwards.
        connect(signalling, &ProcessEngineSignals::loResMaskChanged, item,
                [item](const QImage& mask, const QSize& size) { item->setLoResMask(mask, size); });
        // The item may outlive the tool when the window goes.
        const QPointer<CMaskCorrection> self(this);
        connect(signalling, &ProcessEngineSignals::hiResMaskChanged, item,
                [self, item](const QImage& mask, const QSize& size, const QPointF& position) {
                    // The item has to tint the mask first: the signal passes on the coloured
                    // image, not the engine's grey one.
                    item->setHiResMask(mask, size, position);
                    if (self)
                        emit self->hiResMaskChanged(item->hiResOverlayImage());
                });
    }
    applyOverlayColor();
    applyOverlayOpacity();
    m_scene->addItem(item);
    item->setZValue(kOverlayZ);
    // Starts hidden; setMaskOverlayVisible decides when it appears.
    item->hide();
}

BrushParams CMaskCorrection::getBrushParams() const
{
    ASSERT_X_RETURN_VALUE(m_toolPane, "m_toolPane", BrushParams());
    BrushSettingsWidget* brush = m_toolPane->brushSettingsWidget();
    return brush ? brush->brushParams() : BrushParams();
}

std::optional<BrushType> CMaskCorrection::currentBrushType() const
{
    return m_toolPane ? m_toolPane->currentBrushType() : std::nullopt;
}

void CMaskCorrection::setBrushType(std::optional<BrushType> type)
{
    if (m_toolPane)
        m_toolPane->setBrushType(type);
}

CMaskOverlayItem* CMaskCorrection::overlayItem() const
{
    return m_overlayItem;
}

double CMaskCorrection::overlayOpacity() const
{
    // Fully opaque is the answer while no picture has an overlay.
    return m_overlayItem ? m_overlayItem->opacity() : 1.0;
}

QColor CMaskCorrection::overlayColor() const
{
    // Without a pane this is the built-in default, not the stored colour.
    return m_toolPane ? m_toolPane->color() : kDefaultColor;
}

void CMaskCorrection::resetOverlay()
{
    if (m_overlayItem)
        m_overlayItem->resetHiResMask();
}

void CMaskCorrection::setMaskOverlayVisible(bool requested)
{
    // Remembered even without an item, since the pane's "Show mask" signal evaluates it again
    // later.
    m_overlayRequested = requested;
    if (!m_overlayItem)
        return;
    const bool shown = requested && m_toolPane && m_toolPane->isVisible() && m_toolPane->isShowMaskChecked();
    m_overlayItem->setVisible(shown);
}

// The type comes from the caller rather than from the pane's buttons, while size, feather and
// opacity are read from the brush settings when the drag ends. With size 10 and a zoom of 50, the
// stroke's size is 42.
void CMaskCorrection::onStrokeFinished(QList<QPointF> stroke, BrushType type, double zoomValue)
{
    if (!m_toolPane)
        return;
    const BrushParams brush = getBrushParams();
    BrushStroke result;
    result.points = std::move(stroke);
    result.size = strokeSize(brush.size, zoomValue);
    result.feather = brush.feather;
    result.opacity = brush.opacity;
    result.type = type;
    emit newStrokeCreated(result);
}

void CMaskCorrection::applyOverlayOpacity()
{
    if (!m_overlayItem || !m_toolPane)
        return;
    const int opacity = m_toolPane->opacity();
    m_overlayItem->setOpacity(opacity / 100.0);
    // Read back from the item because Qt clamps an item's opacity to 0 to 1.
    emit overlayOpacityChanged(m_overlayItem->opacity());
    // Stored as the whole percent, the form in which toolPanel and reset use it.
    QOV_ztnv7::CSettings().setValue(kOpacityKey, opacity);
}

void CMaskCorrection::applyOverlayColor()
{
    if (!m_overlayItem || !m_toolPane)
        return;
    const QColor color = m_toolPane->color();
    m_overlayItem->setColor(color);
    // Recolouring rebuilt the tinted image, so listeners need the new one; it is null while there
    // is no high-resolution mask.
    emit hiResMaskChanged(m_overlayItem->hiResOverlayImage());
    QOV_ztnv7::CSettings().setValue(kColorKey, color);
}
