/*
 * Ties an integer slider to a typed parameter through a range mapper that converts slider
 * positions (visual values) to parameter values (logic values) and back. A move of the inner
 * slider reaches onSliderChanged, is mapped, and leaves as parameterChanged through the
 * TSliderData object, which alone knows the value type. Values set from code take the opposite way
 * through applyValue and can be kept silent. An event filter on the inner slider and the label
 * adds wheel, key and double-click handling and reports changes made by hand. The inner slider
 * comes from a virtual method and may be null, and most calls need initAs first.
 */
#include "OriginalSlider.h"

#include "ResetButton.h"

#include <loggerSupport/qovLog.h>

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

constexpr int kPageDivisor = 20;
constexpr double kWheelStepFraction = 0.05;

// One slot shared by all sliders, so a single slider at a time reacts to the wheel again on
// re-entry. The QPointer turns null when that slider is deleted, so no stale address is compared.
QPointer<QSlider>& lastPressedSlider()
{
    static QPointer<QSlider> slider;
    return slider;
}

QRect handleRect(QSlider* slider)
{
    // The option is filled by hand because QSlider::initStyleOption is protected and cannot be
    // called from a free function.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

COriginalSlider::COriginalSlider(QWidget* parent)
    : CCEUIControl<QWidget>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto* label = new ResetLabel(this);
    m_label = label;
    connect(this, &COriginalSlider::valueChangedManually, label, &ResetLabel::highlightExclusive);
    connect(label, &ResetLabel::temporaryResetCorrection, this, &COriginalSlider::temporaryReset);
    connect(label, &ResetLabel::reapplyCorrection, this, &COriginalSlider::reapply);
    m_fixedHeight = 30;
}

COriginalSlider::~COriginalSlider() = default;

CAbstractInternalSlider* COriginalSlider::slider() const
{
    return nullptr;
}

void COriginalSlider::connectSlider()
{
    // The base slider() returns null, so a connection is possible only once a derived class
    // supplies the inner slider. Repeated calls are harmless: UniqueConnection refuses a second
    // link, which would report each move twice.
    if (CAbstractInternalSlider* inner = slider())
        connect(inner, &QSlider::valueChanged, this, &COriginalSlider::onSliderChanged, Qt::UniqueConnection);
}

void COriginalSlider::initAs(CAbstractSliderData* data, const QString& label, int singleStep,
                             CAbstractRangeMapper* mapper)
{
    if (mapper) {
        m_data = data;
        setFixedHeight(m_fixedHeight);
        if (auto* textLabel = qobject_cast<QLabel*>(m_label))
            textLabel->setText(label);
        if (m_label)
            m_label->setVisible(!label.isEmpty());
        if (CAbstractInternalSlider* inner = slider())
            inner->setObjectName(objectName() + QStringLiteral("_Slider"));
        // Ownership of the mapper passes on here. The default position is then set silently, so
        // initialising reports no parameter change even if the slider is already connected.
        applyRangeMapper(mapper, singleStep, kPageDivisor);
        ASSERT_BARE(m_pMapper.get() == mapper);
        setVisualValue(mapper->defaultVisualValue(), false);
        initFocusOrder();
    }
    connectSlider();
}

void COriginalSlider::applyRangeMapper(CAbstractRangeMapper* mapper, int singleStep, int pageDivisor)
{
    if (!mapper)
        return;
    if (CAbstractInternalSlider* inner = slider()) {
        // setRange may clamp the current value and emit valueChanged, which onSliderChanged would
        // convert with the previous mapper, since m_pMapper is replaced only further down.
        const QSignalBlocker blocker(inner);
        inner->setRange(mapper->visualMinimum(), mapper->visualMaximum());
        inner->setInvertedAppearance(mapper->isInverted());
        inner->setSingleStep(singleStep);
        // A range of -100 to 100 with divisor 20 gives a page step of 10. A divisor of 0 gives a
        // page step of 0 instead of a division by zero.
        inner->setPageStep(pageDivisor ? (mapper->visualMaximum() - mapper->visualMinimum()) / pageDivisor : 0);
    }
    // Resetting the pointer to the mapper it already holds would delete the object still in use.
    if (mapper != m_pMapper.get())
        m_pMapper.reset(mapper);
}

