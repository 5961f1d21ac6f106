/*
 * Picks calibration module files by name or by trial, loads them and checks them against the
 * image's Exif. For an open image the caller sets the list, image and id first, and runEx then
 * tries one named file or the candidates matched by the list. The static methods use none of that
 * state: they work on the installed folder or on a single file. Modules are reference counted, so
 * every path here either hands on the one reference made by new or releases it.
 */
#include "CalibrationModuleLoader.h"

#include "CAFUtils.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Image.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

bool CalibrationModuleLoader::setCafList(const Qov::CAFList* cafList)
{
    // Only the pointer is kept, so the list must outlive its use here.
    m_cafList = cafList;
    return true;
}

void CalibrationModuleLoader::reset()
{
    // The list stays set; only the image and the id are per picture.
    m_image.reset();
    m_cid.clear();
}

Qov::CalibrationModule* CalibrationModuleLoader::runEx()
{
    // This return and the one for an empty file list emit nothing; loaded is sent only after at
    // least one file was tried, with null if none fitted.
    if (!m_image)
        return nullptr;
    QStringList files;
    if (!m_cid.isEmpty()) {
        const QString path = CafFiles::moduleFilePath(m_cid);
        if (!path.isEmpty())
            files << path;
    } else {
        files = candidateModuleFiles();
    }
    if (files.isEmpty())
        return nullptr;
    Qov::CalibrationModule* result = nullptr;
    for (const QString& path : files) {
        result = loadFitting(path, m_image);
        if (result) {
            LOG_D("CAF module applied: " << path);
            break;
        }
    }
    // Receivers and caller get the same pointer and there is one reference between them, so only
    // one side may release it.
    emit loaded(result);
    return result;
}

Qov::CalibrationModule* CalibrationModuleLoader::loadFitting(const QString& path, const QovImageProxyPtr& image)
{
    if (!image)
        return nullptr;
    const std::shared_ptr<Qov::Exif> exif = image->image() ? image->image()->GetExif() : nullptr;
    const std::shared_ptr<Qov::Exif> metadataExif =
        image->currentMetadata() ? image->currentMetadata()->GetExifRepresentation() : nullptr;
    // The image's own Exif comes first; the metadata's stands in when the image is not there or
    // has none.
    const std::shared_ptr<Qov::Exif> shot = exif ? exif : metadataExif;
    auto* module = new Qov::CalibrationModule(QFile::encodeName(path).toStdString());
    // Load has to succeed before the module can be compared with the shot. Without any Exif
    // nothing counts as fitting.
    if (module->Load() && shot && module->ValidateImage(*shot, image->image()))
        return module;
    module->Release();
    return nullptr;
}

// Tries every installed file and keeps only the names of those that fit, so no more than one
// module is held at a time. The chosen one is loaded again at the end, and that can still give
// null if its file has changed meanwhile.
Qov::CalibrationModule* CalibrationModuleLoader::loadOnlyFittingModule(const QovImageProxyPtr& image)
{
    const QDir folder(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent());
    QStringList fitting;
    for (const QString& file : folder.entryList({QStringLiteral("*.caf")}, QDir::Files, QDir::Name)) {
        if (Qov::CalibrationModule* module = loadFitting(folder.filePath(file), image)) {
            module->Release();
            // Only the last suffix is cut, so an id with dots in it stays whole.
            fitting << QFileInfo(file).completeBaseName();
        }
    }
    const QString chosen = chooseAmong(fitting);
    if (chosen.isEmpty())
        return nullptr;
    if (fitting.size() > 1)
        LOG_I("Several calibration modules fit " << image->filePath() << "; " << chosen << " is applied");
    return loadFitting(folder.filePath(chosen + QStringLiteral(".caf")), image);
}

QString CalibrationModuleLoader::chooseAmong(const QStringList& ids)
{
    // The newest revision of each family (the same number), then the first id.
    QMap<unsigned, std::pair<unsigned, QString>> newest;
    QStringList unparsed;
    for (const QString& id : ids) {
        unsigned number = 0;
        unsigned revision = 0;
        std::string text;
        if (!Qov::CAFList::ParseCAFId(id.toStdString(), number, text, revision)) {
            unparsed << id;
            continue;
        }
        const auto found = newest.constFind(number);
        // On equal revisions the smaller id wins, which makes the result independent of the input
        // order. With number 7 in revisions 1 and 2 and number 9 in revision 1, revision 2 of 7
        // and the only 9 remain.
        if (found == newest.cend() || found->first < revision || (found->first == revision && id < found->second))
            newest.insert(number, {revision, id});
    }
    // An id that does not parse has no family to be compared in, so it goes into the final choice
    // as it is.
    QStringList chosen = unparsed;
    for (const auto& [revision, id] : std::as_const(newest))
        chosen << id;
    // The map is ordered by number, not by id, hence the sort. For an empty list value(0) gives an
    // empty text.
    std::sort(chosen.begin(), chosen.end());
    return chosen.value(0);
}

Qov::CalibrationModule* CalibrationModuleLoader::load(const QovImageProxyPtr& image, const QString& cid)
{
    // Image and id stay set after the call, so a later runEx uses them again.
    setImage(image);
    setCid(cid);
    return runEx();
}

QStringList CalibrationModuleLoader::modules(const Qov::Metadata::Metadata* metadata) const
{
    QStringList ids;
    if (!metadata || !m_cafList)
        return ids;
    const std::shared_ptr<Qov::Exif> exif = metadata->GetExifRepresentation();
    ASSERT_X_RETURN_VALUE(exif, "No exif in metadata", ids);
    std::vector<std::string> found;
    m_cafList->GetMatchingModules(*exif, found);
    for (const std::string& id : found)
        ids << QString::fromStdString(id);
    return ids;
}

bool CalibrationModuleLoader::isModuleFor(const QString& path, const QString& cid, const QString& maker,
                                          const QString& model, const QString& lens)
{
    // An empty maker or model would equal that of a module naming none, so it is refused. An empty
    // lens is allowed and matches only a module whose lens is empty too.
    if (maker.isEmpty() || model.isEmpty())
        return false;
    auto* module = new Qov::CalibrationModule(QFile::encodeName(path).toStdString());
    const bool fits = module->Load() && QString::fromStdString(module->GetId()) == cid
                      && QString::fromStdString(module->GetMaker()) == maker
                      && QString::fromStdString(module->GetModel()) == model
                      && QString::fromStdString(module->GetLens()) == lens;
    module->Release();
    return fits;
}

QStringList CalibrationModuleLoader::candidateModuleFiles() const
{
    if (!m_image)
        return {};
    QStringList ids = modules(m_image->currentMetadata());
    const QDir folder(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent());
    QStringList files = folder.entryList({QStringLiteral("*.caf")}, QDir::Files | QDir::NoDotAndDotDot);
    if (ids.isEmpty() || files.isEmpty())
        return {};
    // Sorting fixes the order in which runEx tries the files, whatever order the folder lists them
    // in.
    ids.sort(Qt::CaseSensitive);
    files.sort(Qt::CaseSensitive);
    QStringList paths;
    for (const QString& file : files) {
        for (const QString& id : ids) {
            // Every name starts with the empty text, so an empty id would let in all files. A file
            // starting with two ids is listed twice: "C70.caf" for "C7" and "C70". That costs
            // runEx at most a second failed try.
            if (!id.isEmpty() && file.startsWith(id))
                paths << folder.filePath(file);
        }
    }
    return paths;
}

#include "moc_CalibrationModuleLoader.cpp"
