/*
 * Paints a two-way switch between colour and black and white and moves its knob by click, drag or
 * call. m_blackAndWhite holds the choice and m_knobPos the place of the knob; during an animation
 * the choice is already the target while the knob is still on its way. setColor() and
 * setBlackAndWhite() jump there at once, whereas switchToColor() and switchToBlackAndWhite()
 * animate and emit switched() when the move ends. Tests for the ends compare exact x values from
 * m_geometry, so code that moves the knob must land on them precisely.
 */
#include "animatedSwitchButton.h"

#include <utilsWidgets/widgets/guiUtils.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

const QColor kBackground(0x23, 0x23, 0x23);
const QColor kCaption(0x99, 0x99, 0x99);

QIcon iconFromImage(const char* path)
{
    // Made from a pixmap so that the icon's size is the image's own.
    return QIcon(QPixmap(QString::fromLatin1(path)));
}

} // namespace

AnimatedSwitchButton::AnimatedSwitchButton(QWidget* parent)
    : QWidget(parent)
    , m_backgroundIcon(iconFromImage(":/qml/SwitchButton/switch-bg.svg"))
    , m_knobIcon(iconFromImage(":/qml/SwitchButton/toogle.svg"))
    , m_colorSelectedIcon(iconFromImage(":/qml/SwitchButton/spect-col.svg"))
    , m_colorIcon(iconFromImage(":/qml/SwitchButton/spect-col-not-selected.svg"))
    , m_bwSelectedIcon(iconFromImage(":/qml/SwitchButton/spect-bw.svg"))
    , m_bwIcon(iconFromImage(":/qml/SwitchButton/spect-bw-not-selected.svg"))
{
    using QOV_ztnv7::sizeOfIcon;
    // The image sizes are inputs of switchGeometry() and have to be known before it is called.
    m_imageSizes.track = sizeOfIcon(m_backgroundIcon);
    m_imageSizes.knob = sizeOfIcon(m_knobIcon);
    m_imageSizes.spectrum = sizeOfIcon(m_colorSelectedIcon);
    m_geometry = switchGeometry(size(), m_margin, m_imageSizes);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, &AnimatedSwitchButton::onAnimationValueChanged);
    connect(&m_animation, &QAbstractAnimation::finished, this, &AnimatedSwitchButton::onAnimationFinished);
    // Move events now arrive with no button held as well; mouseMoveEvent() uses m_dragging to tell
    // a drag from mere hovering.
    setMouseTracking(true);
}

AnimatedSwitchButton::~AnimatedSwitchButton() = default;

void AnimatedSwitchButton::setColorText(const QString& text)
{
    m_colorText = text;
    update();
}

void AnimatedSwitchButton::setBlackAndWhiteText(const QString& text)
{
    m_bwText = text;
    update();
}

void AnimatedSwitchButton::setMargin(int margin)
{
    m_margin = margin;
    relayout();
}

void AnimatedSwitchButton::relayout()
{
    m_geometry = switchGeometry(size(), m_margin, m_imageSizes);
    // New geometry means new end positions. The knob is put exactly on the one for the current
    // choice, or knobAtColorEnd() and knobAtBlackAndWhiteEnd() would both fail after a resize.
    m_knobPos = QPoint(m_blackAndWhite ? m_geometry.bwKnobX : m_geometry.colorKnobX, m_geometry.knobY);
    update();
}

QVariantAnimation* AnimatedSwitchButton::animation()
{
    return &m_animation;
}

QRect AnimatedSwitchButton::knobRect() const
{
    return QRect(m_knobPos, m_imageSizes.knob);
}

bool AnimatedSwitchButton::knobAtColorEnd() const
{
    return m_knobPos.x() == m_geometry.colorKnobX;
}

bool AnimatedSwitchButton::knobAtBlackAndWhiteEnd() const
{
    return m_knobPos.x() == m_geometry.bwKnobX;
}