bool COriginalSlider::applyValue(const QVariant& value, bool mapped, bool emitSignals)
{
    CAbstractInternalSlider* inner = slider();
    if (!m_pMapper || !inner) {
        ASSERT_BARE(m_pMapper && inner);
        return false;
    }
    const int target = mapped ? m_pMapper->mapToVisual(value) : value.toInt();
    // A target outside the range is refused, not clamped, and an unchanged one counts as no
    // change; in both cases the callers emit no valueUpdated.
    if (target < inner->minimum() || target > inner->maximum() || target == inner->value())
        return false;
    // The earlier blocking state is remembered, so a block set by a caller outlives a silent
    // change.
    const bool wasBlocked = emitSignals ? inner->signalsBlocked() : inner->blockSignals(true);
    inner->setValue(target);
    // With the inner slider blocked, a friend hears nothing through valueChanged and is set
    // directly. Two sliders that are each other's friend do not recurse, because this slider
    // already holds the target when the friend compares.
    if (!emitSignals && m_friendSlider && m_friendSlider->visualValue() != target)
        m_friendSlider->setVisualValue(target, false);
    if (!emitSignals)
        inner->blockSignals(wasBlocked);
    return true;
}

void COriginalSlider::setVisualValue(int nVisualVal, bool emitSignals)
{
    if (applyValue(QVariant(nVisualVal), false, emitSignals))
        emit valueUpdated();
}

void COriginalSlider::setValue(QVariant v, bool emitSignals)
{
    if (applyValue(v, true, emitSignals))
        emit valueUpdated();
}

QVariant COriginalSlider::getValue() const
{
    ASSERT_BARE(m_pMapper);
    if (!m_pMapper)
        return QVariant();
    return m_pMapper->mapToLogic(visualValue());
}

int COriginalSlider::visualValue() const
{
    const CAbstractInternalSlider* inner = slider();
    return inner ? inner->value() : 0;
}

void COriginalSlider::actualizeValue()
{
    if (m_data)
        m_data->actualizeValue();
}

void COriginalSlider::onSliderChanged(int nVisualValue)
{
    ASSERT_X_RETURN(m_pMapper, "!d->m_pMapper");
    if (m_data)
        m_data->emitParameterChanged(m_pMapper->mapToLogic(nVisualValue));
    emit valueUpdated();
}

void COriginalSlider::onFriendlySliderValueChanged(int nVisualValue)
{
    CAbstractInternalSlider* inner = slider();
    if (inner && inner->value() != nVisualValue) {
        // Blocking keeps a copied position from being reported as a parameter change of this
        // slider, or from bouncing between two linked sliders.
        const QSignalBlocker blocker(inner);
        inner->setValue(nVisualValue);
    }
}

void COriginalSlider::setFriendlySlider(COriginalSlider* friendSlider)
{
    m_friendSlider = friendSlider;
    if (friendSlider && friendSlider->slider())
        connect(friendSlider->slider(), &QSlider::valueChanged, this, &COriginalSlider::onFriendlySliderValueChanged);
}

void COriginalSlider::reset()
{
    ASSERT_BARE(m_pMapper);
    if (m_pMapper && slider())
        slider()->setValue(m_pMapper->defaultVisualValue());
}

// Changes only which position counts as the default; the slider stays where it is. The overload
// without an argument moves the slider there and emits signals.
void COriginalSlider::setDefaultValue(int logicValue)
{
    ASSERT_BARE(m_pMapper);
    if (m_pMapper)
        m_pMapper->setDefaultVisualValue(m_pMapper->mapToVisual(QVariant(logicValue)));
}

void COriginalSlider::setDefaultValue()
{
    ASSERT_X_RETURN(m_pMapper, "bug");
    setVisualValue(m_pMapper->defaultVisualValue(), true);
}

