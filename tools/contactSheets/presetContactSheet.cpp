// Renders one photograph with every built-in preset of the catalogue, each
// through the render dictionary the program builds for it (the preset over
// "default", then enableVQCorrections with the image's description), into
// labelled PNG sheets: the whole catalogue, and one sheet per section.
//
//   preset_contact_sheet [--long N] [--columns N] [--only id,id,...] [--set Key=value]... [--dump] [-o out.png] [photo]
//
// Defaults: the Adobe RGB test photograph, cells of about 400 pixels on the
// long side, 8 columns, preset_contact_sheet.png in the current folder. The
// section sheets are written beside it (out-<section>.png). --only keeps the
// presets named; --set changes one key of every render dictionary (an empty
// value removes it), for trying a change; --dump prints each render
// dictionary as Lua. Every preset also
// gets a line of figures on stdout (mean level, saturation, difference from
// the "default" render); black, white and failed renders and presets that
// render the same as another one are listed at the end.

#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <qovBuildTree.h>

#include <correctionEngine/CEutils.h>
#include <correctionEngine/qovimageproxy.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetUtils.h>
#include <vqPresets/presetEnvironment.h>

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/PixelData.h>
#include <Qov/Target.h>

#include <QColor>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Film-strip sections in the order of the sheet.
const QStringList kSections = {QStringLiteral("Digital"),     QStringLiteral("Cinematic"), QStringLiteral("Slide"),
                               QStringLiteral("Negative"),    QStringLiteral("B&W"),       QStringLiteral("Designer"),
                               QStringLiteral("TimeMachine"), QStringLiteral("Own")};

// The result of one preset, filled in stages: main sets item, name and section, render supplies
// the picture or the error, and measure adds the figures and the hash. A null picture marks a
// failed render, and its figures are then just the initial zeros.
struct CCell
{
    FilmItem item;
    QString name;    // English name
    QString section; // one of kSections
    QImage picture;
    QString error;
    double mean = 0;       // mean of the three channels, 0..255
    double saturation = 0; // mean of max - min channel, 0..255
    // Holds -1 when the render has another size than the reference and cannot be compared pixel by
    // pixel. Readers have to test for >= 0 first.
    double difference = 0; // mean absolute difference from the "default" render, 0..255
    QByteArray hash;
    qint64 milliseconds = 0;
};

// The identifiers of our own presets, read from the catalogue source.
QSet<QString> ownPresetIds()
{
    QSet<QString> ids;
    QFile file(QovBuildTree::qPath(QOV_OWN_PRESETS_TOML));
    // An unreadable file gives an empty set. The run goes on, and our own presets are then sorted
    // by their tags like the others.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ids;
    // Matches a line such as id = "example" and captures the text between the quotes. The anchor
    // keeps out keys that merely end in id, and the trimming below lets indented lines through.
    static const QRegularExpression idLine(QStringLiteral("^id\\s*=\\s*\"([^\"]+)\""));
    while (!file.atEnd()) {
        const auto match = idLine.match(QString::fromUtf8(file.readLine()).trimmed());
        if (match.hasMatch())
            ids.insert(match.captured(1));
    }
    return ids;
}

// The section a catalogue item is shown in on the sheet.
QString sectionOf(const FilmItem& item, const QSet<QString>& own)
{
    // Asked first, because one of our own presets may also carry the tag of another section and
    // would be filed there.
    if (own.contains(item.id))
        return QStringLiteral("Own");
    // Both tags are needed here: a preset tagged Slide and B&W goes to Slide in the loop below.
    // The loop leaves out B&W for that reason, and takes the first section in sheet order when
    // several tags fit.
    if (item.tags.contains(QStringLiteral("Negative")) && item.tags.contains(QStringLiteral("B&W")))
        return QStringLiteral("B&W");
    // Digital, cinematic, slide, designer or time machine; black-and-white
    // presets of those sections stay there.
    for (const QString& section : kSections)
        if (section != QLatin1String("B&W") && item.tags.contains(section))
            return section;
    // The catch-all, so every item gets a name that is in kSections. The sort and the section
    // sheets in main rely on that.
    return QStringLiteral("Designer");
}

