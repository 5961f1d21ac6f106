#pragma once

#include <colorTable/colorData.h>
#include <comboWrappers/comboBoxBaseWrapper.h>

#include <memory>

class AbstractColorDataProvider;
class CColorComboBox;

// The toning colour control: caption, a small colour combo box and a reset
// arrow. The value is the chosen colour's name: "" (no toning), a built-in
// name ("Iron", "Gold", ...) or "Custom" (a stored custom colour, the
// sliders' own colour that a preset brings, or a built-in one whose hue and
// saturation the sliders have left). It is announced whenever the name
// changes, whatever the cause.
class CToningColorPicker : public CComboBoxBaseWrapper
{
    Q_OBJECT
public:
    static constexpr int kComboWidth = 48;

    explicit CToningColorPicker(QWidget* parent = nullptr);

    void init(const QString& labelText, const QString& defaultValue);
    void setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider);
    ColorData getSelectedColor() const;
    CColorComboBox* colorComboBox() const;

    // "Custom" is refused: a custom colour is chosen by its cell.
    void setValue(const QString& value, bool emitSignals) override;
    QString getValue() const override;
    void setValueFromPresets(const QHash<QString, QString>& defaultParams,
                             const QHash<QString, QString>& presetParams) override;
    // Every custom colour counts as changed; in row 0, a name other than the default.
    bool isChanged() const override;

    // Row (qint32), column (qint32), requested visibility (bool): 9 bytes.
    QByteArray serializeExclusive() const override;
    // Bytes too short to hold a cell are logged and change nothing.
    void deserializeExclusive(const QByteArray& bytes) override;

signals:
    void colorAdded();
    void colorRemoved();

public slots:
    void onValueMayChange();
    void onCurrentItemChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyDefault() override;

private:
    QString m_lastValue;
    bool m_manualChangeEnabled = true;
};