int COriginalSlider::visualDefaultValue() const
{
    // The override affects this getter only: reset, the double click and setDefaultValue() use the
    // mapper's default.
    if (m_visualDefaultOverride)
        return *m_visualDefaultOverride;
    return m_pMapper ? m_pMapper->defaultVisualValue() : 0;
}

void COriginalSlider::setVisualDefaultValueToZero()
{
    m_visualDefaultOverride = 0;
}

void COriginalSlider::showVisualValueInText()
{
    m_showLogicValue = false;
}

QString COriginalSlider::valueText() const
{
    const QLocale locale = slider() ? slider()->locale() : QLocale();
    if (m_showLogicValue && m_pMapper)
        return valueToString(m_pMapper->mapToLogic(visualValue()), locale);
    return valueToString(QVariant(visualValue()), locale);
}

QString COriginalSlider::valueToString(const QVariant& value, const QLocale& locale)
{
    // Doubles get one decimal and the locale's decimal sign, so 1.26 reads 1.3 or 1,3. Other
    // values are shown as plain integers, and one that cannot be converted gives an empty text.
    if (value.typeId() == QMetaType::Double)
        return locale.toString(value.toDouble(), 'f', 1);
    bool ok = false;
    const int number = value.toInt(&ok);
    ASSERT_BARE(ok);
    return ok ? QString::number(number) : QString();
}

void COriginalSlider::setLabel(QWidget* label)
{
    ASSERT_BARE(!(m_label && m_label->isVisible()));
    m_label = label;
    if (label)
        label->installEventFilter(this);
}

void COriginalSlider::setObjectNames(const QString& name)
{
    setObjectName(name);
    if (m_label)
        m_label->setObjectName(name + QStringLiteral("_sliderLabel"));
}

void COriginalSlider::initFocusOrder()
{
    const QString order = property("FocusOrder").toString();
    if (order.isEmpty())
        return;
    // A property of "3,1" gives the inner slider the focus number 3; the second part is only
    // checked for being there.
    const QStringList parts = order.split(QLatin1Char(','), Qt::KeepEmptyParts);
    ASSERT_BARE(parts.size() == 2);
    if (CAbstractInternalSlider* inner = slider())
        inner->setProperty("settingsFocusNumber", parts.first().toInt());
}

int COriginalSlider::delta() const
{
    const CAbstractInternalSlider* inner = slider();
    ASSERT_X_RETURN_VALUE(inner, "Bug!!!", 0);
    // The step is 5 % of the range: 10 for a slider from 0 to 200.
    return qRound(kWheelStepFraction * (inner->maximum() - inner->minimum()));
}

int COriginalSlider::wheelShift(QWheelEvent* event) const
{
    ASSERT_X_RETURN_VALUE(event, "Bug!!!", 0);
    return event->angleDelta().y() < 0 ? -delta() : delta();
}

QByteArray COriginalSlider::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // deserializeExclusive reads the position and then the visibility, so the order and types here
    // must match it.
    stream << visualValue() << isRequestedVisible();
    return bytes;
}

void COriginalSlider::deserializeExclusive(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    int position = 0;
    bool visible = true;
    stream >> position >> visible;
    // Restored without signals from the slider; a stored position outside the present range is
    // ignored by applyValue.
    setVisualValue(position, false);
    setVisible(visible);
}

void COriginalSlider::emitManualChange()
{
    emit valueChangedManually(m_parameter, id());
}

