/*
 * Keeps, for each mode, a list of sliders with the value each had last in that mode. Registration
 * fills the lists, the two update methods overwrite the current values, and a mode switch pushes
 * them out to the sliders. Saving, loading and resetting work on the remembered values alone, so
 * the sliders move only in modeChanged. Sliders have to be registered before a saved block is
 * read, because loading walks the registered entries.
 */
#include "BlurSpecialModeHelper.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/Slider.h>

#include <QDataStream>
#include <QHash>

CBlurSpecialModeHelper::CBlurSpecialModeHelper(QObject* parent)
    : QObject(parent)
{
}

void CBlurSpecialModeHelper::addSlider(CIntegerSlider* slider, const QString& mode, int defaultValue, int value)
{
    ASSERT_X(!mode.isEmpty(), "blur slider registered without a mode");
    ASSERT_X_RETURN(slider, "no blur slider to register");
    QList<SliderEntry>& entries = m_modeSliders[mode];
    for (const SliderEntry& entry : entries) {
        if (entry.slider == slider)
            return;
    }
    // The same value goes in as current and as initial, which is what resetToInitialValues later
    // returns to; defaultValue is kept apart for the slider's own reset.
    entries.append({slider, slider->boundKey(), value, defaultValue, value});
}

// Matches on the key the slider is bound to now, whereas rememberedValue and the saved block use
// the key stored at registration. An unknown mode is logged, then operator[] adds an empty list
// for it and the result is null.
CBlurSpecialModeHelper::SliderEntry* CBlurSpecialModeHelper::findEntry(const QString& mode, const QString& parameter)
{
    if (!m_modeSliders.contains(mode))
        LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": no blur sliders for mode " << mode.toStdString());
    for (SliderEntry& entry : m_modeSliders[mode]) {
        if (entry.slider->boundKey().qString() == parameter)
            return &entry;
    }
    return nullptr;
}

void CBlurSpecialModeHelper::setCurrentSliderValue(const QString& mode, const QString& parameter, int value)
{
    if (SliderEntry* entry = findEntry(mode, parameter))
        entry->currentValue = value;
}

void CBlurSpecialModeHelper::updateCurrentSliderValueFromSlider(const QString& mode, const QString& parameter)
{
    if (SliderEntry* entry = findEntry(mode, parameter))
        entry->currentValue = entry->slider->sliderData().getLogicValue();
}

void CBlurSpecialModeHelper::modeChanged(const QString& mode)
{
    if (mode == m_currentMode)
        return;
    // Set before the sliders move, so code that asks currentMode() in answer to their signals
    // already gets the new mode.
    m_currentMode = mode;
    if (!m_modeSliders.contains(mode))
        LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": no blur sliders for mode " << mode.toStdString());
    // A copy: the sliders' change signals come back here through the panel
    // and update the entries while they are walked.
    const QList<SliderEntry> entries = m_modeSliders[mode];
    for (const SliderEntry& entry : entries) {
        entry.slider->setDefaultValue(entry.defaultValue);
        entry.slider->setValue(entry.currentValue, true);
    }
}

void CBlurSpecialModeHelper::resetToInitialValues()
{
    for (QList<SliderEntry>& entries : m_modeSliders) {
        for (SliderEntry& entry : entries)
            entry.currentValue = entry.initialValue;
    }
}

int CBlurSpecialModeHelper::rememberedValue(const QString& mode, const QString& parameter, int fallback) const
{
    for (const SliderEntry& entry : m_modeSliders.value(mode)) {
        if (entry.parameter.qString() == parameter)
            return entry.currentValue;
    }
    return fallback;
}

QByteArray CBlurSpecialModeHelper::toQByteArray() const
{
    QHash<QString, int> values;
    for (auto mode = m_modeSliders.cbegin(); mode != m_modeSliders.cend(); ++mode) {
        // Mode and key are joined without a separator: mode "Vignette" with key "X" is stored as
        // "VignetteX". Nothing splits them again, since loading rebuilds the same string.
        for (const SliderEntry& entry : mode.value())
            values.insert(mode.key() + entry.parameter.qString(), entry.currentValue);
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << values;
    return bytes;
}

void CBlurSpecialModeHelper::fromQByteArray(const QByteArray& bytes)
{
    QHash<QString, int> values;
    QDataStream stream(bytes);
    stream >> values;
    // A block that is empty or cut short fails here, and with the hash cleared each registered
    // entry ends up 0, not at its initial value.
    if (stream.status() != QDataStream::Ok)
        values.clear();
    for (auto mode = m_modeSliders.begin(); mode != m_modeSliders.end(); ++mode) {
        for (SliderEntry& entry : mode.value()) {
            const QString key = mode.key() + entry.parameter.qString();
            const auto found = values.constFind(key);
            if (found == values.constEnd()) {
                LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": no remembered blur value "
                                   << key.toStdString());
                entry.currentValue = 0;
            } else {
                entry.currentValue = found.value();
            }
        }
    }
}