// Renders the target's whole output at a scale as an RGB image.
QImage render(Qov::Target* target, int scale, QString* error)
{
    Qov::Size size;
    // Scale is a pyramid level: 0 is full size and each step halves the sides. The output size is
    // asked of the target because the parameters can change it, for instance with a frame around
    // the picture.
    if (!target->ComputeScaledOutputSize(scale, size)) {
        *error = QStringLiteral("no output size");
        return {};
    }
    Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, size.Width(), size.Height());
    if (!pixels.Buffer(0) || !target->ComputeScaledOutputImage(pixels, scale)) {
        *error = QStringLiteral("render failed");
        return {};
    }
    // Copied line by line because the two buffers may pad their lines differently. QImage aligns
    // each line to 4 bytes, so 101 pixels take 303 bytes in a line of 304.
    QImage image(size.Width(), size.Height(), QImage::Format_RGB888);
    for (int y = 0; y < size.Height(); ++y)
        std::copy_n(pixels.Buffer(0) + size_t(y) * pixels.Stride(), size_t(size.Width()) * 3, image.scanLine(y));
    return image;
}

// Expects a picture that is not null, since the sums are divided by its pixel count. The reference
// is the "default" render at the same scale.
void measure(CCell& cell, const QImage& reference)
{
    const QImage& p = cell.picture;
    double sum = 0, sat = 0, diff = 0;
    // A frame can make the render larger than the reference. Pixels would then not line up, so no
    // difference is summed up, and mean and saturation are still taken.
    const bool comparable = reference.size() == p.size();
    for (int y = 0; y < p.height(); ++y) {
        const uchar* row = p.constScanLine(y);
        const uchar* ref = comparable ? reference.constScanLine(y) : nullptr;
        for (int x = 0; x < p.width(); ++x) {
            const uchar* px = row + x * 3;
            sum += px[0] + px[1] + px[2];
            // The spread between the strongest and the weakest channel, 0 for a grey pixel. A
            // pixel of (200, 150, 100) adds 100 here and 450 to the sum, which comes to a mean of
            // 150.
            sat += std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
            if (ref)
                for (int c = 0; c < 3; ++c)
                    diff += std::abs(int(px[c]) - int(ref[x * 3 + c]));
        }
    }
    const double n = double(p.width()) * p.height();
    cell.mean = sum / (3 * n);
    cell.saturation = sat / n;
    cell.difference = comparable ? diff / (3 * n) : -1;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes only the pixel bytes of each line. The padding at the line ends has no defined
    // content and could give equal pictures different hashes.
    for (int y = 0; y < p.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(p.constScanLine(y)), p.width() * 3));
    cell.hash = hash.result();
}