bool COriginalSlider::eventFilter(QObject* watched, QEvent* event)
{
    CAbstractInternalSlider* inner = slider();
    if (inner && watched == inner && inner->isEnabled())
        return eventFilterForSlider(watched, event);
    if (m_label && watched == m_label && m_label->isEnabled() && inner) {
        if (event->type() == QEvent::MouseButtonPress) {
            inner->setFocus();
            lastPressedSlider() = inner;
        } else if (event->type() == QEvent::Wheel && lastPressedSlider() == inner) {
            // The wheel over the label borrows the slider's handler, which moves the value only
            // while m_wheelActive is set. The flag is raised for this one call and then put back,
            // so the state kept by press, enter and leave is not disturbed.
            const bool wasActive = m_wheelActive;
            m_wheelActive = true;
            const bool consumed = eventFilterForSlider(inner, event);
            m_wheelActive = wasActive;
            return consumed;
        }
    }
    return CCEUIControl<QWidget>::eventFilter(watched, event);
}

bool COriginalSlider::eventFilterForSlider(QObject*, QEvent* event)
{
    CAbstractInternalSlider* inner = slider();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press arms the wheel, Leave disarms it, and Enter arms it again only for the slider
        // pressed last. While it is not armed, the wheel scrolls the panel and leaves the value
        // alone. Returning false lets the slider carry on with its own dragging.
        m_wheelActive = true;
        lastPressedSlider() = inner;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_leftButtonPressed = true;
            m_pressValue = inner->value();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Comparing with the value at the press gives one report per drag, and none when the
            // handle ends where it began.
            if (m_leftButtonPressed && inner->value() != m_pressValue)
                emitManualChange();
            m_leftButtonPressed = false;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        if (!m_pMapper) {
            ASSERT_BARE(m_pMapper);
            return false;
        }
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Only a double click on the handle resets; elsewhere the slider handles it. The release
        // that follows reports nothing more, because the first release has already cleared
        // m_leftButtonPressed.
        if (!handleRect(inner).contains(pos))
            return false;
        inner->setValue(m_pMapper->defaultVisualValue());
        emitManualChange();
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        int step = 0;
        if (key == Qt::Key_Up || key == Qt::Key_Right)
            step = 1;
        else if (key == Qt::Key_Down || key == Qt::Key_Left)
            step = -1;
        const int before = inner->value();
        // Arrow keys move by one position, whatever the single step is. setValue clamps at the
        // ends, so a key pressed there changes nothing and reports nothing.
        inner->setValue(before + step);
        if (inner->value() != before)
            emitManualChange();
        return true;
    }
    case QEvent::Enter:
        if (lastPressedSlider() == inner) {
            m_wheelActive = true;
            inner->update();
            update();
        }
        return false;
    case QEvent::Leave:
        m_wheelActive = false;
        inner->update();
        update();
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (m_wheelActive) {
            const int before = inner->value();
            inner->setValue(before + wheelShift(wheel));
            if (inner->value() != before) {
                inner->setFocus();
                if (isBound())
                    emit valueChangedManually(getCEParameter(), id());
            }
        } else if (m_scrollArea && m_scrollArea->verticalScrollBar()) {
            QScrollBar* bar = m_scrollArea->verticalScrollBar();
            // angleDelta counts eighths of a degree, so a usual notch of 120 scrolls by 15.
            // Turning up is positive and has to lower the bar's value, hence the minus.
            bar->setValue(bar->value() - wheel->angleDelta().y() / 8);
        }
        return true;
    }
    default:
        return false;
    }
}

void COriginalSlider::resizeEvent(QResizeEvent* event)
{
    CCEUIControl<QWidget>::resizeEvent(event);
    emit sliderResized();
}

void COriginalSlider::temporaryReset()
{
    // The position is kept until reapply. Both directions emit signals, so the parameter follows
    // the temporary default and then the restored value, but neither counts as a change by hand.
    m_savedVisualValue = visualValue();
    setDefaultValue();
}

void COriginalSlider::reapply()
{
    ASSERT_X_RETURN(m_savedVisualValue, "optional bug");
    const int saved = *m_savedVisualValue;
    m_savedVisualValue.reset();
    setVisualValue(saved, true);
}

