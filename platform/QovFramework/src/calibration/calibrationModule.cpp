/*
 * Ties a camera and lens pair, named in a module file, to the lens database. Load reads the file
 * and accepts it only when its id parses and the database knows the pair; the other queries then
 * work from the names it kept. ValidateImage asks whether a picture's EXIF data fits those names,
 * and GetCorrection looks the pair up again at the picture's focal length and aperture. Until a
 * Load succeeds, both turn every picture away.
 */
#include "calibration/calibrationFiles.h"
#include "image/imagePrivate.h"

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Value.h>

#include <QovCodecs/lensCalibration.h>

namespace Qov {

namespace {

constexpr const char* kModuleName = "CalibrationModule";

CalibrationModule::Correction correctionOf(const Codecs::CLensCorrection& lens)
{
    CalibrationModule::Correction correction;
    correction.focalMm = lens.focalMm;
    correction.cropFactor = lens.cropFactor;
    switch (lens.distortionModel) {
    case Codecs::EDistortionModel::Poly3:
        correction.distortionModel = CalibrationModule::DistortionModel::Poly3;
        break;
    case Codecs::EDistortionModel::Poly5:
        correction.distortionModel = CalibrationModule::DistortionModel::Poly5;
        break;
    case Codecs::EDistortionModel::PtLens:
        correction.distortionModel = CalibrationModule::DistortionModel::PtLens;
        break;
    // Keeps the model a new Correction starts with.
    case Codecs::EDistortionModel::None:
        break;
    }
    correction.distortion = lens.distortion;
    correction.hasVignetting = lens.hasVignetting;
    correction.vignetting = lens.vignetting;
    // Any model other than Linear and Poly3 comes out as None.
    correction.tcaModel = lens.tcaModel == Codecs::ETcaModel::Linear  ? CalibrationModule::TCAModel::Linear
                          : lens.tcaModel == Codecs::ETcaModel::Poly3 ? CalibrationModule::TCAModel::Poly3
                                                                      : CalibrationModule::TCAModel::None;
    correction.tca = lens.tca;
    return correction;
}

} // namespace

struct CalibrationModule::Private
{
    std::string path;
    bool loaded = false;
    std::string cid;
    std::string maker;
    std::string model;
    std::string lensMaker;
    std::string lens;
};

CalibrationModule::CalibrationModule(const std::string& utf8Path, int /*option*/)
    : m_d(std::make_unique<Private>())
{
    m_d->path = utf8Path;
}

CalibrationModule::~CalibrationModule() = default;

bool CalibrationModule::Load()
{
    // The reset below wipes the path too, so it is saved first; after a failed Load the object is
    // blank but can try again.
    const std::string path = m_d->path;
    *m_d = Private();
    m_d->path = path;
    const std::optional<Dictionary> module = Internal::readDictionaryFile(path, kModuleName);
    if (!module)
        return false;
    // Filled on the side and moved in only after all checks pass, so a rejected file leaves no
    // names behind in the getters.
    Private d;
    d.path = path;
    // A missing key, or one that holds no string, reads as an empty string; the check below
    // refuses that for maker and model.
    d.cid = module->GetValueForKey("cid").AsString();
    d.maker = module->GetValueForKey("maker").AsString();
    d.model = module->GetValueForKey("model").AsString();
    d.lensMaker = module->GetValueForKey("lensMaker").AsString();
    d.lens = module->GetValueForKey("lens").AsString();
    unsigned number = 0;
    unsigned revision = 0;
    std::string text;
    // Only the form of the id matters: number, text and revision are dropped after the parse.
    if (!CAFList::ParseCAFId(d.cid, number, text, revision) || d.maker.empty() || d.model.empty())
        return false;
    Codecs::CLensQuery query;
    query.cameraMaker = d.maker;
    query.cameraModel = d.model;
    query.lens = d.lens;
    // No focal length or aperture is set; this asks only whether the database knows the pair.
    if (!Codecs::CLensDatabase::instance().find(query))
        return false;
    d.loaded = true;
    *m_d = std::move(d);
    return true;
}

bool CalibrationModule::IsLoaded() const
{
    return m_d->loaded;
}

bool CalibrationModule::ValidateImage(const Exif& exif, const Image* /*image*/) const
{
    if (!m_d->loaded)
        return false;
    const Codecs::CMetadata& shot = exif.GetPrivate().parsed;
    if (shot.make.empty() || shot.model.empty())
        return false;
    const Codecs::CLensDatabase& database = Codecs::CLensDatabase::instance();
    Codecs::CLensQuery query;
    query.cameraMaker = shot.make;
    query.cameraModel = shot.model;
    query.lens = shot.lens;
    const auto found = database.find(query);
    // Either the EXIF names match the module directly, or the database lists the picture's camera
    // under the model name the module holds.
    const bool camera = (Internal::sameName(shot.make, m_d->maker) && Internal::sameName(shot.model, m_d->model))
                        || (found && Internal::sameName(found->cameraModel, m_d->model));
    if (!camera)
        return false;
    // An empty EXIF lens name is not compared here, as it would equal an empty lens name in the
    // module.
    if (!shot.lens.empty() && Internal::sameName(shot.lens, m_d->lens))
        return true;
    // Any lens the database finds for the EXIF lens name: the user may have
    // picked this one among several that fit.
    for (const std::string& lens : database.candidateLenses(shot.make, shot.model, shot.lens)) {
        if (Internal::sameName(lens, m_d->lens))
            return true;
    }
    return false;
}

bool CalibrationModule::ValidateImage(const std::shared_ptr<const Exif>& exif, const Image* image) const
{
    return exif && ValidateImage(*exif, image);
}

std::optional<CalibrationModule::Correction> CalibrationModule::GetCorrection(const Exif& exif) const
{
    if (!m_d->loaded)
        return std::nullopt;
    const Codecs::CMetadata& shot = exif.GetPrivate().parsed;
    Codecs::CLensQuery query;
    // The names come from the module, not from the picture, whose EXIF spelling may differ. Only
    // focal length and aperture are the picture's, each 0 when absent.
    query.cameraMaker = m_d->maker;
    query.cameraModel = m_d->model;
    query.lens = m_d->lens;
    query.focalMm = float(shot.focalLengthMm.value_or(0.0));
    query.aperture = float(shot.fNumber.value_or(0.0));
    const auto lens = Codecs::CLensDatabase::instance().find(query);
    return lens ? std::optional<Correction>(correctionOf(*lens)) : std::nullopt;
}

// Known from construction on and kept by a failed Load, unlike the names below.
const std::string& CalibrationModule::GetPath() const
{
    return m_d->path;
}

const std::string& CalibrationModule::GetId() const
{
    return m_d->cid;
}

const std::string& CalibrationModule::GetMaker() const
{
    return m_d->maker;
}

const std::string& CalibrationModule::GetModel() const
{
    return m_d->model;
}

const std::string& CalibrationModule::GetLens() const
{
    return m_d->lens;
}

// Uses the dictionary name and the keys that Load reads, so change both together. The strings are
// stored as given; Load decides whether they are usable.
bool CalibrationModule::WriteModuleFile(const std::string& utf8Path, const std::string& cid, const std::string& maker,
                                        const std::string& model, const std::string& lensMaker, const std::string& lens)
{
    Dictionary module;
    module.SetValueForKey("cid", Value(cid));
    module.SetValueForKey("maker", Value(maker));
    module.SetValueForKey("model", Value(model));
    module.SetValueForKey("lensMaker", Value(lensMaker));
    module.SetValueForKey("lens", Value(lens));
    return Internal::writeDictionaryFile(utf8Path, kModuleName, module);
}

} // namespace Qov
