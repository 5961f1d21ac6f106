#pragma once

// What a newly opened image starts with in the settings panel and the film
// strip: the preset "default", a preset chosen on the previous image, the
// previous image's own adjustments carried over by previous/next, or the
// camera's film simulation. The window builds one when an open starts,
// applies it once while the old image leaves (applyOnClose, no undo) and
// once more when the new image's first before picture arrives (applyOnOpen,
// which also starts the new undo history). A default-built one resets the
// panel and the strip when an image is closed.

#include <QHash>
#include <QString>
#include <QStringList>

class CSettingsWidget;
class FilmWidget;

using StringsMap = QHash<QString, QString>;

class CMainWindowImageInitializer final
{
public:
    // Bits of the constructor's mode.
    enum ModeFlag : unsigned
    {
        KeepPresetInfo = 1,         // selecting the preset may open the preset information panel
        CameraRenderingApplied = 2, // the camera's film simulation replaced the preset or parameters
    };

    // The preset "default", colour, no camera film.
    CMainWindowImageInitializer();
    // Non-empty parameters win over a preset id; neither gives "default".
    // The white balance keys are dropped from this object's copy of the
    // parameters (the caller's map keeps them: the engine's starting
    // dictionary is built from the full map). Colour or black and white is
    // worked out here once, so applying builds no engine dictionary.
    // `heldBack`: values the parameters' switched-off palettes show without
    // rendering them (ignored without parameters).
    CMainWindowImageInitializer(const QString& presetId, const QString& cameraRenderingId, unsigned mode,
                                const StringsMap& preset, const StringsMap& heldBack = StringsMap());

    CMainWindowImageInitializer(const CMainWindowImageInitializer&) = delete;
    CMainWindowImageInitializer& operator=(const CMainWindowImageInitializer&) = delete;

    // While the old image leaves: panel and strip show the new start with
    // their signals blocked, the vignetting buttons disabled; no undo step.
    // Either argument may be null; its part is skipped.
    void applyOnClose(CSettingsWidget* settingsWidget, FilmWidget* filmWidget) const;
    // On the new image's first before picture: the same with the vignetting
    // buttons enabled, the strip's rotation reset, then the undo history
    // restarts from the "Image is opened" baseline; a carried preset or
    // carried parameters (not "default", not the camera's film) become the
    // first undoable step "Apply previous settings to image".
    void applyOnOpen(CSettingsWidget* settingsWidget, FilmWidget* filmWidget) const;
    // The step both share: the preset or parameters into the panel, and the
    // vignetting buttons enabled as `enable` says.
    void apply(CSettingsWidget* settingsWidget, bool enable, FilmWidget* filmWidget) const;
    // Selects the preset in the strip (clears it for "default") without
    // letting the selection open the preset information panel unless asked.
    void selectInFilmStrip(FilmWidget* filmWidget) const;

    // "default", a preset id, or empty when parameters are carried.
    const QString& presetId() const { return m_presetId; }
    // The carried parameters without the white balance keys; empty for a
    // preset id and for "default".
    const StringsMap& presetParams() const { return m_preset; }
    const QString& cameraRenderingId() const { return m_cameraRenderingId; }
    bool isColor() const { return m_isColor; }
    bool keepPresetInfo() const { return m_keepPresetInfo; }
    bool cameraRenderingApplied() const { return m_cameraRenderingApplied; }
    // The photo opens as its file holds it: the base preset, nothing carried,
    // no film of its camera.
    bool appliesNothing() const
    {
        return m_presetId == defaultPresetId() && m_preset.isEmpty() && !m_cameraRenderingApplied;
    }
    // Whether the strip should scroll the selected preset to the top: it is
    // the camera's own film, by id or by the carried "ColorRenderingType".
    bool scrollToTopInFilmStrip() const;

    // The white balance keys a carried parameter map never passes on: the
    // new image keeps its own white balance.
    static const QStringList& whiteBalanceKeys();
    static const QString& defaultPresetId();

private:
    void checkColorMode(CSettingsWidget* settingsWidget) const;

    QString m_presetId;
    StringsMap m_preset;
    StringsMap m_heldBack;
    QString m_cameraRenderingId;
    bool m_isColor = true;
    bool m_keepPresetInfo = false;
    bool m_cameraRenderingApplied = false;
};
