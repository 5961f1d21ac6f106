/*
 * Declares a self-painting slider and two ways to use it. Slider holds an integer value with its
 * own default and remembered value. CSlider contains a Slider but answers the same reset questions
 * from its range mapper, in visual values, and its subclasses add the typed data and the exchange
 * of Qov values. LabeledSlider combines a Slider directly with a label and an arrow. The bubble
 * belongs to the slider's display and appears on hover or focus.
 */
#pragma once

// The visible sliders: Slider paints its groove from image pieces, a bar
// from its zero mark to the handle, tick marks, and a value bubble above the
// handle. CIntegerSlider and CFloatSlider are the engine-bound rows of the
// settings panel; LabeledSlider is a plain serialisable row.

#include "OriginalSlider.h"
#include "ResetButton.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <array>
#include <optional>

class CBubbleWidget;
class QHBoxLayout;

class Slider : public CAbstractInternalSlider, public IResetable
{
    Q_OBJECT
    Q_INTERFACES(IResetable)
public:
    // Only HighlightBar shows the bar between zero mark and handle; the other fills cover the
    // whole groove with a gradient. SaturationRamp and LightnessRamp vary around the hue given to
    // setGrooveHue, while HueSpectrum ignores it.
    enum GrooveFill
    {
        HighlightBar = 0,
        ThreeColours = 1,
        HueSpectrum = 2,
        SaturationRamp = 3,
        LightnessRamp = 4
    };

    explicit Slider(QWidget* parent = nullptr);

    virtual QString valueText() const;
    // The position from which the bar is highlighted.
    virtual int zeroMarkValue() const;

    // Stores the default only: the value stays and no signal is emitted, so a reset arrow has to
    // be refreshed separately.
    void setDefaultValue(int value) { m_defaultValue = value; }
    int defaultValue() const { return m_defaultValue; }
    bool isAtDefault() const { return value() == m_defaultValue; }
    void updateBubbleText();
    // Takes effect only if called before the bubble is first shown, because the parent is chosen
    // when the bubble is created.
    void setBubbleParent(QWidget* parent) { m_bubbleParent = parent; }
    void setBubbleEnabled(bool enabled);
    void setValueBubbleEnabled(bool enabled) { setBubbleEnabled(enabled); }
    bool isBubbleEnabled() const { return m_bubbleEnabled; }
    CBubbleWidget* bubble() const { return m_bubble; }
    // Switches to the larger groove pictures; there is no call to switch back.
    void setLargeGroove() { m_largeGroove = 1; }
    void setGrooveFill(int fill) { m_grooveFill = fill; }
    int grooveFill() const { return m_grooveFill; }
    // A fraction of the colour circle from 0 to 1, so 0.5 stands for 180 degrees.
    void setGrooveHue(double hue) { m_grooveHue = hue; }
    void setGrooveColors(const QColor& first, const QColor& middle, const QColor& last);

    QPixmap grooveBackground(int part) const;
    // The handle's rectangle in the slider.
    QRect handleRect() const;

    void resetToDefault() override;
    bool isChanged() const override;
    QString resetableName() const override { return objectName(); }
    bool isChangedSinceRemembered() const override;
    void rememberValue() override { m_rememberedValue = value(); }

signals:
    void highlightExclusive();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void showBubble();
    void paintGroove(QPainter& painter);
    void paintTicks(QPainter& painter);

    QWidget* m_bubbleParent = nullptr;
    // Null until the first hover or focus that shows it, so each use checks it first.
    CBubbleWidget* m_bubble = nullptr;
    bool m_bubbleEnabled = true;
    int m_largeGroove = 0;
    int m_grooveFill = HighlightBar;
    double m_grooveHue = 0.0;
    std::array<QColor, 3> m_grooveColors;
    int m_defaultValue = 0;
    // Empty until rememberValue() is called; until then any value other than the default counts as
    // changed.
    std::optional<int> m_rememberedValue;
};

// The value above a slider's handle, in the slider's grandparent.
class CBubbleWidget : public QWidget
{
public:
    CBubbleWidget(QWidget* parent, Slider* slider);
    // Must be called whenever the handle moves; moves and resizes of the bubble's parent are
    // caught by eventFilter.
    void updatePosition();
    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QPixmap m_pixmap;
    QString m_text;
    Slider* m_slider;
};

