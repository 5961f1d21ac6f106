#include <QovCodecs/lensCalibration.h>

#include "libraryLeakScope.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <lensfun/lensfun.h>
#include <mutex>
#include <thread>

namespace Qov::Codecs {

namespace {

constexpr const char* kSourceText = "lf";
constexpr uint32_t kRevision = 1;

// FNV-1a: stable across runs and builds, so a module keeps its id.
uint32_t stableHash(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string text(const lfMLstr value)
{
    const char* s = value ? lf_mlstr_get(value) : nullptr;
    return s ? s : "";
}

template <typename T>
struct CLfList
{
    const T** items;
    ~CLfList() { lf_free(items); }
};

} // namespace

struct CLensDatabase::CPrivate
{
    lfDatabase* m_database = nullptr;
    bool m_loaded = false;
    mutable std::mutex m_mutex;
};

CLensDatabase::CLensDatabase()
    : m_d(std::make_unique<CPrivate>())
{
    m_d->m_database = lf_db_new();
    // lensfun 0.3 loses a folder name that it builds while it looks for its database.
    const Internal::CLibraryLeakScope lensfunLeaks;
    m_d->m_loaded = m_d->m_database && lf_db_load(m_d->m_database) == LF_NO_ERROR;
}

CLensDatabase::~CLensDatabase()
{
    if (m_d->m_database) {
        lf_db_destroy(m_d->m_database);
    }
}

namespace {

// Made once and never freed, like the database it hands out: a load still running when the
// program exits goes on beside the exit instead of holding it up, and nothing it touches is
// destroyed under it.
struct CLoadState
{
    std::mutex mutex;
    std::condition_variable loaded;
    bool started = false;
    const CLensDatabase* database = nullptr;
};

CLoadState& loadState()
{
    static CLoadState* const state = new CLoadState;
    return *state;
}

} // namespace

const CLensDatabase& CLensDatabase::instance()
{
    loadInBackground();
    CLoadState& state = loadState();
    std::unique_lock<std::mutex> lock(state.mutex);
    state.loaded.wait(lock, [&state] { return state.database != nullptr; });
    return *state.database;
}

void CLensDatabase::loadInBackground()
{
    CLoadState& state = loadState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.started) {
            return;
        }
        state.started = true;
    }
    std::thread([&state] {
        const CLensDatabase* database = new CLensDatabase;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.database = database;
        }
        state.loaded.notify_all();
    }).detach();
}

bool CLensDatabase::isLoaded() const
{
    return m_d->m_loaded;
}

std::vector<std::string> CLensDatabase::candidateLenses(const std::string& cameraMaker, const std::string& cameraModel,
                                                        const std::string& lens) const
{
    std::vector<std::string> names;
    if (!m_d->m_loaded || cameraMaker.empty() || cameraModel.empty()) {
        return names;
    }
    std::lock_guard<std::mutex> lock(m_d->m_mutex);
    CLfList<lfCamera> cameras{lf_db_find_cameras_ext(m_d->m_database, cameraMaker.c_str(), cameraModel.c_str(), 0)};
    if (!cameras.items || !cameras.items[0]) {
        return names;
    }
    CLfList<lfLens> lenses{
        lf_db_find_lenses_hd(m_d->m_database, cameras.items[0], nullptr, lens.empty() ? nullptr : lens.c_str(), 0)};
    for (int i = 0; lenses.items && lenses.items[i]; ++i) {
        names.push_back(text(lenses.items[i]->Model));
    }
    return names;
}

