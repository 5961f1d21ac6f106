/*
 * Gives checkable actions and settings buttons one interface, through which the action manager
 * hears activations and reads or puts back the checked state. Each proxy passes its source's
 * signal on as triggered, and CConnectionHelper adds the proxy's address so that a single manager
 * slot can serve all sources.
 */
#include "actionManagerProxy.h"

#include "settingsPushButton.h"

#include <loggerSupport/qovLog.h>

#include <QAction>
#include <QSignalBlocker>

namespace QOV_ztnv7 {

CBoolActionAbstractProxy::CBoolActionAbstractProxy(QObject* parent)
    : QObject(parent)
{
    ASSERT(parent);
}

CBoolActionProxy::CBoolActionProxy(QAction* action)
    : CBoolActionAbstractProxy(action)
    , m_action(action)
{
    ASSERT(m_action);
    if (!m_action)
        return;
    ASSERT(m_action->isCheckable());
    // QAction emits triggered on activation but not from setChecked(), so putting a state back
    // does not count as a new command.
    connect(m_action, &QAction::triggered, this, &CBoolActionAbstractProxy::triggered);
}

void CBoolActionProxy::setChecked(bool checked)
{
    if (!m_action)
        return;
    // Keeps toggled() from reaching other listeners while the state is put back.
    const QSignalBlocker blocker(m_action);
    m_action->setChecked(checked);
}

bool CBoolActionProxy::isChecked()
{
    ASSERT_X_RETURN_VALUE(m_action, "Action was removed!!!", false);
    return m_action->isChecked();
}

CSettingsPushButtonActionProxy::CSettingsPushButtonActionProxy(CSettingsPushButton* button)
    : CBoolActionAbstractProxy(button)
    , m_button(button)
{
    ASSERT(m_button);
    if (!m_button)
        return;
    ASSERT(m_button->isButtonCheckable());
    connect(m_button, &CSettingsPushButton::clicked, this, &CBoolActionAbstractProxy::triggered);
}

void CSettingsPushButtonActionProxy::setChecked(bool checked)
{
    if (!m_button)
        return;
    const QSignalBlocker blocker(m_button);
    m_button->checkButton(checked);
}

bool CSettingsPushButtonActionProxy::isChecked()
{
    ASSERT_X_RETURN_VALUE(m_button, "Action was removed!!!", false);
    return m_button->isButtonChecked();
}

CConnectionHelper::CConnectionHelper(CBoolActionAbstractProxy* proxy, QObject* parent)
    : QObject(parent)
    , m_proxy(proxy)
{
    if (proxy)
        connect(proxy, &CBoolActionAbstractProxy::triggered, this, &CConnectionHelper::onAction);
}

void CConnectionHelper::onAction(bool checked)
{
    // The manager uses this address as the key to its table of proxies.
    emit actionTriggered(m_proxy, checked);
}

} // namespace QOV_ztnv7