std::string figureText(bool known, double value)
{
    // The buffer starts out as the dash and is overwritten only when the value is known.
    char text[16] = "-";
    if (known)
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

bool writeSheet(const std::vector<const CCell*>& cells, int columns, QSize cellSize, const QString& title,
                const QString& path)
{
    // The first cell is the reference, so fewer than two cells means that no preset is in this
    // section. Nothing is written then, and that counts as success.
    if (cells.size() < 2)
        return true;
    const int labelHeight = 30;
    const int titleHeight = 28;
    const int width = cellSize.width() + 6;
    const int height = cellSize.height() + labelHeight + 6;
    // A short section gets a sheet just as wide as its cells. The early return above keeps this
    // from becoming 0, which the next line divides by.
    columns = std::min(columns, int(cells.size()));
    const int rows = (int(cells.size()) + columns - 1) / columns;
    QImage sheet(columns * width, titleHeight + rows * height, QImage::Format_RGB32);
    sheet.fill(QColor(28, 28, 28));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(240, 240, 240));
    painter.drawText(QRect(6, 0, sheet.width() - 12, titleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    for (size_t i = 0; i < cells.size(); ++i) {
        const CCell& cell = *cells[i];
        // Evaluated from left to right, as (i % columns) * width, and the row below in the same
        // way. With 400 x 300 pictures and 8 columns, cell 9 starts at x = 406 and y = 28 + 336 =
        // 364.
        const int x0 = int(i) % columns * width;
        const int y0 = titleHeight + int(i) / columns * height;
        if (!cell.picture.isNull()) {
            // Frames outside the picture make larger renders: shrink those into the cell.
            const QImage shown = cell.picture.size() == cellSize
                                     ? cell.picture
                                     : cell.picture.scaled(cellSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Centres a picture that does not fill the cell. A 440 x 340 render shrinks to 388 x
            // 300 in a 400 x 300 cell and is moved 6 pixels to the right.
            painter.drawImage(x0 + 3 + (cellSize.width() - shown.width()) / 2,
                              y0 + 3 + (cellSize.height() - shown.height()) / 2, shown);
        } else {
            painter.setPen(QColor(255, 90, 90));
            painter.drawText(QRect(QPoint(x0 + 3, y0 + 3), cellSize), Qt::AlignCenter, cell.error);
        }
        painter.setPen(QColor(230, 230, 230));
        painter.drawText(QRect(x0 + 3, y0 + cellSize.height() + 4, cellSize.width(), labelHeight),
                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                         cell.section + QStringLiteral(": ") + cell.name + QStringLiteral("  [") + cell.item.id
                             + QStringLiteral("]"));
    }
    // The painter has to let go of the image before it is saved, so that all drawing is complete.
    painter.end();
    return sheet.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("preset_contact_sheet"))
        return 1;
    // Read while the application object is constructed, so it has to be set before it. No display
    // is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int longSide = 400;
    int columns = 8;
    QString outPath = QStringLiteral("preset_contact_sheet.png");
    QString photo = QovBuildTree::qPath(QOV_DEFAULT_PHOTO);
    QStringList only;
    bool dump = false;
    QList<QPair<QString, QString>> overrides;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::printf("usage: preset_contact_sheet [--long N] [--columns N] [--only id,id,...] [--set Key=value]... "
                        "[--dump] [-o out.png] [photo]\nRenders the photo with every built-in preset (or the ones "
                        "named) into labelled sheets and prints a line of figures per preset.\n");
            return 0;
        }
        if (arg == QLatin1String("--long") && i + 1 < argc)
            longSide = std::max(32, std::atoi(argv[++i]));
        else if (arg == QLatin1String("--columns") && i + 1 < argc)
            columns = std::max(1, std::atoi(argv[++i]));
        else if (arg == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--set") && i + 1 < argc) {
            const QString assignment = QString::fromLocal8Bit(argv[++i]);
            // Splits at the first equals sign, so the value may contain more of them. "Key="
            // leaves an empty value, which the render loop takes as the order to remove the key.
            // The index has to be above 0, because a key cannot be empty.
            const qsizetype equals = assignment.indexOf(QLatin1Char('='));
            if (equals > 0)
                overrides.append({assignment.left(equals), assignment.mid(equals + 1)});
        } else if (arg == QLatin1String("--dump"))
            dump = true;
        else if (arg == QLatin1String("-o") && i + 1 < argc)
            outPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg.isEmpty() || arg.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "preset_contact_sheet: unknown option or missing value: %s (see --help)\n",
                         qPrintable(arg));
            return 3;
        } else
            photo = arg;
    }

    // User presets and packs must not take part: an empty data folder of our own.
    QTemporaryDir dataDir;
    // Has to come before the preset library and the films reader are first used, further down. The
    // folder is removed when dataDir goes out of scope at the end of main.
    QOV_ztnv7::CStorageLocation::setDataDirectory(dataDir.path());
    PresetEnvironment::setLanguageAbbreviation(QStringLiteral("en"));

    QString tried;
    const std::string engineData = QovTools::engineDataFolder(&tried).toStdString();
    if (engineData.empty()) {
        std::fprintf(stderr, "preset_contact_sheet: no engine data (lsn.gpa, FilmLooks.lua) in %s\n",
                     qPrintable(tried));
        return 2;
    }
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = engineData + "/lsn.gpa";
    configuration.texturesPackPath = engineData + "/Resources/Textures.lua";
    configuration.defectsPackPath = engineData + "/Resources/Defects.lua";
    configuration.framesPackPath = engineData + "/Resources/Frames.lua";
    // Any result other than a fresh start ends the run, as every step below needs the engine.
    if (Qov::Engine::Initialize(configuration) != Qov::Engine::kStarted) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }

    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadFullImage(photo.toStdString(), Qov::Dictionary(), status);
    if (!image) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(photo));
        return 1;
    }
    const CQovImageProxy proxy(image, photo); // owns the loading's reference
    // Taken once and used for the "default" render and every preset, so all dictionaries are built
    // for the same image and the figures can be compared.
    const CeUtils::ImageDescription description = proxy.description();
    auto agent = std::make_unique<Qov::Agent>(image);

    // The preview scale: the pyramid level whose long side is nearest to the asked one.
    Qov::Target* target = agent->AddTarget(
        1,
        enableVQCorrections(CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("default")), description));
    // This one target serves the whole run: the loop below only swaps its parameters, so the image
    // is loaded once.
    if (!target) {
        std::fprintf(stderr, "no render target\n");
        return 1;
    }
    // Level 0 is the full output size under the "default" parameters, and the level chosen from it
    // is used for all renders.
    Qov::Size full;
    target->ComputeScaledOutputSize(0, full);
    int scale = 0;
    // Goes one level down as long as the next one still has at least three quarters of the asked
    // length. For 6000 pixels and --long 400 the limit is 300: 3000, 1500, 750 and 375 pass, 187
    // does not, so scale is 4 and the long side 375.
    while (std::max(full.Width(), full.Height()) >> (scale + 1) >= longSide * 3 / 4)
        ++scale;
    QString error;
    // Has to be rendered before the loop, while the target still has the "default" parameters. Its
    // size also becomes the cell size of the sheets.
    const QImage reference = render(target, scale, &error);
    if (reference.isNull()) {
        std::fprintf(stderr, "default: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("photo %s, %d x %d, preview scale %d (%d x %d)\n", qPrintable(QFileInfo(photo).fileName()),
                full.Width(), full.Height(), scale, reference.width(), reference.height());

    StandardFilmItemsCollector collector;
    CFilmsReader(QString()).read(&collector);
    const QSet<QString> own = ownPresetIds();
    std::vector<CCell> cells;
    for (const FilmItem& item : collector.items()) {
        // User items are left out, and with --only also every built-in preset that is not named.
        if (item.type != FilmItem::BuiltIn || (!only.isEmpty() && !only.contains(item.id)))
            continue;
        CCell cell;
        cell.item = item;
        // Takes the English name attribute, else the path, else the plain name.
        cell.name = item.attributes.value(QStringLiteral("name_en"), item.path.isEmpty() ? item.name : item.path);
        cell.section = sectionOf(item, own);
        cells.push_back(cell);
    }
    // Starts with all ids asked for and strikes out those found. What remains does not exist as a
    // built-in preset, and one such id stops the run before anything is rendered.
    QStringList unknown = only;
    for (const CCell& cell : cells)
        unknown.removeAll(cell.item.id);
    if (!unknown.isEmpty() || cells.empty()) {
        std::fprintf(stderr, "preset_contact_sheet: no built-in preset %s\n",
                     qPrintable(unknown.isEmpty() ? QStringLiteral("at all") : unknown.join(QStringLiteral(", "))));
        return 3;
    }
    // Stable, so the presets of a section keep the order of the catalogue. It has to be done
    // before pointers to the cells are collected for the sheets.
    std::stable_sort(cells.begin(), cells.end(), [](const CCell& a, const CCell& b) {
        return kSections.indexOf(a.section) < kSections.indexOf(b.section);
    });

    std::printf("%-12s %-36s %-28s %6s %6s %6s %6s\n", "section", "id", "name", "mean", "sat", "diff", "ms");
    for (CCell& cell : cells) {
        const Qov::Dictionary preset = CPresetUtils::presetLibrary().dictionaryForPreset(cell.item.id);
        // An empty dictionary means that the library has no such preset. The cell keeps a null
        // picture and this error, and is listed as failed below.
        if (preset.IsEmpty()) {
            cell.error = QStringLiteral("preset not found");
        } else {
            QElapsedTimer timer;
            timer.start();
            // Built anew for each preset, so nothing from the one before is carried over.
            Qov::Dictionary renderDictionary = enableVQCorrections(preset, description);
            // Applied last, after the corrections, so a value from --set wins over the preset and
            // over what enableVQCorrections has put in.
            for (const auto& [key, text] : overrides) {
                if (text.isEmpty())
                    renderDictionary.RemoveValueForKey(key.toStdString());
                else
                    renderDictionary.SetValueForKey(key.toStdString(), CPresetDictionary::valueFromText(key, text));
            }
            // Comes after the overrides, so the text shows what is really rendered.
            if (dump) {
                std::string text;
                Qov::LuaSerializer().Write("params", Qov::Value(renderDictionary), text);
                std::printf("-- %s\n%s\n", qPrintable(cell.item.id), text.c_str());
            }
            // Refused parameters leave the picture null, so that the previous preset's settings
            // are not rendered under this name.
            if (!target->SetParameters(renderDictionary))
                cell.error = QStringLiteral("parameters refused");
            else
                cell.picture = render(target, scale, &cell.error);
            // Covers building the dictionary, the dump if it was asked for, setting the parameters
            // and the render.
            cell.milliseconds = timer.elapsed();
        }
        const bool rendered = !cell.picture.isNull();
        if (rendered)
            measure(cell, reference);
        // A failed render has no figures, and a render of another size no difference: "-".
        std::printf("%-12s %-36s %-28s %6s %6s %6s %6lld %s\n", qPrintable(cell.section), qPrintable(cell.item.id),
                    qPrintable(cell.name.left(28)), figureText(rendered, cell.mean).c_str(),
                    figureText(rendered, cell.saturation).c_str(),
                    figureText(rendered && cell.difference >= 0, cell.difference).c_str(), cell.milliseconds,
                    qPrintable(cell.error));
    }

    // Faults: failed, black, white, unchanged and identical renders.
    std::printf("\n");
    // Groups the ids by picture hash. Failed renders skip this with the continue below; their
    // empty hashes would otherwise count as identical.
    QHash<QByteArray, QStringList> byHash;
    for (const CCell& cell : cells) {
        if (cell.picture.isNull()) {
            std::printf("FAILED     %s: %s\n", qPrintable(cell.item.id), qPrintable(cell.error));
            continue;
        }
        // The limits lie 12 levels from either end of 0..255. They look at the mean alone, so a
        // dark picture with a few bright spots is listed too.
        if (cell.mean < 12)
            std::printf("BLACK      %s (mean %.1f)\n", qPrintable(cell.item.id), cell.mean);
        if (cell.mean > 243)
            std::printf("WHITE      %s (mean %.1f)\n", qPrintable(cell.item.id), cell.mean);
        // The first test keeps out the -1 of renders that could not be compared. Half a level on
        // average still counts as unchanged, which allows for small rounding differences.
        if (cell.difference >= 0 && cell.difference < 0.5)
            std::printf("UNCHANGED  %s (differs from default by %.2f)\n", qPrintable(cell.item.id), cell.difference);
        byHash[cell.hash] << cell.item.id;
    }
    // QHash has no fixed order, so these lines can change places from run to run. The ids within a
    // line follow the sheet order.
    for (auto it = byHash.cbegin(); it != byHash.cend(); ++it)
        if (it->size() > 1)
            std::printf("IDENTICAL  %s\n", qPrintable(it->join(QStringLiteral(", "))));

    const QFileInfo out(outPath);
    // The output path without its last suffix: out/sheet.png gives out/sheet, and the slide
    // section goes to out/sheet-slide.png.
    const QString stem = out.path() + QLatin1Char('/') + out.completeBaseName();
    // The "default" render heads every sheet, for comparison.
    CCell base;
    // Stays outside cells, so it is neither counted in the titles nor listed among the faults.
    base.item.id = QStringLiteral("default");
    base.name = QStringLiteral("no preset");
    base.section = QStringLiteral("Reference");
    base.picture = reference;
    // Points into cells, which must not grow or be sorted from here on.
    std::vector<const CCell*> all{&base};
    for (const CCell& cell : cells)
        all.push_back(&cell);
    bool written = writeSheet(all, columns, reference.size(),
                              QStringLiteral("Every catalogue preset (%1)").arg(cells.size()), outPath);
    for (const QString& section : kSections) {
        std::vector<const CCell*> part{&base};
        for (const CCell& cell : cells)
            if (cell.section == section)
                part.push_back(&cell);
        QString name = section;
        // Keeps the ampersand out of the file name: B&W becomes bw, while the title on the sheet
        // still uses the section's own name.
        name.remove(QLatin1Char('&'));
        // The call stands to the left of written, so a sheet that could not be saved does not stop
        // the later ones from being tried. Once false, written stays false.
        written = writeSheet(part, columns, reference.size(),
                             QStringLiteral("%1 (%2)").arg(section).arg(part.size() - 1),
                             stem + QLatin1Char('-') + name.toLower() + QStringLiteral(".png"))
                  && written;
    }
    std::printf("\nsheets: %s and %s-<section>.png\n", qPrintable(outPath), qPrintable(stem));
    // Ends the agent, and with it the use of target, while the proxy still holds the image.
    agent.reset();
    // Only the writing of the sheets decides the result. Failed or black renders are reported
    // above and do not change the exit code.
    return written ? 0 : 1;
}