std::optional<CLensCorrection> CLensDatabase::find(const CLensQuery& query) const
{
    if (!m_d->m_loaded || query.cameraMaker.empty() || query.cameraModel.empty()) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_d->m_mutex);
    CLfList<lfCamera> cameras{
        lf_db_find_cameras_ext(m_d->m_database, query.cameraMaker.c_str(), query.cameraModel.c_str(), 0)};
    if (!cameras.items || !cameras.items[0]) {
        return std::nullopt;
    }
    const lfCamera* camera = cameras.items[0];
    // Without a lens name only a camera with one fixed lens (a compact) has an answer.
    CLfList<lfLens> lenses{
        lf_db_find_lenses_hd(m_d->m_database, camera, nullptr, query.lens.empty() ? nullptr : query.lens.c_str(), 0)};
    if (!lenses.items || !lenses.items[0] || (query.lens.empty() && lenses.items[1])) {
        return std::nullopt;
    }
    const lfLens* lens = lenses.items[0];

    CLensCorrection correction;
    correction.cameraMaker = text(camera->Maker);
    correction.cameraModel = text(camera->Model);
    correction.lensMaker = text(lens->Maker);
    correction.lensModel = text(lens->Model);
    correction.cropFactor = camera->CropFactor > 0 ? camera->CropFactor : 1.f;
    correction.focalMm = query.focalMm > 0 ? query.focalMm : lens->MinFocal;
    const float aperture = query.aperture > 0 ? query.aperture : lens->MinAperture;
    makeModuleId(stableHash(correction.cameraMaker + "|" + correction.cameraModel + "|" + correction.lensMaker + "|"
                            + correction.lensModel),
                 kSourceText, kRevision, correction.moduleId);

    lfLensCalibDistortion distortion{};
    if (lf_lens_interpolate_distortion(lens, correction.focalMm, &distortion)) {
        switch (distortion.Model) {
        case LF_DIST_MODEL_POLY3:
            correction.distortionModel = EDistortionModel::Poly3;
            break;
        case LF_DIST_MODEL_POLY5:
            correction.distortionModel = EDistortionModel::Poly5;
            break;
        case LF_DIST_MODEL_PTLENS:
            correction.distortionModel = EDistortionModel::PtLens;
            break;
        default:
            break;
        }
        for (int i = 0; i < 3; ++i) {
            correction.distortion[size_t(i)] = distortion.Terms[i];
        }
    }
    lfLensCalibVignetting vignetting{};
    if (aperture > 0 && lf_lens_interpolate_vignetting(lens, correction.focalMm, aperture, query.distanceM, &vignetting)
        && vignetting.Model == LF_VIGNETTING_MODEL_PA) {
        correction.hasVignetting = true;
        for (int i = 0; i < 3; ++i) {
            correction.vignetting[size_t(i)] = vignetting.Terms[i];
        }
    }
    lfLensCalibTCA tca{};
    if (lf_lens_interpolate_tca(lens, correction.focalMm, &tca)) {
        correction.tcaModel = tca.Model == LF_TCA_MODEL_LINEAR  ? ETcaModel::Linear
                              : tca.Model == LF_TCA_MODEL_POLY3 ? ETcaModel::Poly3
                                                                : ETcaModel::None;
        for (int i = 0; i < 6; ++i) {
            correction.tca[size_t(i)] = tca.Terms[i];
        }
    }
    return correction;
}

bool makeModuleId(uint32_t number, const std::string& text, uint32_t revision, std::string& id)
{
    if (text.empty() || text.size() > 99 || revision == 0
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); })) {
        return false;
    }
    char revisionText[16];
    std::snprintf(revisionText, sizeof(revisionText), "%03u", revision);
    id = "L" + std::to_string(number) + text + "_" + revisionText;
    return true;
}

bool parseModuleId(const std::string& id, uint32_t& number, std::string& text, uint32_t& revision)
{
    // <one capital letter> <digits> <letters, 1..99> _ <digits>; the capital tells who made the module.
    if (id.size() < 5 || id.size() > 140 || !std::isupper(static_cast<unsigned char>(id[0]))) {
        return false;
    }
    size_t pos = 1;
    uint64_t value = 0;
    const size_t numberStart = pos;
    while (pos < id.size() && std::isdigit(static_cast<unsigned char>(id[pos])) && pos - numberStart < 10) {
        value = value * 10 + uint64_t(id[pos++] - '0');
    }
    if (pos == numberStart || value > UINT32_MAX) {
        return false;
    }
    const size_t textStart = pos;
    while (pos < id.size() && std::isalpha(static_cast<unsigned char>(id[pos]))) {
        ++pos;
    }
    const size_t textLength = pos - textStart;
    if (textLength == 0 || textLength > 99 || pos >= id.size() || id[pos] != '_') {
        return false;
    }
    ++pos;
    uint64_t revisionValue = 0;
    const size_t revisionStart = pos;
    while (pos < id.size() && std::isdigit(static_cast<unsigned char>(id[pos])) && pos - revisionStart < 10) {
        revisionValue = revisionValue * 10 + uint64_t(id[pos++] - '0');
    }
    if (pos != id.size() || pos == revisionStart || revisionValue == 0 || revisionValue > UINT32_MAX) {
        return false;
    }
    number = uint32_t(value);
    text = id.substr(textStart, textLength);
    revision = uint32_t(revisionValue);
    return true;
}

} // namespace Qov::Codecs
