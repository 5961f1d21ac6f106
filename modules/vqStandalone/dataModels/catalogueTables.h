#pragma once

// The catalogue's fixed lists as plain tables. The definitions are generated
// at build time (data/catalogue/generate_model_lists.py) from the catalogue's
// sources and the engine data's index; the English texts of the sources are
// generated beside them into the translation ":/translations/catalogue_en.qm".

#include <span>

namespace CTintoraModels::Tables {

// A row of a name-identifier list: the translation source of its display
// name (context "QObject") and the identifier the engine receives.
struct SListRow
{
    const char* source;
    const char* id; // UTF-8
};

// A pictorial catalogue entry: name (also the translation source), engine
// identifier, and the file of its preview picture.
struct SPreviewRow
{
    const char* name;
    const char* id;
    const char* previewFile;
};

extern const std::span<const SListRow> digitalFilms;
extern const std::span<const SListRow> cinematicFilms;
extern const std::span<const SListRow> positiveGrainFilms;
extern const std::span<const SListRow> positiveMoreFilms; // the slide films without a grain of their own
extern const std::span<const SListRow> negativeFilms;
extern const std::span<const SListRow> blackAndWhiteGrainFilms;
extern const std::span<const SListRow> blackAndWhiteMoreFilms;
extern const std::span<const SListRow> creativePresets;
extern const std::span<const SListRow> historicalPresets;
extern const std::span<const SListRow> colorFilters; // first row: no filter, empty id
extern const std::span<const SListRow> grainFilmFormats;

// First row of each: no choice, empty id, "no-preview.png".
extern const std::span<const SPreviewRow> textures;
extern const std::span<const SPreviewRow> lightLeaks;
extern const std::span<const SPreviewRow> frames;

// Translation sources of the section titles.
namespace Titles {
extern const char* const asShot;
extern const char* const defaultBW;
extern const char* const digital;
extern const char* const cinematic;
extern const char* const positive;
extern const char* const negative;
extern const char* const blackAndWhite;
extern const char* const blackAndWhiteBatch;
extern const char* const creative;
extern const char* const timeMachine;
extern const char* const custom;
extern const char* const choosePreset;
extern const char* const noGrain;
extern const char* const currentFilm;
} // namespace Titles

} // namespace CTintoraModels::Tables
