#pragma once

// The brush tool's bar above the picture: the add and erase brushes (at most
// one chosen), "Show brush settings" (the floating size / feathering /
// opacity panel), "Show mask" (the overlay) with its opacity and colour.
// The pane only holds the overlay's colour and opacity; the tool applies and
// stores them. Choosing a brush always leaves "Show mask" on; switching the
// mask display ends painting.

#include "BrushStroke.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class BrushSettingsWidget;
class CColorPicker;
class CIntegerSlider;
class QCheckBox;
class QLabel;
class QToolButton;

class CMaskToolPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kOpacitySliderWidth = 165;

    CMaskToolPane(const QColor& color, int opacity);

    std::optional<BrushType> currentBrushType() const;
    // Quietly: the pane emits nothing.
    void setBrushType(std::optional<BrushType> type);
    QColor color() const;
    // Without a signal.
    void setColor(const QColor& color);
    int opacity() const;
    // Without a signal.
    void setOpacity(int opacity);
    bool isShowMaskChecked() const;
    // Checks "Show mask"; when it was off, its handler runs.
    void setShowMaskChecked();
    // The shared brush-settings panel, anchored to this pane.
    BrushSettingsWidget* brushSettingsWidget();

    QToolButton* addButton() const { return m_add; }
    QToolButton* eraseButton() const { return m_erase; }
    QCheckBox* showMaskBox() const { return m_showMask; }
    QCheckBox* showBrushSettingsBox() const { return m_showBrushSettings; }
    CIntegerSlider* opacitySlider() const { return m_opacity; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    CColorPicker* colorPicker() const { return m_colorPicker; }

signals:
    // Empty when no brush is chosen.
    void brushToggled(std::optional<BrushType> type);
    void colorChanged(QColor color);
    void opacityChanged(int opacity);
    void showMaskChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The colour chosen in a dialog; none when it was cancelled.
    virtual std::optional<QColor> askColor(const QColor& initial);

private:
    void buildForm();
    void onBrushButton(QToolButton* other, BrushType type, bool checked);
    void onShowMaskToggled();
    void onColorPickerClicked();
    void showBrushSettings(bool show);

    QToolButton* m_add = nullptr;
    QToolButton* m_erase = nullptr;
    QCheckBox* m_showBrushSettings = nullptr;
    QCheckBox* m_showMask = nullptr;
    QLabel* m_opacityLabel = nullptr;
    CIntegerSlider* m_opacity = nullptr;
    CColorPicker* m_colorPicker = nullptr;
    QPointer<BrushSettingsWidget> m_brushSettings;
};
