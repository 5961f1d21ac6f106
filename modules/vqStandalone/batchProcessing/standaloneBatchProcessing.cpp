/*
 * Runs the batch dialog modally inside run(); the flag is set around exec(), so a call arriving
 * through its nested event loop returns at once.
 */
#include "standaloneBatchProcessing.h"

#include "standaloneBatchDlg.h"

#include <backgroundSaver/backgroundSaver.h>

CStandaloneBatchProcessing::CStandaloneBatchProcessing(CBackgroundSaver* saver)
    : m_saver(saver)
{
}

void CStandaloneBatchProcessing::run(QWidget* parent, const QStringList& files)
{
    if (m_running)
        return;
    m_running = true;
    CStandaloneBatchDlg dialog(m_saver, parent, files);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.exec();
    m_running = false;
}
