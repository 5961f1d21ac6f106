/*
 * Draws the settings sliders and keeps handle, value bubble, reset arrow and label in step with
 * the value. Slider paints its groove, bar and ticks first and lets QSlider paint over them; its
 * event handler creates, shows and hides one bubble, which sliderChange moves and rewrites at each
 * value change. CSlider puts such a slider in a row whose text, zero mark and default come from
 * COriginalSlider and the range mapper, while LabeledSlider works on the slider's plain integer
 * and its own default. Mouse presses and keys raise highlightExclusive; setValue alone does not.
 */
#include "Slider.h"

#include "sliderGeometry.h"

#include <loggerSupport/qovLog.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// Pixels left free at both ends of the groove: a slider 200 wide has its groove from x = 5 to x =
// 195, both included.
constexpr int kGrooveMargin = 5;
constexpr int kLabelMinimumWidth = 118;
// Applies to the groove, the bar and the ticks, which share one painter in paintEvent.
constexpr double kDisabledOpacity = 0.35;
const QColor kGrooveEdgeColor(0x1b, 0x1b, 0x1b);
const QColor kBubbleTextColor(0xa3, 0x3f, 0x12);

const QString& sliderStyleSheet()
{
    // Built once, on the first call. Each arg() fills the lowest marker still open, so the order
    // of the calls matters: groove height 18 and left padding 1, then handle width 9, height 18
    // and paddings of 5.
    static const QString sheet = QStringLiteral("QSlider::groove:horizontal\n      {\n       height: %1px;\n"
                                                "       padding-left: %2px;\n       padding-right: 0px;\n"
                                                "      }\n      QSlider::handle\n      {\n       width: %3px;\n"
                                                "       height: %4px;\n       padding-top: %5px;\n"
                                                "       padding-bottom: %6px;\n      }\n      ")
                                     .arg(18)
                                     .arg(1)
                                     .arg(9)
                                     .arg(18)
                                     .arg(5)
                                     .arg(5);
    return sheet;
}

const QPixmap& cachedPixmap(const QString& path)
{
    // Keeps pictures by path, so repaints do not load them again. A path that fails to load is
    // kept too, as a null pixmap, and is not tried a second time.
    static QHash<QString, QPixmap> cache;
    auto found = cache.find(path);
    if (found == cache.end())
        found = cache.insert(path, QPixmap(path));
    return found.value();
}

struct SBarPieces
{
    const QPixmap& left;
    const QPixmap& inner;
    const QPixmap& right;
};

SBarPieces barPieces(bool hover)
{
    const QString prefix = hover ? QStringLiteral(":/icons/slider/bubbleslider-groove-hover-")
                                 : QStringLiteral(":/icons/slider/bubbleslider-groove-");
    return {cachedPixmap(prefix + QStringLiteral("left.png")), cachedPixmap(prefix + QStringLiteral("inner.png")),
            cachedPixmap(prefix + QStringLiteral("right.png"))};
}

const QPen& tickPen()
{
    static const QPen pen(QColor(0x99, 0x99, 0x99, 102));
    return pen;
}

// The inner slider of CSlider: its text and zero mark come from its owner,
// and double clicks are left to the owner's event filter.
class CInternalSlider : public Slider
{
public:
    CInternalSlider(QWidget* parent, COriginalSlider* owner)
        : Slider(parent)
        , m_owner(owner)
    {
    }
    QString valueText() const override { return m_owner->valueText(); }
    int zeroMarkValue() const override { return m_owner->visualDefaultValue(); }

protected:
    // Skips Slider's version, which would set m_defaultValue, a default that CSlider does not use.
    // QWidget's version treats the second click as a further press, so highlightExclusive is still
    // raised when the event gets this far.
    void mouseDoubleClickEvent(QMouseEvent* event) override { QWidget::mouseDoubleClickEvent(event); }

private:
    COriginalSlider* m_owner;
};

} // namespace

