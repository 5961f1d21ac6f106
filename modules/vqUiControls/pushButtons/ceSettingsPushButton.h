#pragma once

#include <controlBase/uiControlInterface.h>
#include <utilsWidgets/widgets/settingsPushButton.h>

// A labelled on/off button bound to an engine parameter. It reports its
// state with the key; a button whose requested visibility is false always
// reports false.
class CCESettingsPushButton : public CCEUIControl<QOV_ztnv7::CSettingsPushButton>
{
    Q_OBJECT
public:
    explicit CCESettingsPushButton(QWidget* parent = nullptr);

    // Emits clicked() again with the current state; nothing for a button
    // that is not checkable.
    virtual void actualizeValue();
    // Push buttons have no default to return to.
    void reset() override {}
    // Requested visible and checked.
    Qov::Value getCEValue() const override;

signals:
    void clicked(bool checked, CCEDualString parameter);
    void toggled(bool checked, CCEDualString parameter);

public slots:
    void onClicked(bool checked);
    void onToggled(bool checked);

protected:
    // Saves the requested visibility, so a button in a folded palette keeps
    // the visibility it was asked for.
    void serializeAdditionalData(QMap<QString, QVariant>& map) const override;
};
