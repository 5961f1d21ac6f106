#pragma once

// The window's film strip and settings panel as the snapshot strip sees
// them: the strip asks which preset is selected, selects the one a recalled
// snapshot was taken with, and has the panel show a recalled parameter set.

#include <snapshot/snapshotCollaborators.h>

#include <QPointer>

class CSettingsWidget;
class FilmWidget;

class CSnapshotPanels final : public ISnapshotSettingsDisplay, public ISnapshotPresetSelection
{
public:
    CSnapshotPanels(CSettingsWidget* settings, FilmWidget* film);

    // ---- ISnapshotSettingsDisplay ----
    void showParametersSilently(const Qov::Dictionary& parameters) override;

    // ---- ISnapshotPresetSelection ----
    QString selectedPresetId() const override;
    void selectPreset(const QString& presetId) override;
    void clearPresetSelection() override;

private:
    QPointer<CSettingsWidget> m_settings;
    QPointer<FilmWidget> m_film;
};