class CSlider;

// Reset buttons of the sliders: start hidden; their owner shows them.
class SliderResetButton : public ResetButton
{
    Q_OBJECT
public:
    explicit SliderResetButton(Slider* slider);
};

class CSliderResetButton : public ResetButton
{
    Q_OBJECT
public:
    explicit CSliderResetButton(CSlider* slider);
};

// An engine-bound slider row with its reset arrow; resettable.
class CSlider : public COriginalSlider, public IResetable
{
    Q_OBJECT
    Q_INTERFACES(IResetable SerializableUiImpl)
public:
    explicit CSlider(QWidget* parent = nullptr);
    ~CSlider() override;

    CAbstractInternalSlider* slider() const override;
    // The same object as slider(), but typed as Slider to give access to the bubble and groove
    // settings.
    Slider* innerSlider() const;
    CSliderResetButton* resetButton() const { return m_resetButton; }

    void reset() override;
    void resetToDefault() override;
    bool isChanged() const override;
    QString resetableName() const override { return objectName(); }
    bool isChangedSinceRemembered() const override;
    void rememberValue() override;

    void setBubbleEnabled(bool enabled);
    void setValueBubbleEnabled(bool enabled) { setBubbleEnabled(enabled); }
    void setBubbleParent(QWidget* parent);
    void setLargeGroove();
    void setGrooveFill(int fill);
    void setGrooveHue(double hue);
    void setGrooveColors(const QColor& first, const QColor& middle, const QColor& last);

protected:
    // Called once, from the constructor of the derived class. It creates the reset arrow and
    // installs the event filters, so a row without this call has neither.
    void initLayout(bool labelMinimumWidth);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Slider* m_slider;
    // Null until initLayout(), which is why the enter and leave handlers test it.
    CSliderResetButton* m_resetButton = nullptr;
    // A visual value as the range mapper counts it, not the position of the inner slider.
    std::optional<int> m_rememberedValue;
};

class CIntegerSlider : public CSlider
{
    Q_OBJECT
public:
    // Passing false leaves the label at its natural width instead of the common minimum that lines
    // up the sliders of several rows.
    explicit CIntegerSlider(QWidget* parent = nullptr, bool labelMinimumWidth = true);

    TSliderData<int>& sliderData() { return m_sliderData; }
    Qov::Value getCEValue() const override;

public slots:
    void setQovIntegerValue(int v, bool bEmitSignals);
    void setQovIntegerValue(int v) { setQovIntegerValue(v, true); }

private:
    // Built after the CSlider part and before the constructor body, so it already exists when
    // initLayout() runs.
    TSliderData<int> m_sliderData{this};
};

class CFloatSlider : public CSlider
{
    Q_OBJECT
public:
    explicit CFloatSlider(QWidget* parent = nullptr);

    TSliderData<double>& sliderData() { return m_sliderData; }
    Qov::Value getCEValue() const override;

public slots:
    void setQovFloatValue(float v, bool bEmitSignals);
    void setQovFloatValue(float v) { setQovFloatValue(v, true); }

private:
    TSliderData<double> m_sliderData{this};
};

// A plain row of label, Slider and reset arrow; its state is the value as
// decimal text.
class LabeledSlider : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    explicit LabeledSlider(QWidget* parent = nullptr);

    void setObjectNames(const QString& name);
    // Sets the value without emitting the slider's valueChanged, but still refreshes the arrow.
    void setSliderValue(int value);
    ResetLabel* label() const { return m_label; }
    Slider* slider() const { return m_slider; }
    SliderResetButton* resetButton() const { return m_resetButton; }

    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

private:
    ResetLabel* m_label;
    // Must stay declared before m_resetButton, which is constructed from it; members are
    // initialised in the order of declaration.
    Slider* m_slider;
    QHBoxLayout* m_layout;
    SliderResetButton* m_resetButton;
    // Holds the value only while the label is held down, and is empty otherwise.
    std::optional<int> m_savedValue;
};
