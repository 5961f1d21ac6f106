/*
 * Passes the snapshot strip's requests on to the settings panel and the film strip. Both are held
 * weakly, so a deleted widget reads as null: showing or selecting then asserts, while asking or
 * clearing quietly does nothing.
 */
#include "snapshotPanels.h"

#include <FilmStrip/FilmWidget.h>
#include <loggerSupport/qovLog.h>
#include <settingWidget/SettingsWidget.h>

CSnapshotPanels::CSnapshotPanels(CSettingsWidget* settings, FilmWidget* film)
    : m_settings(settings)
    , m_film(film)
{
}

void CSnapshotPanels::showParametersSilently(const Qov::Dictionary& parameters)
{
    ASSERT_X_RETURN(m_settings, "The snapshot strip has no settings panel to show a snapshot in");
    m_settings->setupControlsAndNoEmitSignals(parameters);
}

QString CSnapshotPanels::selectedPresetId() const
{
    return m_film ? m_film->getSelectedPresetId() : QString();
}

void CSnapshotPanels::selectPreset(const QString& presetId)
{
    ASSERT_X_RETURN(m_film, "The snapshot strip has no film strip to select a preset in");
    // A preset may be gone since the snapshot was taken; that is only logged.
    if (!m_film->selectPreset(presetId))
        LOG_W("A recalled snapshot's preset " << presetId << " is no longer in the film strip");
}

void CSnapshotPanels::clearPresetSelection()
{
    if (m_film)
        m_film->clearSelection();
}