bool AnimatedSwitchButton::isColor() const
{
    // A moving knob leaves the old side highlighted until it arrives. Example: the knob is dragged
    // from colour to the middle, and the last line answers true; on release the animation towards
    // black and white starts, and the second test answers true; once it has ended with the knob at
    // the far end, the answer is false.
    const bool running = m_animation.state() == QAbstractAnimation::Running;
    if (knobAtColorEnd() && !running)
        return true;
    // Moving towards black and white: colour stays selected until the move ends.
    if (m_blackAndWhite && running)
        return true;
    return !m_blackAndWhite && m_dragging && !knobAtBlackAndWhiteEnd();
}

bool AnimatedSwitchButton::stopAnimation()
{
    if (m_animation.state() == QAbstractAnimation::Stopped)
        return false;
    // Blocks the signals of this widget, not those of m_animation: should stop() lead into
    // onAnimationFinished(), no switched() goes out for the interrupted move.
    const QSignalBlocker blocker(this);
    m_animation.stop();
    return true;
}

void AnimatedSwitchButton::setColor()
{
    const bool wasMoving = stopAnimation();
    // An unchanged choice is not enough to return: a move towards colour that was just stopped may
    // have left the knob between the ends, and it still has to be put in place.
    if (!m_blackAndWhite && !wasMoving)
        return;
    const bool changed = m_blackAndWhite;
    m_switchPending = false;
    m_blackAndWhite = false;
    m_knobPos.setX(m_geometry.colorKnobX);
    update();
    if (changed)
        emit switched(false);
}

void AnimatedSwitchButton::setBlackAndWhite()
{
    const bool wasMoving = stopAnimation();
    if (m_blackAndWhite && !wasMoving)
        return;
    const bool changed = !m_blackAndWhite;
    m_switchPending = false;
    m_blackAndWhite = true;
    m_knobPos.setX(m_geometry.bwKnobX);
    update();
    if (changed)
        emit switched(true);
}

void AnimatedSwitchButton::setColored(bool colored)
{
    if (colored)
        setColor();
    else
        setBlackAndWhite();
}

void AnimatedSwitchButton::startSwitchAnimation(bool toColor)
{
    m_switchPending = true;
    // The choice changes at the start of the move. isColor() relies on this to know the direction,
    // and onAnimationFinished() emits it as the result.
    m_blackAndWhite = !toColor;
    stopAnimation();
    // Starts from where the knob is now, so a knob released halfway goes on from there instead of
    // jumping back.
    m_animation.setStartValue(m_knobPos.x());
    m_animation.setEndValue(toColor ? m_geometry.colorKnobX : m_geometry.bwKnobX);
    m_animation.start();
}

void AnimatedSwitchButton::switchToColor()
{
    if (!knobAtColorEnd()) {
        startSwitchAnimation(true);
        return;
    }
    // The knob is already there, as after a drag over the full length, so no animation runs and
    // the signal is emitted here.
    m_blackAndWhite = false;
    emit switched(false);
}

void AnimatedSwitchButton::switchToBlackAndWhite()
{
    if (!knobAtBlackAndWhiteEnd()) {
        startSwitchAnimation(false);
        return;
    }
    m_blackAndWhite = true;
    emit switched(true);
}

void AnimatedSwitchButton::onAnimationValueChanged(const QVariant& value)
{
    m_knobPos.setX(value.toInt());
    update();
}

void AnimatedSwitchButton::onAnimationFinished()
{
    if (m_switchPending)
        emit switched(m_blackAndWhite);
    // isColor() depends on whether the animation is running, so the highlight can change now
    // although the knob no longer moves.
    update();
}

