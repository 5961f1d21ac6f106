// What a save tells the usage statistics: the facts are taken when the save
// is asked (the user may open another photo while the background saver
// writes this one) and reported once the file is written.

#include "MainWindow.h"

#include <interfaces/IApplication.h>
#include <processEngine/ProcessEngine.h>
#include <processEngine/savedImageFacts.h>

#include <QCoreApplication>

CMainWindow::SQueuedSave CMainWindow::saveRequest(const QString& path, Qov::FileFormat format,
                                                  const SaveRules::SaveOptions& options) const
{
    SQueuedSave request{path, format, options, {}, {}, {}, {}};
    if (!m_engine)
        return request;
    request.facts = savedImageFacts(*m_engine, format, presetNameEn());
    request.settings = m_engine->getCurrentParameters();
    return request;
}

void CMainWindow::reportImageSaved(const SQueuedSave& save) const
{
    auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance());
    if (IUsageStatistics* statistics = app ? app->usageStatistics() : nullptr)
        statistics->imageSaved(save.facts, save.settings);
}
