#pragma once

#include <controlBase/friendlyButton.h>

class QLabel;
class QSpacerItem;
class QToolButton;

// An engine-bound pair of exclusive tool buttons with an optional label;
// each button stands for one string value of a two-valued parameter, and
// exactly one is checked once init() ran.
class CTwoStateButton : public CFriendlyButton
{
    Q_OBJECT
public:
    explicit CTwoStateButton(QWidget* parent = nullptr);

    void init(const QString& labelText, const QString& firstValue, const QString& secondValue,
              const QString& defaultValue);
    void init(const QString& firstValue, const QString& secondValue, const QString& defaultValue);
    void setButtonToolTips(const QString& firstToolTip, const QString& secondToolTip);
    void clickFirstButton();
    void clickSecondButton();
    // At least 100 pixels.
    void setButtonsMinimumWidth(int width);

    // An unknown value changes nothing.
    void setValue(const QString& value, bool emitSignals) override;
    QString getValue() const override;
    Qov::Value getCEValue() const override;

    QToolButton* firstButton() const { return m_firstButton; }
    QToolButton* secondButton() const { return m_secondButton; }
    QLabel* label() const { return m_label; }

    // The base's state as a byte array, then whether the control is enabled.
    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;

public slots:
    void onFirstButtonClicked();
    void onSecondButtonClicked();

protected:
    void check(bool first);

    QLabel* m_label = nullptr;
    QToolButton* m_firstButton = nullptr;
    QToolButton* m_secondButton = nullptr;
    QSpacerItem* m_leadingSpacer = nullptr;
    QSpacerItem* m_trailingSpacer = nullptr;
    QWidget* m_labelContainer = nullptr;
    QWidget* m_separator = nullptr;
    QString m_firstValue;
    QString m_secondValue;
};

// The vignette's mode: two wide text buttons "Vignetting" and "Soft Focus"
// with a thin separator and no label.
class CBlurModeButton : public CTwoStateButton
{
    Q_OBJECT
public:
    explicit CBlurModeButton(QWidget* parent = nullptr);
};