void AnimatedSwitchButton::mousePressEvent(QMouseEvent* event)
{
    const bool leftDown = event->buttons().testFlag(Qt::LeftButton);
    const bool stopped = m_animation.state() == QAbstractAnimation::Stopped;
    const QPoint position = event->position().toPoint();
    // A drag begins only on a resting knob. The event is not passed to QWidget, which would ignore
    // it and let it go on to the parent.
    if (leftDown && stopped && knobRect().contains(position)) {
        m_dragging = true;
        m_lastDragX = position.x();
        return;
    }
    m_dragging = false;
    QWidget::mousePressEvent(event);
    if (!leftDown || !stopped)
        return;
    // A press beside the knob switches when it falls in the half opposite to the current choice,
    // captions included. With a width of 200 and colour chosen, x = 150 starts the move and x =
    // 100 or less does nothing.
    const int middle = width() / 2;
    if (!m_blackAndWhite && position.x() > middle)
        startSwitchAnimation(false);
    else if (m_blackAndWhite && position.x() < middle)
        startSwitchAnimation(true);
}

void AnimatedSwitchButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_dragging)
        return;
    const int pointerX = event->position().toPoint().x();
    // The knob moves by the pointer's step, which keeps the spot where it was gripped. Between the
    // ends, a knob at 30 with the last pointer at 35 and the new one at 42 goes to 37.
    const int newX = m_knobPos.x() + pointerX - m_lastDragX;
    if (newX <= m_geometry.colorKnobX) {
        m_knobPos.setX(m_geometry.colorKnobX);
    } else if (newX >= m_geometry.bwKnobX) {
        m_knobPos.setX(m_geometry.bwKnobX);
    } else {
        m_knobPos.setX(newX);
        m_lastDragX = pointerX;
    }
    update();
}

void AnimatedSwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    // On release, buttons() lists those still held; if the left one is among them, another button
    // was released and the drag goes on.
    if (!m_dragging || event->buttons().testFlag(Qt::LeftButton)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_lastDragX = -1;
    m_dragging = false;
    // The choice is still the one from before the drag. Any distance from its end completes the
    // switch, even a single pixel, while a knob brought back to its end changes nothing.
    if (m_blackAndWhite) {
        if (!knobAtBlackAndWhiteEnd())
            switchToColor();
    } else if (!knobAtColorEnd()) {
        switchToBlackAndWhite();
    }
}

void AnimatedSwitchButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AnimatedSwitchButton::paintCaption(QPainter& painter, const QString& text, const QPoint& center,
                                        Qt::Alignment alignment) const
{
    painter.save();
    QFont font(QStringLiteral("Roboto Light"));
    font.setPointSize(15);
    painter.setFont(font);
    painter.setPen(kCaption);
    const QFontMetrics metrics(font);
    // The box is as wide as the text itself, so centring the box centres the caption.
    QRect box(0, 0, metrics.horizontalAdvance(text), metrics.height());
    box.moveCenter(center);
    painter.drawText(box, alignment | Qt::AlignVCenter, text);
    painter.restore();
}

void AnimatedSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const SSwitchGeometry& g = m_geometry;
    paintCaption(painter, m_colorText, g.colorCaptionCenter, Qt::AlignRight);
    // The track is painted before the knob, which has to lie on top of it.
    m_backgroundIcon.paint(&painter, QRect(g.trackImagePos, m_imageSizes.track), Qt::AlignCenter);
    m_knobIcon.paint(&painter, knobRect(), Qt::AlignCenter);
    const QSize spectrum = m_imageSizes.spectrum;
    // One answer picks both spectrum images, so exactly one side appears selected in each
    // painting.
    const bool color = isColor();
    (color ? m_colorSelectedIcon : m_colorIcon)
        .paint(&painter, QRect(g.colorSpectrum.topLeft(), spectrum), Qt::AlignCenter);
    (color ? m_bwIcon : m_bwSelectedIcon).paint(&painter, QRect(g.bwSpectrumPos, spectrum), Qt::AlignCenter);
    paintCaption(painter, m_bwText, g.bwCaptionCenter, Qt::AlignLeft);
}
