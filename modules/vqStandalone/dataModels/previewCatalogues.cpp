/*
 * Turns the static tables of textures, light leaks and frames into lists, and those lists into Qt
 * item models with a name, an id and a preview picture per row. Each list is built once, on first
 * use, and the models are filled from copies with translated names. Pictures take a separate path:
 * a background task decodes them to QImage, and a model converts one to a pixmap when a view first
 * asks for that row's decoration. Starting the background read before any model is painted is what
 * saves time; without it each picture is loaded from its file on demand.
 */
#include "previewCatalogues.h"

#include "catalogueTables.h"
#include "sectionedModels.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QStandardItemModel>

#include <future>
#include <system_error>
#include <mutex>
#include <utility>

namespace {

constexpr char kTexturesFolder[] = "Textures";
constexpr char kLightLeaksFolder[] = "Defects";
constexpr char kFramesFolder[] = "Framing";

QString previewPathOf(const QString& folder, const QString& previewFile)
{
    return CTintoraModels::previewFolder(folder) + QLatin1Char('/') + previewFile;
}

// The pictures read ahead by readPreviewsInBackground(); each is taken once.
struct SPreviewsReadAhead
{
    std::mutex mutex;
    QHash<QString, QImage> images;
    // Declared last so that it is destroyed first: the future of a running std::async task waits
    // for it in its destructor, so the task ends before the map and mutex it uses are gone.
    std::future<void> reading;
};

SPreviewsReadAhead& readAhead()
{
    static SPreviewsReadAhead state;
    return state;
}

// Waits for the whole batch, not just this picture. As take() removes the image, a second model
// asking for the same path gets a null image and loads the file, as does a path that was not in
// the batch or failed to decode.
QPixmap readPreview(const QString& path)
{
    SPreviewsReadAhead& ahead = readAhead();
    QImage image;
    if (ahead.reading.valid()) {
        ahead.reading.wait();
        const std::lock_guard<std::mutex> lock(ahead.mutex);
        image = ahead.images.take(path);
    }
    return image.isNull() ? QPixmap(path) : QPixmap::fromImage(image);
}

// The preview path of each row in this role; the decoration is read from it
// at the first request and kept.
constexpr int kPreviewPathRole = Qt::UserRole + 100;

class CPreviewModel final : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DecorationRole)
            return QStandardItemModel::data(index, role);
        // Rows without a path fall back to the ordinary decoration. A picture that fails to load
        // is cached as a null pixmap, so this model does not try it again.
        const QString path = QStandardItemModel::data(index, kPreviewPathRole).toString();
        if (path.isEmpty())
            return QStandardItemModel::data(index, role);
        auto found = m_previews.constFind(path);
        if (found == m_previews.cend())
            found = m_previews.insert(path, readPreview(path));
        return *found;
    }

private:
    // Mutable because data() is const yet fills it.
    mutable QHash<QString, QPixmap> m_previews;
};

AuxPresetList buildList(std::span<const CTintoraModels::Tables::SPreviewRow> rows, const QString& folder)
{
    AuxPresetList list;
    list.reserve(qsizetype(rows.size()));
    for (const auto& row : rows)
        list.append(SAuxPresetDataWithPreview(QString::fromUtf8(row.name), QString::fromUtf8(row.id), folder,
                                              QString::fromUtf8(row.previewFile)));
    return list;
}

QString nameOf(const AuxPresetList& list, const QString& id)
{
    if (id.isEmpty())
        return {};
    for (const SAuxPresetDataWithPreview& entry : list) {
        if (entry.id == id)
            return entry.name;
    }
    return {};
}

// Works on a copy because the source list is shared. The language is fixed when the model is
// built, so a later language change needs a new model.
QStandardItemModel* translatedModel(const AuxPresetList& list, QObject* parent)
{
    AuxPresetList copy = list;
    for (SAuxPresetDataWithPreview& entry : copy)
        entry.name = QCoreApplication::translate("QObject", entry.name.toLatin1().constData());
    return CTintoraModels::createPreviewModel(copy, parent);
}

} // namespace