template <typename T>
void TSliderData<T>::init(const TSliderParams<T>& params)
{
    // Two zero limits mean that no logic range was given. With a visual range of 0 to 100, logic
    // limits of 0 and 0 or 0 and 100 take the linear mapper, while 0 and 1 take the custom one.
    const bool bothZero = params.logicFrom == T(0) && params.logicTo == T(0);
    const bool sameAsVisual = params.logicFrom == T(params.visualFrom) && params.logicTo == T(params.visualTo);
    CAbstractRangeMapper* mapper = nullptr;
    if (bothZero || sameAsVisual) {
        mapper = new TLinearRangeMapper<T>();
        mapper->setVisualRange(params.visualFrom, params.visualTo);
        // defaultValue is a slider position, not a logic value; 50 means position 50 whatever the
        // logic range is.
        mapper->setDefaultVisualValue(params.defaultValue);
    } else {
        auto* custom = new TCustomRangeMapper<TRangeMapper<T>>(params.logicFrom, params.logicTo);
        custom->setVisualRange(params.visualFrom, params.visualTo);
        custom->setDefaultVisualValue(params.defaultValue);
        mapper = custom;
    }
    m_owner->initAs(this, params.label, params.singleStep, mapper);
}

template <typename T>
void TSliderData<T>::setLogicValue(T value, bool emitSignals)
{
    // The value is mapped to a position first, so logic values falling on the same position count
    // as unchanged.
    if (m_owner->applyValue(QVariant(value), true, emitSignals))
        emit m_owner->valueUpdated();
}

template <typename T>
T TSliderData<T>::getLogicValue() const
{
    const CAbstractRangeMapper* mapper = m_owner->rangeMapper();
    ASSERT_BARE(mapper);
    if (!mapper)
        return T(0);
    return mapper->mapToLogic(m_owner->visualValue()).template value<T>();
}

template <typename T>
T TSliderData<T>::getLogicMinValue() const
{
    const CAbstractRangeMapper* mapper = m_owner->rangeMapper();
    ASSERT_BARE(mapper && m_owner->slider());
    if (!mapper || !m_owner->slider())
        return T(0);
    return mapper->mapToLogic(m_owner->slider()->minimum()).template value<T>();
}

template <typename T>
T TSliderData<T>::getLogicMaxValue() const
{
    const CAbstractRangeMapper* mapper = m_owner->rangeMapper();
    ASSERT_BARE(mapper && m_owner->slider());
    if (!mapper || !m_owner->slider())
        return T(0);
    return mapper->mapToLogic(m_owner->slider()->maximum()).template value<T>();
}

template <typename T>
void TSliderData<T>::setRanges(int visualFrom, int visualTo, T logicFrom, T logicTo, int pageDivisor)
{
    auto* mapper = new TCustomRangeMapper<TRangeMapper<T>>(logicFrom, logicTo);
    mapper->setVisualRange(visualFrom, visualTo);
    const CAbstractRangeMapper* current = m_owner->rangeMapper();
    // The default is carried over as a position and the single step is kept. applyRangeMapper
    // works silently, so parameterChanged is not emitted even though the same position may now
    // stand for another logic value.
    mapper->setDefaultVisualValue(current ? current->defaultVisualValue() : 0);
    const int singleStep = m_owner->slider() ? m_owner->slider()->singleStep() : 1;
    m_owner->applyRangeMapper(mapper, singleStep, pageDivisor);
}

template <typename T>
void TSliderData<T>::actualizeValue()
{
    // Sends the current value even if nothing has moved.
    emit m_owner->parameterChanged(m_owner->boundKey(), getLogicValue());
}

template <typename T>
void TSliderData<T>::emitParameterChanged(const QVariant& logicValue)
{
    // Floating-point parameters leave as double and the rest as int, decided at compile time.
    if constexpr (std::is_floating_point_v<T>)
        emit m_owner->parameterChanged(m_owner->boundKey(), logicValue.toDouble());
    else
        emit m_owner->parameterChanged(m_owner->boundKey(), logicValue.toInt());
}

// The member templates are defined here and not in a header, so only the types instantiated below
// can be linked from elsewhere; a further type needs its own line.
template class TSliderData<int>;
template class TSliderData<double>;
