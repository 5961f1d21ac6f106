#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QObject>
#include <QPointer>

class QAction;

namespace QOV_ztnv7 {

class CSettingsPushButton;

// One interface over the checkable sources the action manager dispatches: an
// activation signal with the new state, and silent read and write of the
// state. A proxy is a child of its source and dies with it.
class UTILSWIDGETS_EXPORT CBoolActionAbstractProxy : public QObject
{
    Q_OBJECT
public:
    explicit CBoolActionAbstractProxy(QObject* parent);

    // Sets the source's checked state with the source's signals blocked.
    virtual void setChecked(bool checked) = 0;
    // The source's checked state; false (reported) once the source is gone.
    virtual bool isChecked() = 0;

signals:
    // The source was activated; `checked` is its state after the activation.
    void triggered(bool checked);
};

// Proxy over a checkable QAction.
class UTILSWIDGETS_EXPORT CBoolActionProxy : public CBoolActionAbstractProxy
{
public:
    explicit CBoolActionProxy(QAction* action);

    void setChecked(bool checked) override;
    bool isChecked() override;

private:
    QPointer<QAction> m_action;
};

// Proxy over a settings push button whose tool button is checkable.
class UTILSWIDGETS_EXPORT CSettingsPushButtonActionProxy : public CBoolActionAbstractProxy
{
public:
    explicit CSettingsPushButtonActionProxy(CSettingsPushButton* button);

    void setChecked(bool checked) override;
    bool isChecked() override;

private:
    QPointer<CSettingsPushButton> m_button;
};

// Forwards a proxy's activation together with the proxy itself.
class UTILSWIDGETS_EXPORT CConnectionHelper : public QObject
{
    Q_OBJECT
public:
    CConnectionHelper(CBoolActionAbstractProxy* proxy, QObject* parent);

signals:
    void actionTriggered(QOV_ztnv7::CBoolActionAbstractProxy* action, bool checked);

private slots:
    void onAction(bool checked);

private:
    CBoolActionAbstractProxy* m_proxy = nullptr;
};

} // namespace QOV_ztnv7
