#pragma once

// The engine-bound slider row: a label and an inner horizontal slider bound
// to one engine parameter, whose position a range mapper turns into the
// parameter's logic value.
//
// Every position change emits parameterChanged(key, logic value); the end of
// one user action (a drag that moved, an arrow key, a wheel notch, a double
// click on the handle) emits valueChangedManually(key, id) once. Values set by
// the program emit no valueChangedManually.

#include "RangeMapper.h"

#include <controlBase/uiControlInterface.h>
#include <utilsWidgets/widgets/serializableImpl.h>

#include <QAbstractScrollArea>
#include <QPointer>
#include <QSlider>

#include <memory>
#include <optional>

class CAbstractSliderData;
class QWheelEvent;

// The base of every inner slider; the framework paints its own groove only
// while m_paintStyle is 1.
class CAbstractInternalSlider : public QSlider
{
public:
    explicit CAbstractInternalSlider(QWidget* parent = nullptr)
        : QSlider(Qt::Horizontal, parent)
    {
    }
    int m_paintStyle = 1;
};

class COriginalSlider : public CCEUIControl<QWidget>, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit COriginalSlider(QWidget* parent = nullptr);
    ~COriginalSlider() override;

    // Null here; the concrete sliders supply it.
    virtual CAbstractInternalSlider* slider() const;
    virtual void connectSlider();

    // Takes ownership of `mapper`. Fixes the height, sets the label (hidden
    // when empty), names the inner slider, applies the mapper and moves to its
    // default position silently.
    void initAs(CAbstractSliderData* data, const QString& label, int singleStep, CAbstractRangeMapper* mapper);
    void applyRangeMapper(CAbstractRangeMapper* mapper, int singleStep, int pageDivisor);

    // Moves the inner slider to `value` (a logic value when `mapped`, else a
    // position). Out-of-range or unchanged targets are dropped: false.
    bool applyValue(const QVariant& value, bool mapped, bool emitSignals);
    QVariant getValue() const;
    int visualValue() const;
    void reset() override;
    // Stores the default position of a logic value; the position stays.
    void setDefaultValue(int logicValue);
    // Back to the default position, with signals.
    void setDefaultValue();
    int visualDefaultValue() const;
    void setVisualDefaultValueToZero();
    void setFillOrigin(int visualValue) { m_visualDefaultOverride = visualValue; }
    void showVisualValueInText();
    bool showsLogicValue() const { return m_showLogicValue; }

    // The text of the value bubble: one decimal for a double logic value.
    QString valueText() const;
    static QString valueToString(const QVariant& value, const QLocale& locale);

    void setLabel(QWidget* label);
    QWidget* label() const { return m_label; }
    CAbstractRangeMapper* rangeMapper() const { return m_pMapper.get(); }
    CAbstractSliderData* sliderData() const { return m_data; }
    // The key, without the check that the control is bound.
    const CCEDualString& boundKey() const { return m_parameter; }
    void setObjectNames(const QString& name);
    // The wheel over a slider that is not wheel-active scrolls this area.
    void setScrollArea(QAbstractScrollArea* area) { m_scrollArea = area; }
    void initFocusOrder();
    void setFriendlySlider(COriginalSlider* friendSlider);

    int delta() const;
    int wheelShift(QWheelEvent* event) const;

    // Position as int, then requested visibility as bool.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

signals:
    void valueChangedManually(CCEDualString engineParameter, QString id);
    void sliderResized();
    void parameterChanged(CCEDualString parameter, int val);
    void parameterChanged(CCEDualString parameter, double val);
    void valueUpdated();

public slots:
    void setVisualValue(int nVisualVal, bool emitSignals);
    void setVisualValue(int nVisualVal) { setVisualValue(nVisualVal, true); }
    void setValue(QVariant v, bool emitSignals);
    void actualizeValue();

private slots:
    void onFriendlySliderValueChanged(int nVisualValue);
    void onSliderChanged(int nVisualValue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilterForSlider(QObject* watched, QEvent* event);
    void emitManualChange();

    int m_fixedHeight = 30;

private:
    void temporaryReset();
    void reapply();

    std::unique_ptr<CAbstractRangeMapper> m_pMapper;
    bool m_showLogicValue = true;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_wheelActive = false;
    QWidget* m_label = nullptr;
    std::optional<int> m_savedVisualValue;
    COriginalSlider* m_friendSlider = nullptr;
    CAbstractSliderData* m_data = nullptr;
    int m_pressValue = -1;
    bool m_leftButtonPressed = false;
    std::optional<int> m_visualDefaultOverride;
};

// The typed half of a slider: the logic value type, the mapper choice and
// the typed parameterChanged.
class CAbstractSliderData : public QObject
{
public:
    explicit CAbstractSliderData(COriginalSlider* owner)
        : m_owner(owner)
    {
    }
    virtual void actualizeValue() = 0;
    virtual void emitParameterChanged(const QVariant& logicValue) = 0;

protected:
    COriginalSlider* m_owner;
};

template <typename T>
struct TSliderParams
{
    QString label;
    int visualFrom = 0;
    int visualTo = 100;
    int defaultValue = 0;
    int singleStep = 1;
    T logicFrom = 0;
    T logicTo = 0;
};

template <typename T>
class TSliderData : public CAbstractSliderData
{
public:
    using CAbstractSliderData::CAbstractSliderData;

    // A linear mapper when the logic bounds are both zero or equal the visual
    // bounds, a custom one otherwise.
    void init(const TSliderParams<T>& params);
    void setLogicValue(T value, bool emitSignals);
    T getLogicValue() const;
    T getLogicMinValue() const;
    T getLogicMaxValue() const;
    // A custom mapper with these ranges, keeping the default clamped.
    void setRanges(int visualFrom, int visualTo, T logicFrom, T logicTo, int pageDivisor);

    void actualizeValue() override;
    void emitParameterChanged(const QVariant& logicValue) override;
};

extern template class TSliderData<int>;
extern template class TSliderData<double>;
