#include <QovCodecs/lensCalibration.h>

#include "lensDatabaseFiles.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <lensfun/lensfun.h>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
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

// Lensfun keeps state no database owns (its lens-name expressions are shared by every lens of
// every database, and a search writes scores into the database's own objects): every call into it
// is made under this one lock.
std::mutex& lensfunMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

// What one camera's lookups have asked lensfun for: a database of every mount, the cameras that
// can match the EXIF names, and the lenses earlier lookups needed. It grows when a lookup needs
// more; it is built again whole then, so entries keep the files' order (a later entry overrides an
// earlier one in lensfun, as the user's own files override the system's).
struct CCameraDatabase
{
    lfDatabase* database = nullptr;
    bool ownsDatabase = true; // not lensfun's whole database, which every camera shares
    std::vector<size_t> entries;   // ascending
    const lfCamera* camera = nullptr;
    std::vector<std::string> mounts; // the camera's mount and those it takes through it, normalised
    bool lensesOfMountsLoaded = false;

    ~CCameraDatabase()
    {
        if (database && ownsDatabase)
            lf_db_destroy(database);
    }
};

} // namespace

struct CLensDatabase::CPrivate
{
    Internal::CLensDatabaseFiles files;
    // lensfun's own whole database, when the folders it names hold no file to read: slower to
    // load, but no lens loses its corrections.
    lfDatabase* whole = nullptr;
    bool m_loaded = false;
    // Under lensfunMutex(): one database per camera, by its EXIF maker and model.
    mutable std::map<std::pair<std::string, std::string>, std::unique_ptr<CCameraDatabase>> cameras;

    // Makes `camera` hold `needed` too (ascending indexes); false when lensfun refuses every
    // document, and the camera keeps what it held.
    bool extend(CCameraDatabase& camera, const std::vector<size_t>& needed) const
    {
        if (whole)
            return true;
        std::vector<size_t> merged;
        std::set_union(camera.entries.begin(), camera.entries.end(), needed.begin(), needed.end(),
                       std::back_inserter(merged));
        if (camera.database && merged.size() == camera.entries.size())
            return true;
        std::vector<std::string> names;
        const std::vector<std::string> documents = files.documents(merged, names);
        lfDatabase* database = lf_db_new();
        if (!database)
            return false;
        // A document lensfun refuses is left out, as lf_db_load leaves out a file it refuses.
        size_t accepted = 0;
        for (size_t i = 0; i < documents.size(); ++i)
            accepted += lf_db_load_data(database, names[i].c_str(), documents[i].data(), documents[i].size())
                        == LF_NO_ERROR;
        if (accepted == 0 && !documents.empty()) {
            lf_db_destroy(database);
            return false;
        }
        if (camera.database && camera.ownsDatabase)
            lf_db_destroy(camera.database);
        camera.ownsDatabase = true;
        camera.database = database;
        camera.entries = std::move(merged);
        camera.camera = nullptr;
        return true;
    }

    // The camera's database with its best matching camera, or null when no camera matches.
    CCameraDatabase* cameraFor(const std::string& maker, const std::string& model) const
    {
        std::unique_ptr<CCameraDatabase>& slot = cameras[{maker, model}];
        if (!slot) {
            slot = std::make_unique<CCameraDatabase>();
            if (whole) {
                slot->database = whole;
                slot->ownsDatabase = false;
            } else {
                extend(*slot, files.mountsAndCameras(maker, model));
            }
        }
        return findCamera(*slot, maker, model) ? slot.get() : nullptr;
    }

    bool findCamera(CCameraDatabase& entry, const std::string& maker, const std::string& model) const
    {
        if (entry.camera || !entry.database)
            return entry.camera != nullptr;
        CLfList<lfCamera> found{lf_db_find_cameras_ext(entry.database, maker.c_str(), model.c_str(), 0)};
        if (!found.items || !found.items[0])
            return false;
        entry.camera = found.items[0];
        if (entry.mounts.empty() && entry.camera->Mount) {
            entry.mounts.push_back(Internal::normalisedName(entry.camera->Mount));
            const auto compatible = files.compatibleMounts(entry.camera->Mount);
            entry.mounts.insert(entry.mounts.end(), compatible.begin(), compatible.end());
        }
        return true;
    }

