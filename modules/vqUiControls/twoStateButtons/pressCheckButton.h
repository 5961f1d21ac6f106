#pragma once

#include <controlBase/friendlyButton.h>

class QToolButton;

// An engine-bound checkable icon button; its value is "true" or "false".
class CPressCheckButton : public CFriendlyButton
{
    Q_OBJECT
public:
    explicit CPressCheckButton(QWidget* parent = nullptr);

    void init(const QString& toolTip, const QString& defaultValue);
    // The control's name, and the button's with "_button" appended.
    void setObjectNames(const QString& name);

    // "true" or "false" in any letter case; any other text changes nothing.
    void setValue(const QString& value, bool emitSignals) override;
    QString getValue() const override;
    Qov::Value getCEValue() const override;
    QToolButton* button() const { return m_button; }

public slots:
    void onButtonClicked();

private:
    QToolButton* m_button = nullptr;
};
