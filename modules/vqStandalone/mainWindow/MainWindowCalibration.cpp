#include "MainWindow.h"
#include "ui_QovMainWindow.h"

#include <caf/CAFModulesManager.h>
#include <loggerSupport/qovLog.h>
#include <previewViews/NotificationContainerWidget.h>
#include <processEngine/ProcessEngine.h>

void CMainWindow::initCalibrationDownloads()
{
    if (!CAFModulesManager::isInitialized())
        return;
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setNotificationWidget(m_ui->notificationContainerWidget);
    // A module downloaded for the open photo and accepted by the user; the
    // hosts' pictures are not changed behind their back.
    if (isHostMode())
        return;
    connect(&manager, &CAFModulesManager::requestApplyModule, this, [this](const QString& cid) {
        if (m_engine && !m_engine->installCafModule(cid))
            LOG_W("The calibration module " << cid << " could not be applied to the open photo");
    });
}