Slider::Slider(QWidget* parent)
    : CAbstractInternalSlider(parent)
{
    // Makes Qt send HoverEnter and HoverLeave, on which event() relies to show and hide the
    // bubble.
    setAttribute(Qt::WA_Hover);
    setStyleSheet(sliderStyleSheet());
    // A click or Tab gives it the wheel; passing over it does not.
    setFocusPolicy(Qt::StrongFocus);
}

QString Slider::valueText() const
{
    return QString::number(value());
}

int Slider::zeroMarkValue() const
{
    // With the minimum as zero mark the bar runs from the low end of the range to the handle;
    // CInternalSlider puts it at the default instead.
    return minimum();
}

// For a text that changes while the value stays, as sliderChange reacts to value changes only.
// Before the first show there is no bubble to update, and showBubble fills in the text when it
// creates one.
void Slider::updateBubbleText()
{
    if (m_bubble) {
        m_bubble->setText(valueText());
        m_bubble->update();
    }
}

// Disabling hides a visible bubble at once; enabling shows nothing until the next hover or focus
// event.
void Slider::setBubbleEnabled(bool enabled)
{
    m_bubbleEnabled = enabled;
    if (!enabled && m_bubble)
        m_bubble->hide();
}

void Slider::setGrooveColors(const QColor& first, const QColor& middle, const QColor& last)
{
    m_grooveColors = {first, middle, last};
}

QPixmap Slider::grooveBackground(int part) const
{
    // Indexed by part, hence the range check before use. Part 1 of a normal groove gives
    // "dark-area-inner-27.png", that of a large one "dark-area-inner-35.png".
    static const char* const names[] = {"left", "inner", "right"};
    ASSERT_X_RETURN_VALUE(part >= 0 && part <= 2, "unknown enum", QPixmap());
    return cachedPixmap(QStringLiteral(":/icons/slider/dark-area-%1-%2.png")
                            .arg(QLatin1String(names[part]))
                            .arg(m_largeGroove ? 35 : 27));
}

QRect Slider::handleRect() const
{
    // Asks the style, so the handle size and padding set in the style sheet are taken into
    // account. The bubble is placed from this rectangle.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void Slider::resetToDefault()
{
    setValue(m_defaultValue);
}

bool Slider::isChanged() const
{
    return value() != m_defaultValue;
}

bool Slider::isChangedSinceRemembered() const
{
    // Being at the default counts as unchanged whatever was remembered. With default 0 and 30
    // remembered, 40 gives true, but 30 and 0 both give false; with nothing remembered, 30 gives
    // true.
    return value() != m_defaultValue && (!m_rememberedValue || value() != *m_rememberedValue);
}

// Creates the bubble on first use and reuses it afterwards, so a bubble parent set later than that
// has no effect. Without one it takes the grandparent, where the bubble can reach beyond the
// slider's own row, or the slider itself if there is no grandparent.
void Slider::showBubble()
{
    if (!m_bubble) {
        QWidget* parent = m_bubbleParent;
        if (!parent)
            parent = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : this;
        m_bubble = new CBubbleWidget(parent, this);
        m_bubble->setText(valueText());
    }
    // The place may be stale, since the slider can have moved within its parent while the bubble
    // was hidden. Raising it keeps sibling widgets from covering it.
    m_bubble->updatePosition();
    m_bubble->show();
    m_bubble->raise();
}

bool Slider::event(QEvent* event)
{
    // The wheel of a panel being scrolled passes over sliders: only the one
    // the user chose takes it; the others hand it on to the scroll area.
    if (event->type() == QEvent::Wheel && !hasFocus()) {
        event->ignore();
        return false;
    }
    // QSlider sees the event first, so its own hover and focus handling stays intact; the cases
    // below only add the bubble.
    const bool result = QSlider::event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::HoverEnter:
        if (isVisible() && m_bubbleEnabled) {
            showBubble();
            return true;
        }
        return result;
    // Focus loss hides the bubble even if the mouse is still over the slider, while a leaving
    // mouse hides it only without focus. A slider chosen by click or Tab thus keeps its bubble up.
    case QEvent::FocusOut:
        if (m_bubble) {
            m_bubble->hide();
            return true;
        }
        return result;
    case QEvent::HoverLeave:
        if (m_bubble && !hasFocus()) {
            m_bubble->hide();
            return true;
        }
        return result;
    default:
        return result;
    }
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // Raised before QSlider handles the press, so listeners hear of the highlight before any value
    // change the press causes.
    emit highlightExclusive();
    QSlider::mousePressEvent(event);
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    emit highlightExclusive();
    QAbstractSlider::keyPressEvent(event);
}

