#pragma once

// The blur palette's mode button switches between "Vignette" and "SoftFocus";
// three of its sliders mean something else in each mode and keep one value
// and one reset value per mode. CBlurSpecialModeHelper remembers those values
// and puts them back on the sliders when the mode changes. Its memory is part
// of the panel's own state (toQByteArray / fromQByteArray), so undo, redo and
// saved states bring the per-mode values back.

#include <keys/CEDualString.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CIntegerSlider;

class CBlurSpecialModeHelper : public QObject
{
    Q_OBJECT
public:
    struct SliderEntry
    {
        CIntegerSlider* slider = nullptr;
        CCEDualString parameter;
        int currentValue = 0;
        int defaultValue = 0;
        int initialValue = 0;
    };

    explicit CBlurSpecialModeHelper(QObject* parent = nullptr);

    // Registers `slider` for `mode`; the first registration of a slider in a
    // mode stays.
    void addSlider(CIntegerSlider* slider, const QString& mode, int defaultValue, int value);
    // Remembers `value` for the slider of `mode` bound to `parameter`; a key
    // no slider of the mode has changes nothing.
    void setCurrentSliderValue(const QString& mode, const QString& parameter, int value);
    // Remembers the slider's own logic value.
    void updateCurrentSliderValueFromSlider(const QString& mode, const QString& parameter);
    // Switches to `mode`: the registered sliders get the mode's reset value
    // and its remembered value (sent like a user's move when it changes).
    void modeChanged(const QString& mode);
    // Forgets every change; the sliders are not touched.
    void resetToInitialValues();

    QString currentMode() const { return m_currentMode; }
    // The value remembered for the slider of `mode` bound to `parameter`;
    // `fallback` when there is none.
    int rememberedValue(const QString& mode, const QString& parameter, int fallback = 0) const;

    // A QHash<QString, int> of "<mode><engine key>" -> remembered value,
    // written with a default QDataStream.
    QByteArray toQByteArray() const;
    // Reads such a block; an entry the block lacks is logged and becomes 0.
    void fromQByteArray(const QByteArray& bytes);

private:
    SliderEntry* findEntry(const QString& mode, const QString& parameter);

    QMap<QString, QList<SliderEntry>> m_modeSliders;
    QString m_currentMode;
};
