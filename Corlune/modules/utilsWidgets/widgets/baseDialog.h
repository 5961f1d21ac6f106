#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QDialog>

namespace QOV_ztnv7 {

// Base of the programs' dialogs: no minimise, maximise or help buttons, and
// placed over the parent on the first show only, so a dialog shown again
// stays where the user put it.
class UTILSWIDGETS_EXPORT CBaseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CBaseDialog() override;

    Q_INVOKABLE QString getObjectName() const;

public slots:
    void sendNotification();

protected:
    void showEvent(QShowEvent* event) override;
    // Whether the dialog may be used by the signal service; true by default.
    virtual bool canUseInAATSignalService() const;

private:
    bool m_firstShow = true;
};

} // namespace QOV_ztnv7
