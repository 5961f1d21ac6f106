// A calibration module downloaded for the open photo and accepted by the
// user is applied to it (stand-alone only: the hosts' pictures are not
// changed behind their back).

#include "MainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>

void CMainWindow::onApplyDownloadedCAFToImage(const QString& cid)
{
    if (!m_engine)
        return;
    if (!m_engine->installCafModule(cid)) {
        LOG_W("The calibration module " << cid << " could not be applied to the open photo");
        return;
    }
    // The photo's own look changed: the snapshot of it and the strip's tiles,
    // rendered from it, are rendered again.
    m_engine->createImageForSnapshot(CorrectionToolIds::kAutoCorrectionSnapshot);
    if (m_filmWidget)
        m_filmWidget->clearThumbnails();
}