    // The lenses lensfun finds for the camera and the EXIF lens name, best first. With
    // `firstTwo`, a search without a lens name may stop at two: enough to tell that the camera
    // has no single fixed lens.
    std::vector<const lfLens*> lenses(CCameraDatabase& entry, const std::string& maker, const std::string& model,
                                      const std::string& lens, bool firstTwo) const
    {
        const auto search = [&] {
            std::vector<const lfLens*> result;
            if (!findCamera(entry, maker, model))
                return result;
            CLfList<lfLens> found{
                lf_db_find_lenses_hd(entry.database, entry.camera, nullptr, lens.empty() ? nullptr : lens.c_str(), 0)};
            for (int i = 0; found.items && found.items[i]; ++i)
                result.push_back(found.items[i]);
            return result;
        };
        if (!lens.empty()) {
            extend(entry, files.lensesNamed(lens));
            return search();
        }
        std::vector<const lfLens*> result = search();
        if (entry.lensesOfMountsLoaded || (firstTwo && result.size() >= 2))
            return result;
        // More lenses only add to what lensfun finds: batches of growing size, in the files' order,
        // until two are found or none is left.
        const std::vector<size_t> candidates = files.lensesOfMounts(entry.mounts);
        size_t taken = 0;
        for (size_t batch = firstTwo ? 8 : candidates.size(); taken < candidates.size(); batch *= 2) {
            const size_t next = std::min(candidates.size(), taken + std::max<size_t>(batch, 1));
            extend(entry, std::vector<size_t>(candidates.begin() + long(taken), candidates.begin() + long(next)));
            taken = next;
            result = search();
            if (firstTwo && result.size() >= 2)
                break;
        }
        if (taken == candidates.size())
            entry.lensesOfMountsLoaded = true;
        return result;
    }
};

CLensDatabase::CLensDatabase()
    : m_d(std::make_unique<CPrivate>())
{
    std::lock_guard<std::mutex> lock(lensfunMutex());
    // lensfun names its folders; its own load (lf_db_load) would parse every file.
    lfDatabase* database = lf_db_new();
    if (!database)
        return;
    m_d->files = Internal::CLensDatabaseFiles::read(
        Internal::lensfunFolders(QOV_LENSFUN_DATA_DIR, QOV_LENSFUN_UPDATES_DIR,
                                 database->HomeDataDir ? database->HomeDataDir : "",
                                 database->UserUpdatesDir ? database->UserUpdatesDir : ""));
    if (!m_d->files.entries().empty()) {
        lf_db_destroy(database);
        m_d->m_loaded = true;
        return;
    }
    // No file where lensfun's folders should be (a lensfun laid out otherwise): its own load.
    if (lf_db_load(database) == LF_NO_ERROR) {
        m_d->whole = database;
        m_d->m_loaded = true;
    } else {
        lf_db_destroy(database);
    }
}

CLensDatabase::~CLensDatabase()
{
    std::lock_guard<std::mutex> lock(lensfunMutex());
    m_d->cameras.clear();
    if (m_d->whole)
        lf_db_destroy(m_d->whole);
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
    const auto load = [&state] {
        const CLensDatabase* database = new CLensDatabase;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.database = database;
        }
        state.loaded.notify_all();
    };
    // Without a thread to be had, the database is read here and now.
    try {
        std::thread(load).detach();
    } catch (const std::system_error&) {
        load();
    }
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
    std::lock_guard<std::mutex> lock(lensfunMutex());
    CCameraDatabase* camera = m_d->cameraFor(cameraMaker, cameraModel);
    if (!camera) {
        return names;
    }
    for (const lfLens* found : m_d->lenses(*camera, cameraMaker, cameraModel, lens, false)) {
        names.push_back(text(found->Model));
    }
    return names;
}

std::optional<CLensCorrection> CLensDatabase::find(const CLensQuery& query) const
{
    if (!m_d->m_loaded || query.cameraMaker.empty() || query.cameraModel.empty()) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(lensfunMutex());
    CCameraDatabase* entry = m_d->cameraFor(query.cameraMaker, query.cameraModel);
    if (!entry) {
        return std::nullopt;
    }
    // Without a lens name only a camera with one fixed lens (a compact) has an answer.
    const std::vector<const lfLens*> lenses =
        m_d->lenses(*entry, query.cameraMaker, query.cameraModel, query.lens, query.lens.empty());
    if (lenses.empty() || (query.lens.empty() && lenses.size() > 1)) {
        return std::nullopt;
    }
    // Taken after the search: a search that needs more lenses builds the database again.
    const lfCamera* camera = entry->camera;
    const lfLens* lens = lenses.front();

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