void Slider::mouseDoubleClickEvent(QMouseEvent*)
{
    // The base class is not called, so the second click does not also move the handle. setValue
    // emits valueChanged only if the value was not at the default already.
    setValue(m_defaultValue);
    emit highlightExclusive();
}

void Slider::sliderChange(SliderChange change)
{
    // QAbstractSlider calls this directly and not through a signal, so the bubble follows the
    // value even while the slider's signals are blocked, as in LabeledSlider::setSliderValue.
    QSlider::sliderChange(change);
    if (change == SliderValueChange && m_bubble) {
        m_bubble->updatePosition();
        m_bubble->setText(valueText());
        m_bubble->update();
    }
}

void Slider::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QSlider::paintEvent opens its own, because a
        // widget can have only one active painter at a time. The order also puts the handle on top
        // of the groove.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The groove and its bar are pictures that ignore the palette: a
        // disabled slider shows them faded (the handle fades by style sheet).
        if (!isEnabled())
            painter.setOpacity(kDisabledOpacity);
        paintGroove(painter);
        if (m_paintStyle == 1)
            paintTicks(painter);
    }
    QSlider::paintEvent(event);
}

// Lays the groove from a left, a tiled inner and a right piece, then either fills it with a
// gradient or draws the highlight bar on it.
void Slider::paintGroove(QPainter& painter)
{
    const int w = width();
    const int a = height() / 2;
    const int left = kGrooveMargin;
    const int right = w - kGrooveMargin;
    const int top = a - 1;
    painter.setPen(kGrooveEdgeColor);
    painter.setBrush(kGrooveEdgeColor);

    const QPixmap leftPiece = grooveBackground(0);
    const QPixmap innerPiece = grooveBackground(1);
    const QPixmap rightPiece = grooveBackground(2);
    painter.drawPixmap(left, top, leftPiece);
    // The + 1 is there because left and right are both inclusive. At width 200 with end pieces 10
    // wide, the left piece covers 5 to 14, the inner one 171 pixels from 15 to 185 and the right
    // one 186 to 195. On a very narrow slider the inner piece is left out.
    const int innerWidth = (right - left) - leftPiece.width() - rightPiece.width() + 1;
    if (innerWidth > 0)
        painter.drawTiledPixmap(left + leftPiece.width(), top, innerWidth, innerPiece.height(), innerPiece);
    painter.drawPixmap(right - rightPiece.width() + 1, top, rightPiece);

    if (m_grooveFill != HighlightBar) {
        QLinearGradient gradient(0, 0, right - left, 0);
        if (m_grooveFill == ThreeColours) {
            gradient.setColorAt(0.0, m_grooveColors[0]);
            gradient.setColorAt(0.5, m_grooveColors[1]);
            gradient.setColorAt(1.0, m_grooveColors[2]);
        } else {
            // Eleven stops, 0.0 to 1.0, approximate the HSL ramp, since the gradient only blends
            // between neighbouring stops. For the hue spectrum each stop is 36 degrees on, so i =
            // 5 gives hue 0.5, or 180 degrees. Fill values without a branch of their own get the
            // lightness ramp.
            for (int i = 0; i <= 10; ++i) {
                const double step = i * 0.1;
                QColor colour;
                if (m_grooveFill == HueSpectrum)
                    colour = QColor::fromHslF(float(step), 0.75f, 0.5f, 1.0f);
                else if (m_grooveFill == SaturationRamp)
                    colour = QColor::fromHslF(float(m_grooveHue), float(step), 0.5f, 1.0f);
                else
                    colour = QColor::fromHslF(float(m_grooveHue), 0.75f, float(step), 1.0f);
                gradient.setColorAt(step, colour);
            }
        }
        painter.setBrush(gradient);
        // The outline adds a pixel to the right and below the rectangle, so ending at right - 1
        // and at height - 2 makes the drawn area match the groove pieces exactly.
        painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, top + innerPiece.height() - 2)));
        // Gradient grooves show no highlight bar.
        return;
    }

    // The bar spans the zero mark and the value. An empty result means there is nothing to
    // highlight and the bare groove stays.
    const std::optional<SSliderBar> bar = sliderBar(left, right, minimum(), maximum(), zeroMarkValue(), value(),
                                                    invertedAppearance());
    if (!bar)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    // A disabled slider keeps the normal pieces even under the mouse.
    const bool hover = isEnabled() && option.state.testFlag(QStyle::State_MouseOver);
    const SBarPieces pieces = barPieces(hover);
    // Both ends are inclusive: x1 = 50 and x2 = 52 make a bar of 3 pixels.
    const int n = bar->x2 - bar->x1 + 1;
    if (bar->growsRight) {
        // The end piece sits at the zero mark and the tiled part runs on to the handle. A bar
        // shorter than the piece crops it: with n = 3 and a piece 8 wide, only its first 3 columns
        // are drawn.
        const int leftWidth = std::min(pieces.left.width(), n);
        painter.drawPixmap(bar->x1, top, pieces.left, 0, 0, leftWidth, pieces.left.height());
        if (n > leftWidth)
            painter.drawTiledPixmap(bar->x1 + leftWidth, top, n - leftWidth, pieces.inner.height(), pieces.inner);
    } else {
        const int rightWidth = std::min(pieces.right.width(), n);
        if (n > rightWidth)
            painter.drawTiledPixmap(bar->x1, top, n - rightWidth, pieces.inner.height(), pieces.inner);
        // The mirrored case keeps the outer edge of the right piece: with n = 3 and a piece 8
        // wide, drawing starts at source column 5 and ends at x2.
        painter.drawPixmap(bar->x2 - rightWidth + 1, top, pieces.right, pieces.right.width() - rightWidth, 0,
                           rightWidth, pieces.right.height());
    }
}