SAuxPresetDataWithPreview::SAuxPresetDataWithPreview(const QString& name, const QString& id, const QString& folder,
                                                     const QString& previewFile)
    : name(name)
    , id(id)
    , previewPath(previewPathOf(folder, previewFile))
{
    ASSERT_X(QFileInfo(previewPath).isFile(), "no preview " << previewFile << " in " << folder);
}

// Reads the file on every call and bypasses the pictures read ahead.
QPixmap SAuxPresetDataWithPreview::preview() const
{
    return QPixmap(previewPath);
}

namespace CTintoraModels {

// For example, "Textures" gives Resources/Textures/Previews under the executable's directory.
QString previewFolder(const QString& catalogueFolder)
{
    return QDir::cleanPath(QOV_ztnv7::CStorageLocation::getExecutableDir() + QStringLiteral("/Resources/")
                           + catalogueFolder + QStringLiteral("/Previews"));
}

void readPreviewsInBackground()
{
    QStringList paths;
    // The folder arrays decay to const char* inside std::pair, so the three pairs share one type
    // as the braced list requires.
    for (const auto& [rows, folder] : {std::pair(Tables::textures, kTexturesFolder),
                                       std::pair(Tables::lightLeaks, kLightLeaksFolder),
                                       std::pair(Tables::frames, kFramesFolder)}) {
        for (const auto& row : rows)
            paths << previewPathOf(QLatin1String(folder), QString::fromUtf8(row.previewFile));
    }
    readPreviewsInBackground(paths);
}

void readPreviewsInBackground(const QStringList& paths)
{
    SPreviewsReadAhead& ahead = readAhead();
    // The future is never consumed by get(), so it stays valid and only the first batch is ever
    // read; later calls are ignored even with other paths.
    if (ahead.reading.valid())
        return;
    // The paths are copied because the task can outlive the caller's list. It decodes to QImage,
    // since QPixmap belongs to the GUI thread, and takes the lock only to insert.
    const auto read = [&ahead, paths] {
        for (const QString& path : paths) {
            const QImage image(path);
            const std::lock_guard<std::mutex> lock(ahead.mutex);
            ahead.images.insert(path, image);
        }
    };
    // Without a thread to be had, the previews are read when they are first waited for.
    try {
        ahead.reading = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        ahead.reading = std::async(std::launch::deferred, read);
    }
}

const AuxPresetList& textures()
{
    static const AuxPresetList list = buildList(Tables::textures, QLatin1String(kTexturesFolder));
    return list;
}

const AuxPresetList& allTextures()
{
    return textures();
}

const AuxPresetList& lightLeaks()
{
    static const AuxPresetList list = buildList(Tables::lightLeaks, QLatin1String(kLightLeaksFolder));
    return list;
}

const AuxPresetList& frames()
{
    static const AuxPresetList list = buildList(Tables::frames, QLatin1String(kFramesFolder));
    return list;
}

// Stores just the preview path, so building a model reads no picture. Rows keep the order of the
// entries.
QStandardItemModel* createPreviewModel(const AuxPresetList& entries, QObject* parent)
{
    auto* model = new CPreviewModel(parent);
    for (const SAuxPresetDataWithPreview& entry : entries) {
        auto* item = new QStandardItem(entry.name);
        item->setData(entry.id, kIdRole);
        item->setData(entry.previewPath, kPreviewPathRole);
        item->setEditable(false);
        model->appendRow(item);
    }
    return model;
}

QStandardItemModel* textureModel(QObject* parent)
{
    return translatedModel(textures(), parent);
}

QStandardItemModel* lightLeakModel(QObject* parent)
{
    return translatedModel(lightLeaks(), parent);
}

QStandardItemModel* frameModel(QObject* parent)
{
    return translatedModel(frames(), parent);
}

// Gives the untranslated table name, unlike the text shown by textureModel(), and an empty string
// for an empty or unknown id.
QString textureName(const QString& id)
{
    return nameOf(textures(), id);
}

QString lightLeakName(const QString& id)
{
    return nameOf(lightLeaks(), id);
}

QString frameName(const QString& id)
{
    return nameOf(frames(), id);
}

} // namespace CTintoraModels
