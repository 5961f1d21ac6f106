// A calibration module downloaded for the open photo and accepted by the
// user is applied to it (stand-alone only: the hosts' pictures are not
// changed behind their back).

#include "MainWindow.h"

#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>

void CMainWindow::onApplyDownloadedCAFToImage(const QString& cid)
{
    if (m_engine && !m_engine->installCafModule(cid))
        LOG_W("The calibration module " << cid << " could not be applied to the open photo");
}