void Slider::paintTicks(QPainter& painter)
{
    const int a = height() / 2;
    painter.setPen(tickPen());
    const SSliderTicks ticks = sliderTicks(width());
    // Both kinds of tick end above the groove, whose top is at a - 1. At height 40 the major ones
    // cover y = 11 to 16, the minor ones 14 to 15, and the groove starts at 19.
    for (int x : ticks.major)
        painter.drawLine(x, a - 9, x, a - 4);
    for (int x : ticks.minor)
        painter.drawLine(x, a - 6, x, a - 5);
}

CBubbleWidget::CBubbleWidget(QWidget* parent, Slider* slider)
    : QWidget(parent)
    , m_font(QStringLiteral("Roboto Light"), -11, -1)
    , m_pixmap(QStringLiteral(":/icons/slider/bubble.png"))
    , m_slider(slider)
{
    // Lets eventFilter follow moves and resizes of the parent, which can shift the slider without
    // any event reaching the bubble.
    if (parent)
        parent->installEventFilter(this);
    setFixedSize(m_pixmap.size());
    // Without this, a bubble under the cursor would take the hover from the slider, whose
    // HoverLeave would hide the bubble again.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the bubble from appearing together with its parent; only showBubble
    // brings it up.
    hide();
}

void CBubbleWidget::updatePosition()
{
    if (!m_slider || !parentWidget())
        return;
    const QRect handle = m_slider->handleRect();
    // Centres the bubble over the handle, its top 12 pixels above the handle's. A bubble 30 wide
    // starts at handle.left() - 10, so its middle lies at left + 5, close to the centre of the 9
    // pixel handle.
    const QPoint inSlider(handle.left() - int((width() + 1) * 0.5) + 5, handle.top() - 12);
    // Goes through global coordinates because the slider need not be a direct child of the
    // bubble's parent.
    move(parentWidget()->mapFromGlobal(m_slider->mapToGlobal(inSlider)));
}

