#pragma once

#include <controlBase/friendlyButton.h>
#include <controlBase/uiControlInterface.h>

#include <QHash>

#include <optional>

class ComboBoxResetButton;
class QComboBox;
class QHBoxLayout;
class QLabel;

// The engine-bound control around a combo box: an optional caption, the combo
// box and its reset arrow in one row. The value is a string; the wrapper
// tells a user's choice (valueChangedManually) from a programmatic one,
// keeps the text of the combo box the user changed last white and the others
// grey, and ignores the wheel unless the combo box has focus (the wheel then
// scrolls the panel).
class CComboBoxBaseWrapper : public CFriendlyButton, public IResetable
{
    Q_OBJECT
    Q_INTERFACES(IResetable)
public:
    static constexpr int kLabelContainerWidth = 118;
    static constexpr int kLabelMaxWidth = 102;

    CComboBoxBaseWrapper(QComboBox* comboBox, QWidget* parent, bool withLabel);

    // Takes the preset's value for the bound key, else the default map's;
    // sets it without signals. A key in neither map is logged.
    virtual void setValueFromPresets(const QHash<QString, QString>& defaultParams,
                                     const QHash<QString, QString>& presetParams);

    void highlightExclusive();
    void updateBoxStyle();

    QComboBox* comboBox() const { return m_comboBox; }
    QLabel* label() const { return m_label; }
    ComboBoxResetButton* resetButton() const { return m_resetButton; }
    QHBoxLayout* rowLayout() const;
    const QString& defaultComboValue() const { return m_defaultComboValue; }

    // The engine value: the UTF-8 form of getValue().
    Qov::Value getCEValue() const override;

    // Back to the default as one undo step "<object name> reset".
    void reset() override;
    void resetToDefault() override { reset(); }
    bool isChanged() const override;
    QString resetableName() const override { return objectName(); }
    bool isChangedSinceRemembered() const override;
    void rememberValue() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void emitValueChangedManually();
    void onSelfNameChanged(const QString& objName);

protected:
    void initFocusOrder();
    // Shows the default during a reset; a plain combo box's first entry is
    // its default.
    virtual void applyDefault();

    QLabel* m_label = nullptr;
    QString m_defaultComboValue;
    ComboBoxResetButton* m_resetButton = nullptr;
    QComboBox* m_comboBox = nullptr;
    std::optional<int> m_rememberedIndex;
};