void CBubbleWidget::setText(const QString& text)
{
    m_text = text;
    update();
}

bool CBubbleWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updatePosition();
    // The parent's events are only observed; returning false lets the parent handle them as usual.
    return false;
}

void CBubbleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPixmap(0, 0, m_pixmap);
    painter.setFont(m_font);
    painter.setPen(kBubbleTextColor);
    // Leaving out the lowest 5 pixels of the picture centres the text a little above its middle.
    painter.drawText(QRect(0, 0, width(), height() - 5), Qt::AlignHCenter | Qt::AlignVCenter, m_text);
}

SliderResetButton::SliderResetButton(Slider* slider)
    : ResetButton(slider)
{
    setVisible(false);
    if (slider)
        connect(slider, &QAbstractSlider::valueChanged, this, &AbstractResetButton::notifyGroupResetButton);
}

CSliderResetButton::CSliderResetButton(CSlider* slider)
    : ResetButton(slider)
{
    setVisible(false);
    // Listens to the row's valueUpdated and not to the inner slider's valueChanged, so the group
    // header hears of changes at the level of the row.
    if (slider)
        connect(slider, &COriginalSlider::valueUpdated, this, &AbstractResetButton::notifyGroupResetButton);
}

CSlider::CSlider(QWidget* parent)
    : COriginalSlider(parent)
    , m_slider(new CInternalSlider(this, this))
{
}

CSlider::~CSlider() = default;

CAbstractInternalSlider* CSlider::slider() const
{
    return m_slider;
}

Slider* CSlider::innerSlider() const
{
    return m_slider;
}

void CSlider::initLayout(bool labelMinimumWidth)
{
    // Brings the inner slider's double clicks, and the label's events below, to the row's event
    // filter.
    m_slider->installEventFilter(this);
    if (label())
        label()->installEventFilter(this);
    auto* layout = new QHBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (labelMinimumWidth && label())
        label()->setMinimumWidth(kLabelMinimumWidth);
    // The slider takes the width that label and arrow leave over.
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A slider whose label sits elsewhere in its form gets it later (setLabel).
    if (label())
        layout->addWidget(label());
    layout->addWidget(m_slider);
    if (!m_resetButton) {
        m_resetButton = new CSliderResetButton(this);
        layout->addWidget(m_resetButton);
    }
    // label() need not be a QLabel, and only a QLabel has a text alignment to set.
    if (auto* textLabel = qobject_cast<QLabel*>(label()))
        textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setLayout(layout);
}

void CSlider::reset()
{
    setDefaultValue();
}

void CSlider::resetToDefault()
{
    setDefaultValue();
}

bool CSlider::isChanged() const
{
    // Compares visual values, not slider positions. A row without a range mapper has no default to
    // differ from and counts as unchanged.
    return rangeMapper() && visualValue() != rangeMapper()->defaultVisualValue();
}

bool CSlider::isChangedSinceRemembered() const
{
    return isChanged() && (!m_rememberedValue || visualValue() != *m_rememberedValue);
}

void CSlider::rememberValue()
{
    m_rememberedValue = visualValue();
}

void CSlider::setBubbleEnabled(bool enabled)
{
    m_slider->setBubbleEnabled(enabled);
}

void CSlider::setBubbleParent(QWidget* parent)
{
    m_slider->setBubbleParent(parent);
}

void CSlider::setLargeGroove()
{
    m_slider->setLargeGroove();
}

void CSlider::setGrooveFill(int fill)
{
    m_slider->setGrooveFill(fill);
}

void CSlider::setGrooveHue(double hue)
{
    m_slider->setGrooveHue(hue);
}

void CSlider::setGrooveColors(const QColor& first, const QColor& middle, const QColor& last)
{
    m_slider->setGrooveColors(first, middle, last);
}

void CSlider::enterEvent(QEnterEvent* event)
{
    COriginalSlider::enterEvent(event);
    // The arrow shows while the mouse is anywhere in the row, whether or not the value differs
    // from the default. Moving on to a child such as the inner slider does not count as leaving
    // the row.
    if (m_resetButton && !m_resetButton->isPainted())
        m_resetButton->setPainted(true);
}

void CSlider::leaveEvent(QEvent* event)
{
    COriginalSlider::leaveEvent(event);
    if (m_resetButton && m_resetButton->isPainted())
        m_resetButton->setPainted(false);
}

CIntegerSlider::CIntegerSlider(QWidget* parent, bool labelMinimumWidth)
    : CSlider(parent)
{
    initLayout(labelMinimumWidth);
}

Qov::Value CIntegerSlider::getCEValue() const
{
    return Qov::Value(int32_t(m_sliderData.getLogicValue()));
}

void CIntegerSlider::setQovIntegerValue(int v, bool bEmitSignals)
{
    m_sliderData.setLogicValue(v, bEmitSignals);
}

CFloatSlider::CFloatSlider(QWidget* parent)
    : CSlider(parent)
{
    initLayout(true);
}

Qov::Value CFloatSlider::getCEValue() const
{
    return Qov::Value(m_sliderData.getLogicValue());
}

void CFloatSlider::setQovFloatValue(float v, bool bEmitSignals)
{
    // The float is widened to double with its rounding, so 0.1f arrives as about 0.1000000015.
    // valueUpdated depends on the result of applyValue, not directly on bEmitSignals.
    if (applyValue(QVariant(double(v)), true, bEmitSignals))
        emit valueUpdated();
}

LabeledSlider::LabeledSlider(QWidget* parent)
    : QWidget(parent)
    , m_label(new ResetLabel(this))
    , m_slider(new Slider(this))
    , m_layout(new QHBoxLayout(this))
    , m_resetButton(new SliderResetButton(m_slider))
{
    m_label->setMinimumHeight(14);
    m_label->setMinimumWidth(kLabelMinimumWidth);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_slider, &QAbstractSlider::valueChanged, m_resetButton, &AbstractResetButton::updatePaintedState);
    connect(m_slider, &Slider::highlightExclusive, m_label, &ResetLabel::highlightExclusive);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_slider);
    m_layout->addWidget(m_resetButton);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Holding the label saves the value and moves the slider to its default; releasing it restores
    // the value. With 40 set and default 0, listeners of valueChanged see 0 on press and 40 on
    // release.
    connect(m_label, &ResetLabel::temporaryResetCorrection, this, [this] {
        m_savedValue = m_slider->value();
        m_slider->setValue(m_slider->defaultValue());
    });
    connect(m_label, &ResetLabel::reapplyCorrection, this, [this] {
        // A release is valid only after a press that saved a value; clearing it below makes each
        // saved value count once.
        ASSERT_X_RETURN(m_savedValue, "optional bug");
        m_slider->setValue(*m_savedValue);
        m_savedValue.reset();
    });
}

void LabeledSlider::setObjectNames(const QString& name)
{
    setObjectName(name);
    m_label->setObjectName(name + QStringLiteral("_label"));
    m_slider->setObjectName(name + QStringLiteral("_slider"));
    m_layout->setObjectName(name + QStringLiteral("_layout"));
    m_resetButton->setObjectName(name + QStringLiteral("_reset"));
}

void LabeledSlider::setSliderValue(int value)
{
    if (value != m_slider->value()) {
        // Listeners of the slider are not told of a value set from code. The blocker also silences
        // the connection that refreshes the arrow, hence the direct call below, which runs for an
        // equal value too, as the default may have changed.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(value);
    }
    m_resetButton->updatePaintedState();
}

QByteArray LabeledSlider::serializeExclusive() const
{
    return QByteArray::number(m_slider->value());
}

void LabeledSlider::deserializeExclusive(const QByteArray& bytes)
{
    bool ok = false;
    const int value = bytes.toInt(&ok);
    // Text that is not a whole number, such as "" or "4.5", leaves the slider as it was.
    ASSERT_X_RETURN(ok, "bug");
    setSliderValue(value);
}
