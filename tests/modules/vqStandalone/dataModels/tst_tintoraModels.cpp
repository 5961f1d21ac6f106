// The catalogue lists and combo models: their shapes and counts, that every
// identifier is one the catalogue or the engine data knows, the two sort
// orders, the trademark sign, the batch chooser with and without user presets,
// and that the English translation leaves no raw identifier on screen.

#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <logCapture.h>

#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/CategoryProxyModel.h>
#include <dataModels/categoryRoles.h>
#include <dataModels/presetModel.h>
#include <storageLocation/storageLocation.h>

#include <QovColour/whiteBalance.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>

using namespace CTintoraModels;

namespace {

// Tests strip this single character from shown text before comparing it with the English names,
// and count it to see that a row carries the sign once.
const QString kTrademark = QStringLiteral("\u2122");

// The keys of the top-level Lua table `table` in a data file of the engine
// ("    key = {" or "    [\"key\"] = {" lines).
QSet<QString> luaTableKeys(const QString& path, const QString& table)
{
    // Stays empty when the file or the table isn't found. Callers check for that, so a wrong path
    // shows up as missing reference data and not as an unknown identifier.
    QSet<QString> keys;
    const QStringList lines = QovTest::readTextFile(path).split(QLatin1Char('\n'));
    // Exactly four spaces must come before the key, so tables nested deeper don't count as
    // entries. Group 1 holds a quoted key and group 2 a bare one: a line starting ["14BW"] = {
    // gives 14BW through group 1, while Name = { leaves group 1 empty and gives Name through group
    // 2.
    static const QRegularExpression entry(QStringLiteral("^    (?:\\[\"([^\"]+)\"\\]|(\\w+)) = \\{"));
    bool inside = false;
    for (const QString& line : lines) {
        // The table has to open at the very start of a line. Because " = {" is part of the
        // comparison, a table whose name merely begins with the wanted one doesn't match.
        if (line.startsWith(table + QStringLiteral(" = {"))) {
            inside = true;
            continue;
        }
        // A brace in the first column closes the top-level table. Stopping here keeps the entries
        // of later tables in the same file out, which matters for lsn.gpa, where three different
        // tables are looked up.
        if (inside && line.startsWith(QLatin1Char('}')))
            break;
        const QRegularExpressionMatch match = entry.match(line);
        if (inside && match.hasMatch())
            keys.insert(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
    }
    return keys;
}

// Collects the id of each Preset element at whatever depth it stands. A file that can't be opened
// gives an empty set, and an XML error ends the loop with the identifiers read so far, because
// atEnd() is then true.
QSet<QString> catalogueIds()
{
    QSet<QString> ids;
    QFile file(QovBuildTree::qPath(QOV_CATALOGUE_XML));
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Preset"))
            ids.insert(xml.attributes().value(QLatin1String("id")).toString());
    }
    return ids;
}

// Source -> English text of the generated English names.
QHash<QString, QString> englishNames()
{
    QHash<QString, QString> names;
    QFile file(QovBuildTree::qPath(QOV_CATALOGUE_TS));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader xml(&file);
    // Carries the text of the last source element over to the translation element that follows it,
    // so the pairing depends on source standing first in each message. If a source occurs twice,
    // the later translation replaces the earlier one.
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            names.insert(source, xml.readElementText());
    }
    return names;
}

// The entries are (name, identifier) pairs, so second is the identifier. Order and repeats are
// kept, because the uniqueness test compares the size before and after removing duplicates.
QStringList idsOf(const NameIdList& list)
{
    QStringList ids;
    for (const auto& entry : list)
        ids << entry.second;
    return ids;
}

// Includes the empty identifier of the first entry of a pictorial list. Callers that compare with
// the engine data drop it with mid(1).
QStringList idsOf(const AuxPresetList& list)
{
    QStringList ids;
    for (const auto& entry : list)
        ids << entry.id;
    return ids;
}

// Every row of a flat model, or every child row of a sectioned one, as (display text, id).
NameIdList rowsOf(const QAbstractItemModel& model)
{
    NameIdList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        const int children = model.rowCount(top);
        // A childless top row counts only if it has an identifier, so "No film rendering" and "No
        // filter" are left out: the colour filter model has 19 rows but gives 18 pairs here. A
        // section header with children isn't listed itself, only its children are.
        if (children == 0 && !top.data(kIdRole).toString().isEmpty())
            rows.append({top.data().toString(), top.data(kIdRole).toString()});
        for (int child = 0; child < children; ++child) {
            const QModelIndex index = model.index(child, 0, top);
            rows.append({index.data().toString(), index.data(kIdRole).toString()});
        }
    }
    return rows;
}

// One number per top row, with 0 for a plain row that has no section below it. {0, 51} therefore
// means one plain choice followed by a section of 51 films.
QList<int> childCounts(const QAbstractItemModel& model)
{
    QList<int> counts;
    for (int row = 0; row < model.rowCount(); ++row)
        counts << model.rowCount(model.index(row, 0));
    return counts;
}

// The identifier is both the file name and the id attribute. Neither argument is escaped, so they
// must not contain XML markup. A failed write marks the test as failed, but QVERIFY returns only
// from this helper and the caller goes on.
void writeUserPreset(const QString& id, const QString& name)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Preset><Presets>"
                                       "<Preset id=\"%1\" name=\"%2\" type=\"Custom\" version=\"6\">"
                                       "<Tags><Tag name=\"Custom\"/></Tags>"
                                       "<Param name=\"PresetType\" value=\"ColorPreset\"/></Preset></Presets>")
                            .arg(id, name);
    QVERIFY(QovTest::writeFile(QOV_ztnv7::CStorageLocation::getPresetDir() + QStringLiteral("/%1.preset").arg(id),
                               xml.toUtf8()));
}

// A film-strip-like model: header rows carry the marker, their name and the
// index of the next header. Rows given as "#name" are headers.
QStandardItemModel* stripModel(const QStringList& rows, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    // All rows are appended before any index is taken. The header links below are plain
    // QModelIndex values, which later insertions or removals could leave pointing at the wrong
    // row.
    for (const QString& row : rows)
        model->appendRow(new QStandardItem(row.startsWith(QLatin1Char('#')) ? row.mid(1) : row));
    int previous = -1;
    // Runs one step past the last row so that the last header gets its link too. With {"#One",
    // "#Two", "z"}, row 1 links One to Two, and the extra step at row 3 gives Two an invalid
    // index.
    for (int row = 0; row <= model->rowCount(); ++row) {
        const bool end = row == model->rowCount();
        if (!end && !rows.at(row).startsWith(QLatin1Char('#')))
            continue;
        // previous stays -1 until the first header is met, so entries standing before it, like "a"
        // in {"a", "#Films"}, belong to no category and no link is written for them.
        if (previous >= 0) {
            const QModelIndex next = end ? QModelIndex() : model->index(row, 0);
            // Wrapping the index with fromValue gives a valid variant even when the index is
            // invalid. That is how the last header differs from an entry row, which has no value
            // in this role at all.
            model->item(previous)->setData(QVariant::fromValue(next), CategoryRoles::kNextHeader);
        }
        if (!end) {
            model->item(row)->setData(true, CategoryRoles::kHeaderMarker);
            model->item(row)->setData(rows.at(row).mid(1), CategoryRoles::kHeaderName);
        }
        previous = row;
    }
    return model;
}

// Reads the display text of the top level only, so what a proxy hides or relabels shows directly
// in the resulting list.
QStringList shownRows(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. The order matters here: the log test needs the picture
// lists not to have been built yet, and the batch test without user presets must run while the
// preset folder is empty.
class TestTintoraModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Keep this ahead of the other tests. The lists log their missing previews when first built,
    // so an earlier call to textures(), lightLeaks() or frames() would use up the lines counted
    // here.
    void missingPreviewsAreLoggedOncePerEntry();

    void listCounts_data();
    void listCounts();
    void identifiersAreUniqueAndKnown_data();
    void identifiersAreUniqueAndKnown();
    void grainListsLieWithinRenderingLists();

    void pictorialCatalogues();
    void pictorialModelsAndLookups();
    void previewsAreReadWhenFirstShown();
    void catalogueWithoutResourcesKeepsEveryRow();

    void sortOrders();
    void filmModels();
    void trademarkSignShowsOnce_data();
    void trademarkSignShowsOnce();
    void columnModelAndOwnership();
    void grainAndFlatModels();
    void whiteBalanceModel();

    void batchModelWithoutUserPresets();
    void batchModelWithUserPresets();

    void englishRowsShowNoRawIdentifier();

    void categoryProxyHidesEmptyCategoriesAndCounts();
    void categorySizeOfAnEntryRowIsAnError();
    void cameraMatchingLabelsByText();
    void nextHeaderRoleIsMappedThroughTheChain();

private:
    // Installing a translator doesn't hand over its ownership, so it is a member and lives as long
    // as the tests that read translated rows.
    QTranslator m_english;
    // Counting works on what was logged since the last look: a call to newLines() drops older
    // lines, and a second countNew() doesn't see the lines of the first.
    QovTest::CLogCapture m_log{QStringLiteral("tst_tintoraModels")};
};

void TestTintoraModels::initTestCase()
{
    m_log.start();
    // The translation has to be in place before any list or model is built, since many tests
    // compare English text. If loading fails, Qt Test runs none of the test functions, which
    // avoids a long row of misleading text mismatches.
    QVERIFY(m_english.load(QStringLiteral(":/translations/catalogue_en.qm")));
    QVERIFY(QCoreApplication::installTranslator(&m_english));
}

void TestTintoraModels::missingPreviewsAreLoggedOncePerEntry()
{
    // The lists are built here for the first time; the test program has no Resources folder.
    m_log.newLines();
    // Calling size() on the three lists is what builds them. By the counts expected below this
    // comes to 28 + 47 + 36 = 111 entries, with one log line for each, the first entry without an
    // identifier included.
    const qsizetype entries = textures().size() + lightLeaks().size() + frames().size();
    QCOMPARE(m_log.countNew(QStringLiteral("no preview")), int(entries));
    // Asking for a list again, or making a model from one, must not log the missing files a second
    // time.
    textures();
    frameModel(this)->deleteLater();
    QCOMPARE(m_log.countNew(QStringLiteral("no preview")), 0);
}

// The same sizes return in the section counts of filmModels, grainAndFlatModels and
// batchModelWithoutUserPresets. Adding a film to the positive list, for instance, means changing
// 32 here, in the colour model and in the batch chooser.
void TestTintoraModels::listCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("digital") << int(digitalFilms().size()) << 36;
    QTest::newRow("cinematic") << int(cinematicFilms().size()) << 6;
    QTest::newRow("positive grain") << int(positiveGrainFilms().size()) << 24;
    QTest::newRow("positive") << int(positiveFilms().size()) << 32;
    QTest::newRow("negative") << int(negativeFilms().size()) << 20;
    QTest::newRow("b&w grain") << int(blackAndWhiteGrainFilms().size()) << 40;
    QTest::newRow("b&w") << int(blackAndWhiteFilms().size()) << 51;
    QTest::newRow("creative") << int(creativePresets().size()) << 39;
    QTest::newRow("historical") << int(historicalPresets().size()) << 73;
    QTest::newRow("textures") << int(textures().size()) << 28;
    QTest::newRow("light leaks") << int(lightLeaks().size()) << 47;
    QTest::newRow("frames") << int(frames().size()) << 36;
}

void TestTintoraModels::listCounts()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(count, expected);
}

void TestTintoraModels::identifiersAreUniqueAndKnown_data()
{
    const QString bin = QovBuildTree::qPath(QOV_ENGINE_BIN);
    const QSet<QString> renderings = luaTableKeys(bin + QStringLiteral("/FilmLooks.lua"), QStringLiteral("FilmLooks"));
    const QSet<QString> grainFilms = luaTableKeys(bin + QStringLiteral("/lsn.gpa"), QStringLiteral("GrainFilms"));
    const QSet<QString> presets = catalogueIds();
    // Guards the parsing itself. If the layout of a data file changed and only a few keys were
    // recognised, this stops with a clear cause before any row is added. The limits are lower
    // bounds, not exact sizes.
    QVERIFY(renderings.size() > 100 && grainFilms.size() > 80 && presets.size() > 250);

    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QSet<QString>>("known");
    QTest::newRow("digital") << idsOf(digitalFilms()) << renderings;
    QTest::newRow("cinematic") << idsOf(cinematicFilms()) << renderings;
    QTest::newRow("positive") << idsOf(positiveFilms()) << renderings;
    QTest::newRow("negative") << idsOf(negativeFilms()) << renderings;
    QTest::newRow("b&w") << idsOf(blackAndWhiteFilms()) << renderings;
    QTest::newRow("positive grain") << idsOf(positiveGrainFilms()) << grainFilms;
    QTest::newRow("b&w grain") << idsOf(blackAndWhiteGrainFilms()) << grainFilms;
    QTest::newRow("creative") << idsOf(creativePresets()) << presets;
    QTest::newRow("historical") << idsOf(historicalPresets()) << presets;
    // A film may stand in two lists (a digital rendering among the slides); each is a preset.
    QStringList allFilms =
        idsOf(positiveFilms() + negativeFilms() + blackAndWhiteFilms() + digitalFilms() + cinematicFilms());
    // The check run on each row also demands unique identifiers, so a film that stands among both
    // the slides and the digital films has to be reduced to one entry first.
    allFilms.removeDuplicates();
    QTest::newRow("films are presets") << allFilms << presets;
    // The first pictorial entry is the choice of no picture and has an empty identifier.
    // luaTableKeys can't return an empty key, so leaving that entry in would fail the lookup.
    const auto withoutFirst = [](const AuxPresetList& list) { return idsOf(list).mid(1); };
    QTest::newRow("textures") << withoutFirst(
        textures()) << luaTableKeys(bin + QStringLiteral("/Resources/Textures.lua"), QStringLiteral("Textures"));
    QTest::newRow("light leaks") << withoutFirst(
        lightLeaks()) << luaTableKeys(bin + QStringLiteral("/Resources/Defects.lua"), QStringLiteral("Defects"));
    QTest::newRow("frames") << withoutFirst(frames())
                            << luaTableKeys(bin + QStringLiteral("/Resources/Frames.lua"), QStringLiteral("Frames"));
    // These two only serve as parents for the models made in the next lines. The rows are read
    // from the returned models, not from these, which stay empty.
    QStandardItemModel formats, filters;
    const NameIdList formatRows = rowsOf(*grainFilmFormatModel(&formats));
    const NameIdList filterRows = rowsOf(*colorFilterModel(&filters));
    QTest::newRow("grain formats") << idsOf(formatRows)
                                   << luaTableKeys(bin + QStringLiteral("/lsn.gpa"), QStringLiteral("GrainFormats"));
    QTest::newRow("colour filters") << idsOf(filterRows)
                                    << luaTableKeys(bin + QStringLiteral("/lsn.gpa"), QStringLiteral("ColorFilters"));
}

void TestTintoraModels::identifiersAreUniqueAndKnown()
{
    QFETCH(QStringList, ids);
    QFETCH(QSet<QString>, known);
    // An empty list would pass the loop below without checking anything, so both sides have to
    // hold something before they are compared.
    QVERIFY(!ids.isEmpty());
    QVERIFY2(!known.isEmpty(), "the reference data could not be read");
    // Nothing is sorted, despite the name: removeDuplicates keeps the first of each identifier in
    // place, so a smaller size than the original means that an identifier was repeated.
    QStringList sorted = ids;
    sorted.removeDuplicates();
    QCOMPARE(sorted.size(), ids.size());
    for (const QString& id : ids)
        QVERIFY2(known.contains(id), qPrintable(id));
}

// Compares identifiers, not names. The grain lists are the shorter ones, 24 against 32 for
// positive film and 40 against 51 for black and white, so the check goes one way only.
void TestTintoraModels::grainListsLieWithinRenderingLists()
{
    const QStringList positive = idsOf(positiveFilms());
    for (const QString& id : idsOf(positiveGrainFilms()))
        QVERIFY2(positive.contains(id), qPrintable(id));
    const QStringList blackAndWhite = idsOf(blackAndWhiteFilms());
    for (const QString& id : idsOf(blackAndWhiteGrainFilms()))
        QVERIFY2(blackAndWhite.contains(id), qPrintable(id));
}

void TestTintoraModels::pictorialCatalogues()
{
    // Only the first entry may have an empty identifier. The models show it as the choice of
    // nothing, and a second empty one couldn't be told apart from it when a selection is read
    // back.
    for (const AuxPresetList* list : {&textures(), &lightLeaks(), &frames()}) {
        QVERIFY(list->first().id.isEmpty());
        for (qsizetype row = 1; row < list->size(); ++row)
            QVERIFY(!list->at(row).id.isEmpty());
    }
    // Compares addresses: both functions must return a reference to one list, not two equal
    // copies.
    QCOMPARE(&textures(), &allTextures());
    QCOMPARE(lightLeaks().at(1).name, QStringLiteral("Color leak 1"));
    // The colour leaks fill rows 1 to 23 and the white ones start at 24, so the white leak
    // numbered n stands at row 23 + n. pictorialModelsAndLookups relies on this with White Leak 9
    // at row 32.
    QCOMPARE(lightLeaks().at(24).name, QStringLiteral("White leak 1"));
    QCOMPARE(lightLeaks().at(24).id, QStringLiteral("fuitelum1BW"));
    // The position in the list has nothing to do with the identifier: frame 17 comes first and
    // frame 1 stands at row 16.
    QCOMPARE(frames().at(1).id, QStringLiteral("17"));
    QCOMPARE(frames().at(16).id, QStringLiteral("1"));
    QCOMPARE(textures().at(6).id, QStringLiteral("tachesBW"));
    // The list holds the untranslated name, which for this texture equals its identifier. Only the
    // model turns it into "Stains 1 B&W".
    QCOMPARE(textures().at(6).name, QStringLiteral("tachesBW"));
}

// The model reads a preview when a view first asks for it, not when it is made.
void TestTintoraModels::previewsAreReadWhenFirstShown()
{
    QTemporaryDir folder;
    // A copy is changed here, so the shared frame list keeps its own preview path for the other
    // tests.
    SAuxPresetDataWithPreview entry = frames().at(1);
    entry.previewPath = folder.filePath(QStringLiteral("preview.png"));
    QObject parent;
    // The model is made before the picture file exists. If it read previews while being built, the
    // decoration would be empty and the size check below would fail.
    QStandardItemModel* model = createPreviewModel({entry}, &parent);
    QImage picture(150, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(entry.previewPath));
    const QPixmap shown = model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(shown.size(), QSize(150, 100));
    QCOMPARE(shown.toImage().pixelColor(10, 10), QColor(Qt::red));
    // Read once: a changed file no longer matters.
    QVERIFY(QFile::remove(entry.previewPath));
    QCOMPARE(model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(150, 100));
    // The entry itself keeps no picture: with the file gone, asking it directly gives nothing,
    // while the model still has what it read.
    QVERIFY(entry.preview().isNull());

    // Read ahead in the background, the picture is there though its file went before it was asked for.
    QVERIFY(picture.save(entry.previewPath));
    readPreviewsInBackground({entry.previewPath});
    SAuxPresetDataWithPreview other = entry;
    other.previewPath = folder.filePath(QStringLiteral("other.png"));
    // The entry without a file is put in row 0 on purpose. Asking for it first waits for the
    // background reading, so the other file can then be removed without racing the reader. Without
    // that step the removal might come first and row 1 would be empty.
    QStandardItemModel* readAhead = createPreviewModel({other, entry}, &parent);
    // Any first request waits for the reading to end.
    QVERIFY(readAhead->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    QVERIFY(QFile::remove(entry.previewPath));
    QCOMPARE(readAhead->index(1, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(), shown.toImage());
}

void TestTintoraModels::pictorialModelsAndLookups()
{
    QCOMPARE(frameName(QStringLiteral("14BW")), QStringLiteral("Glass B&W"));
    QCOMPARE(textureName(QStringLiteral("tachesBW")), QStringLiteral("tachesBW"));
    // An empty identifier gives an empty name, and so does an unknown one, although the first
    // entry of each list does carry an empty identifier.
    QCOMPARE(textureName(QString()), QString());
    QCOMPARE(frameName(QString()), QString());
    QCOMPARE(lightLeakName(QStringLiteral("noSuchLeak")), QString());
    QCOMPARE(lightLeakName(QStringLiteral("lightleak01")), QStringLiteral("Color leak 9"));
    QCOMPARE(textureName(QStringLiteral("TachesBW")), QString()); // case-sensitive

    QObject parent;
    QStandardItemModel* model = textureModel(&parent);
    QCOMPARE(model->rowCount(), 28);
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->index(6, 0).data().toString(), QStringLiteral("Stains 1 B&W"));
    QCOMPARE(model->index(6, 0).data(kIdRole).toString(), QStringLiteral("tachesBW"));
    QVERIFY(!(model->flags(model->index(6, 0)) & Qt::ItemIsEditable));
    QCOMPARE(model->index(0, 0).data(kIdRole).toString(), QString());
    // The static list keeps the untranslated names.
    QCOMPARE(textures().at(6).name, QStringLiteral("tachesBW"));

    QStandardItemModel* leaks = lightLeakModel(&parent);
    QCOMPARE(leaks->index(0, 0).data().toString(), QStringLiteral("No leak"));
    QCOMPARE(leaks->index(9, 0).data().toString(), QStringLiteral("Color Leak 9 - Green dots"));
    QCOMPARE(leaks->index(23, 0).data().toString(), QStringLiteral("Color Leak 23 - Magenta Fringe"));
    QCOMPARE(leaks->index(32, 0).data().toString(), QStringLiteral("White Leak 9"));

    // Two models of one catalogue are independent; deleting one keeps the list.
    QStandardItemModel* frames1 = frameModel(&parent);
    QStandardItemModel* frames2 = frameModel(&parent);
    QVERIFY(frames1 != frames2);
    // Each model owns its items, so renaming a row in one must not show in the other, nor in the
    // list they were both made from.
    frames1->item(1)->setText(QStringLiteral("changed"));
    QCOMPARE(frames2->index(1, 0).data().toString(), QStringLiteral("Analog Roll"));
    // Deleting a child early is fine for its parent: a QObject removes itself from its parent's
    // children, so the parent doesn't delete it again at the end of the test.
    delete frames1;
    QCOMPARE(frames().size(), 36);
}

void TestTintoraModels::catalogueWithoutResourcesKeepsEveryRow()
{
    // The test program's folder has no Resources folder beside it.
    QVERIFY(!QFile::exists(QOV_ztnv7::CStorageLocation::getExecutableDir() + QStringLiteral("/Resources")));
    QObject parent;
    for (QStandardItemModel* model : {textureModel(&parent), lightLeakModel(&parent), frameModel(&parent)}) {
        QVERIFY(model->rowCount() > 1);
        for (int row = 0; row < model->rowCount(); ++row) {
            QVERIFY(!model->index(row, 0).data().toString().isEmpty());
            QVERIFY(model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        }
    }
}

void TestTintoraModels::sortOrders()
{
    // English names: the digital list sorts by name, case aside.
    const NameIdList digital = digitalFilms();
    QCOMPARE(digital.first().first, QStringLiteral("Fujifilm ACROS"));
    // Gives the row of a name in the digital list. A name that isn't found gives the size of the
    // list, 36, which is one past the last row.
    const auto position = [&](const QString& name) {
        return std::find_if(digital.begin(), digital.end(), [&](const auto& e) { return e.first == name; })
               - digital.begin();
    };
    QVERIFY(position(QStringLiteral("N-Bleached")) < position(QStringLiteral("N-Blue")));
    // is_sorted only objects when an entry is less than the one before it, so equal neighbours are
    // accepted.
    QVERIFY(std::is_sorted(digital.begin(), digital.end(), lessByName));
    const NameIdList blackAndWhite = blackAndWhiteFilms();
    QVERIFY(std::is_sorted(blackAndWhite.begin(), blackAndWhite.end(), lessByName));
    for (const NameIdList& list :
         {cinematicFilms(), positiveGrainFilms(), positiveFilms(), negativeFilms(), blackAndWhiteGrainFilms()}) {
        QVERIFY(std::is_sorted(list.begin(), list.end(), lessByPair));
    }

    // Pair order puts every upper-case initial before any lower-case one; name order does not.
    const QPair<QString, QString> upper{QStringLiteral("Zeta"), QStringLiteral("z")};
    const QPair<QString, QString> lower{QStringLiteral("alpha"), QStringLiteral("a")};
    QVERIFY(lessByPair(upper, lower));
    QVERIFY(lessByName(lower, upper));
    // Equal names: pair order looks at the identifiers, name order at the case.
    QVERIFY(lessByPair({QStringLiteral("Same"), QStringLiteral("a")}, {QStringLiteral("Same"), QStringLiteral("b")}));
    // With case aside these two names are equal, so the tie is broken by case, upper before lower.
    // The reverse comparison on the next line must be false, or the function would be no valid
    // ordering for std::sort.
    QVERIFY(lessByName({QStringLiteral("ABC"), QString()}, {QStringLiteral("abc"), QString()}));
    QVERIFY(!lessByName({QStringLiteral("abc"), QString()}, {QStringLiteral("ABC"), QString()}));

    // The historical list keeps its order; lookups go by identifier, not source.
    const NameIdList historical = historicalPresets();
    QVERIFY(historical.first().second.startsWith(QStringLiteral("1827 - ")));
    QCOMPARE(historical.last().second, QStringLiteral("2019 - ND Paris"));
    QCOMPARE(historical.at(53).second.left(4), QStringLiteral("1940")); // the 1940 row after 1944
    QCOMPARE(historical.at(52).second, QStringLiteral("1944 - DDay"));
    // The identifier says Fuji while the shown name says Fujifilm, so searching by the English
    // text would not find the row through its identifier.
    const auto fuji = std::find_if(historical.begin(), historical.end(),
                                   [](const auto& e) { return e.second == QStringLiteral("1995 - Fuji Astia HS"); });
    QVERIFY(fuji != historical.end());
    QCOMPARE(fuji->first, QStringLiteral("1995 - Fujifilm Astia HS"));
    QVERIFY(historical.at(16).second.startsWith(QStringLiteral("1907 - ")));
    // Character 0xe9 is the accented e. Finding it as one character shows that the identifier was
    // decoded correctly and not split into its two UTF-8 bytes.
    QVERIFY(historical.at(16).second.contains(QChar(0xe9)));
    QCOMPARE(historical.at(16).first, historical.at(16).second); // English shows the accented title
    const NameIdList positive = positiveFilms();
    const auto instax = std::find_if(positive.begin(), positive.end(),
                                     [](const auto& e) { return e.second == QStringLiteral("FujiInstax210"); });
    QVERIFY(instax != positive.end());
    QCOMPARE(instax->first, QStringLiteral("Fujifilm Instax"));
}

void TestTintoraModels::filmModels()
{
    QObject parent;
    TrademarkedFilmModel* colour = colorFilmModel(&parent);
    QCOMPARE(colour->rowCount(), 5);
    // Row 0 is the plain choice of no film. The sections follow in the order digital, cinematic,
    // positive and negative, with the sizes checked in listCounts.
    QCOMPARE(childCounts(*colour), (QList<int>{0, 36, 6, 32, 20}));
    QVERIFY(colour->item(0)->isSelectable());
    // The choice of no film holds no identifier value at all. In the batch chooser the top rows
    // are only checked for giving an empty string.
    QVERIFY(!colour->index(0, 0).data(kIdRole).isValid());
    QCOMPARE(colour->index(0, 0).data().toString(), QStringLiteral("No film rendering"));
    QCOMPARE(colour->index(1, 0).data().toString(), QStringLiteral("Digital Films"));
    for (int row = 1; row < 5; ++row)
        QVERIFY(!colour->item(row)->isSelectable());
    const QModelIndex child = colour->index(0, 0, colour->index(1, 0));
    QVERIFY(!(colour->flags(child) & Qt::ItemIsEditable));
    // Catalogue rows carry a fixed dark background, while user presets in the batch chooser have
    // none, as batchModelWithUserPresets checks.
    QCOMPARE(child.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(31, 31, 31, 255));

    TrademarkedFilmModel* blackAndWhite = blackAndWhiteFilmModel(&parent);
    QCOMPARE(childCounts(*blackAndWhite), (QList<int>{0, 51}));
    QCOMPARE(blackAndWhite->index(1, 0).data().toString(), QStringLiteral("Black and white film"));
}

void TestTintoraModels::trademarkSignShowsOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Fujifilm PROVIA/STANDARD"
                           << "Fujifilm\u2122 PROVIA/STANDARD";
    QTest::newRow("marked already") << "Fujifilm\u2122 Velvia"
                                    << "Fujifilm\u2122 Velvia";
    // Each occurrence is judged by itself: the first gets a sign, while the second already has one
    // and stays as it is.
    QTest::newRow("twice in a text") << "Fujifilm vs Fujifilm\u2122"
                                     << "Fujifilm\u2122 vs Fujifilm\u2122";
    QTest::newRow("other maker") << "Kodak Portra 400"
                                 << "Kodak Portra 400";
    QTest::newRow("case matters") << "FUJIFILM X"
                                  << "FUJIFILM X";
}

void TestTintoraModels::trademarkSignShowsOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    TrademarkedFilmModel model;
    model.appendRow(new QStandardItem(text));
    // The sign is added only to the display text. The edit role returns the stored text, so code
    // that needs the plain name must read that role.
    QCOMPARE(model.index(0, 0).data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), text);

    // And on a real row of the colour model.
    QObject parent;
    TrademarkedFilmModel* colour = colorFilmModel(&parent);
    const QModelIndex digital = colour->index(1, 0);
    // The search below would pass without checking anything if the film were missing from the
    // section, so the flag makes that a failure.
    bool found = false;
    for (int row = 0; row < colour->rowCount(digital); ++row) {
        const QModelIndex index = colour->index(row, 0, digital);
        if (index.data(kIdRole).toString() != QStringLiteral("FujiProvia"))
            continue;
        found = true;
        QCOMPARE(index.data().toString(), QStringLiteral("Fujifilm\u2122 PROVIA/STANDARD"));
        QCOMPARE(index.data(Qt::EditRole).toString(), QStringLiteral("Fujifilm PROVIA/STANDARD"));
        QCOMPARE(index.data().toString().count(kTrademark), 1);
    }
    QVERIFY(found);
}

void TestTintoraModels::columnModelAndOwnership()
{
    // Made on the heap so that it can be deleted in the middle of the test, to see what goes with
    // it.
    auto* parent = new QObject;
    TrademarkedFilmModel* colour = colorFilmModel(parent);
    // For a section header the identifier role holds a pointer to a second model that lays the
    // section out in columns. Read as text, the same role gives an empty string.
    auto* columns = colour->index(2, 0).data(kIdRole).value<QObject*>();
    auto* cinematic = qobject_cast<QStandardItemModel*>(columns);
    QVERIFY(cinematic);
    QCOMPARE(cinematic->rowCount(), 2);
    // Six columns for the six cinematic films. Row 0 holds the identifiers and row 1 the captions,
    // which can't be selected and carry no identifier, so a click on a caption chooses nothing.
    QCOMPARE(cinematic->columnCount(), 6);
    const NameIdList entries = cinematicFilms();
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(cinematic->index(0, column).data(kIdRole).toString(), entries.at(column).second);
        QCOMPARE(cinematic->index(1, column).data().toString(), entries.at(column).first);
        QVERIFY(!cinematic->item(1, column)->isSelectable());
        QVERIFY(!cinematic->index(1, column).data(kIdRole).isValid());
    }
    // A QPointer becomes null when its object is destroyed. Both being null after the delete shows
    // that the column model goes with the parent too, so a caller must not keep or delete it
    // separately.
    QPointer<QObject> model = colour;
    QPointer<QObject> column = columns;
    delete parent;
    QVERIFY(model.isNull());
    QVERIFY(column.isNull());
}

void TestTintoraModels::grainAndFlatModels()
{
    QObject parent;
    TrademarkedFilmModel* grain = grainTypeModel(&parent);
    // Two plain rows come first, no grain and the grain of the current rendering, then the
    // positive, negative and black and white films. Only the sections are barred from selection.
    QCOMPARE(childCounts(*grain), (QList<int>{0, 0, 24, 20, 40}));
    QVERIFY(!grain->index(0, 0).data(kIdRole).isValid());
    QCOMPARE(grain->index(1, 0).data(kIdRole).toString(), QStringLiteral("CurrentColorRendering"));
    QCOMPARE(grain->index(0, 0).data().toString(), QStringLiteral("No grain"));
    for (int row = 2; row < 5; ++row)
        QVERIFY(!grain->item(row)->isSelectable());
    QCOMPARE(grainTypes().size(), 5);

    QVERIFY(isGrainFilm(QStringLiteral("FujiVelvia50")));
    QVERIFY(isGrainFilm(QStringLiteral("KodakPortra400")));
    QVERIFY(isGrainFilm(QStringLiteral("KodakTriX400")));
    // A known film rendering need not have grain data. The lookup also respects case and takes an
    // empty identifier as no grain film.
    QVERIFY(!isGrainFilm(QStringLiteral("FujiProvia")));
    QVERIFY(!isGrainFilm(QStringLiteral("kodaktrix400")));
    QVERIFY(!isGrainFilm(QString()));

    QStandardItemModel* formats = grainFilmFormatModel(&parent);
    QCOMPARE(idsOf(rowsOf(*formats)), (QStringList{"24x36", "Medium", "Large", "Custom"}));
    QCOMPARE(formats->index(1, 0).data().toString(), QStringLiteral("Medium format"));

    QStandardItemModel* filters = colorFilterModel(&parent);
    // 18 filters and the choice of none at row 0, so the last filter is at row 18.
    QCOMPARE(filters->rowCount(), 19);
    QCOMPARE(filters->index(0, 0).data(kIdRole).toString(), QString());
    QCOMPARE(filters->index(0, 0).data().toString(), QStringLiteral("No filter"));
    // The identifier and the shown name differ, so neither can be derived from the other.
    QCOMPARE(filters->index(6, 0).data(kIdRole).toString(), QStringLiteral("DarkOrange"));
    QCOMPARE(filters->index(6, 0).data().toString(), QStringLiteral("Deep orange"));
    QCOMPARE(filters->index(18, 0).data(kIdRole).toString(), QStringLiteral("PurplishBlue"));
}

void TestTintoraModels::whiteBalanceModel()
{
    QObject parent;
    QCOMPARE(whiteBalancePresetModel(&parent, {})->rowCount(), 0);
    std::vector<Qov::Metadata::WhiteBalanceEntry> presets(2);
    presets[0].name = "AsShot";
    // The two bytes c3 a9 are the UTF-8 form of the accented e. Reading the name as Latin-1 would
    // give two characters instead of one. There is no translation for this name, so the row shows
    // the name itself.
    presets[1].name = "Nameless\xc3\xa9";
    QStandardItemModel* model = whiteBalancePresetModel(&parent, presets);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data(kIdRole).toString(), QStringLiteral("AsShot"));
    QCOMPARE(model->index(1, 0).data(kIdRole).toString(), QStringLiteral("Nameless\u00e9"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Nameless\u00e9"));
}

void TestTintoraModels::batchModelWithoutUserPresets()
{
    QObject parent;
    QStandardItemModel* model = batchPresets(&parent);
    // After the plain first row come positive, negative, black and white, creative, digital,
    // cinematic and historical presets, 257 in all. The film sections stand in another order than
    // in the colour model.
    QCOMPARE(childCounts(*model), (QList<int>{0, 32, 20, 51, 39, 36, 6, 73}));
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->index(row, 0).data(kIdRole).toString(), QString());
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Black and white film"));
    QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("Designer presets"));
    // No trademark sign in the batch chooser.
    for (const auto& [text, id] : rowsOf(*model))
        QVERIFY2(!text.contains(kTrademark), qPrintable(text));
}

void TestTintoraModels::batchModelWithUserPresets()
{
    // Written out of order, and with two names that differ only in case, so that the order of the
    // rows can't come from the order of writing.
    writeUserPreset(QStringLiteral("{11111111-0000-0000-0000-000000000001}"), QStringLiteral("b"));
    writeUserPreset(QStringLiteral("{11111111-0000-0000-0000-000000000002}"), QStringLiteral("A"));
    writeUserPreset(QStringLiteral("{11111111-0000-0000-0000-000000000003}"), QStringLiteral("c"));
    writeUserPreset(QStringLiteral("{11111111-0000-0000-0000-000000000004}"), QStringLiteral("a"));

    QObject parent;
    QStandardItemModel* model = batchPresets(&parent);
    QCOMPARE(model->rowCount(), 9);
    // The user section is added after the eight fixed rows, so the rows of the other sections keep
    // their numbers whether or not user presets exist.
    const QModelIndex custom = model->index(8, 0);
    QCOMPARE(custom.data().toString(), QStringLiteral("Custom presets"));
    QVERIFY(!model->item(8)->isSelectable());
    QCOMPARE(custom.data(kIdRole).toString(), QString());
    auto* columns = qobject_cast<QStandardItemModel*>(custom.data(kIdRole).value<QObject*>());
    QVERIFY(columns);
    QCOMPARE(columns->columnCount(), 4);
    // Unlike the film sections, where the captions carry no identifier, the caption row here
    // repeats the identifier of the row above it.
    QCOMPARE(columns->index(1, 0).data(kIdRole), columns->index(0, 0).data(kIdRole));
    QVERIFY(!columns->item(1, 0)->isSelectable());

    QStringList names;
    for (int row = 0; row < model->rowCount(custom); ++row)
        names << model->index(row, 0, custom).data().toString();
    // Equal names but for case: the upper-case one first.
    QCOMPARE(names, (QStringList{"A", "a", "b", "c"}));
    // Only the identifier proves which preset came first: the one ending in 2 was written as "A",
    // the one ending in 4 as "a".
    QCOMPARE(model->index(0, 0, custom).data(kIdRole).toString(),
             QStringLiteral("{11111111-0000-0000-0000-000000000002}"));
    // User rows keep a plain item's look.
    QVERIFY(!model->index(0, 0, custom).data(Qt::BackgroundRole).isValid());

    // The files have to go before the next test, which expects the shown rows to be English
    // catalogue names and would fail on a preset called "b". The row count falling back to 8 shows
    // that the folder is read anew for each model.
    for (const QString& file : QDir(QOV_ztnv7::CStorageLocation::getPresetDir()).entryList(QDir::Files))
        QVERIFY(QFile::remove(QOV_ztnv7::CStorageLocation::getPresetDir() + QLatin1Char('/') + file));
    QCOMPARE(batchPresets(&parent)->rowCount(), 8);
}

void TestTintoraModels::englishRowsShowNoRawIdentifier()
{
    const QHash<QString, QString> english = englishNames();
    QVERIFY(english.size() > 300);
    // Gathers the translated texts alone, since the rows are looked up by what they show and not
    // by their source text.
    QSet<QString> englishTexts;
    for (const QString& text : english)
        englishTexts.insert(text);

    QObject parent;
    // Every white balance the engine can name for a RAW picture.
    std::vector<Qov::Metadata::WhiteBalanceEntry> whiteBalances(1);
    whiteBalances.front().name = "AsShot";
    for (const Qov::Colour::CWhiteBalanceEntry& light : Qov::Colour::whiteBalancePresetTable())
        whiteBalances.emplace_back().name = light.name;
    whiteBalances.emplace_back().name = "ManualTemp";
    const QList<QAbstractItemModel*> models{colorFilmModel(&parent),   blackAndWhiteFilmModel(&parent),
                                            grainTypeModel(&parent),   grainFilmFormatModel(&parent),
                                            colorFilterModel(&parent), textureModel(&parent),
                                            lightLeakModel(&parent),   frameModel(&parent),
                                            batchPresets(&parent),     whiteBalancePresetModel(&parent, whiteBalances)};
    int checked = 0;
    for (QAbstractItemModel* model : models) {
        for (const auto& [shown, id] : rowsOf(*model)) {
            // The film models add the trademark sign when displaying, and the translations are
            // compared without it.
            const QString text = QString(shown).remove(kTrademark);
            QVERIFY2(englishTexts.contains(text), qPrintable(text + QStringLiteral(" / ") + id));
            ++checked;
        }
    }
    // Makes sure the loop really saw the rows. By the counts above, the catalogue models give 94 +
    // 51 + 85 + 4 + 18 + 27 + 46 + 35 + 257 = 617, before the white balances are added.
    QVERIFY(checked > 500);
    // Shows that the lookup can tell the difference: a row still showing this raw identifier would
    // not be found among the English texts.
    QVERIFY(!englishTexts.contains(QStringLiteral("FujiProvia")));
}

void TestTintoraModels::categoryProxyHidesEmptyCategoriesAndCounts()
{
    QObject parent;
    QStandardItemModel* source = stripModel({"#My presets", "a", "b", "c", "#Empty", "#Films", "x", "Kodak", "#Last"},
                                            &parent);
    CategoryProxyModel proxy(&parent);
    proxy.setSourceModel(source);
    // Empty and Last have no entries and disappear, header included, which leaves seven of the
    // nine source rows. The shown count is the number of entries under the header.
    QCOMPARE(shownRows(proxy), (QStringList{"My presets (3)", "a", "b", "c", "Films (2)", "x", "Kodak"}));
    QCOMPARE(proxy.getCategorySize(proxy.index(0, 0)), 3);
    // The last visible category runs to the end of the list.
    QCOMPARE(proxy.getCategorySize(proxy.index(4, 0)), 2);

    // A header followed directly by another header is hidden.
    CategoryProxyModel onlyHeaders(&parent);
    onlyHeaders.setSourceModel(stripModel({"#One", "#Two", "z"}, &parent));
    QCOMPARE(shownRows(onlyHeaders), (QStringList{"Two (1)", "z"}));
}

void TestTintoraModels::categorySizeOfAnEntryRowIsAnError()
{
    QObject parent;
    CategoryProxyModel proxy(&parent);
    proxy.setSourceModel(stripModel({"#Films", "x", "y"}, &parent));
    // Drops earlier log lines so that the count below covers this one call.
    m_log.newLines();
    QCOMPARE(proxy.getCategorySize(proxy.index(1, 0)), 0);
    QCOMPARE(m_log.countNew(QStringLiteral("Given index is not a category header")), 1);
    QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("x"));
    // The proxy has three rows, so row 5 gives an invalid index and no data.
    QVERIFY(!proxy.index(5, 0).data().isValid());
}

void TestTintoraModels::cameraMatchingLabelsByText()
{
    QObject parent;
    QStandardItemModel* source = stripModel({"#Films", "Kodak", "Fuji", "#Mine", "Kodak"}, &parent);
    // Gives each row a tool tip equal to its text, so that the two proxies can be told apart: one
    // is set to label tool tips and the other is not.
    for (int row = 0; row < source->rowCount(); ++row)
        source->item(row)->setToolTip(source->item(row)->text());
    // The list of roles decides where the label appears. A role that isn't listed passes through
    // unchanged, as the panel's tool tip shows below.
    CameraMatchingProxyModel strip({Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole}, &parent);
    strip.setSourceModel(source);
    CameraMatchingProxyModel panel({Qt::DisplayRole}, &parent);
    panel.setSourceModel(source);

    QCOMPARE(shownRows(strip), (QStringList{"Films", "Kodak", "Fuji", "Mine", "Kodak"}));
    // A name that matches no row leaves the strip unchanged.
    strip.setCameraMatchingPreset(QStringLiteral("Nikon"));
    QCOMPARE(shownRows(strip), (QStringList{"Films", "Kodak", "Fuji", "Mine", "Kodak"}));

    strip.setCameraMatchingPreset(QStringLiteral("Kodak"));
    panel.setCameraMatchingPreset(QStringLiteral("Kodak"));
    // Every row of that text is labelled, a user preset of the same name included.
    const QString labelled = QStringLiteral("Kodak (Camera matching)");
    QCOMPARE(shownRows(strip), (QStringList{"Films", labelled, "Fuji", "Mine", labelled}));
    QCOMPARE(strip.index(1, 0).data(Qt::ToolTipRole).toString(), labelled);
    QCOMPARE(strip.index(1, 0).data(Qt::EditRole).toString(), labelled);
    QCOMPARE(panel.index(1, 0).data().toString(), labelled);
    QCOMPARE(panel.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Kodak"));

    // An empty name takes the label away again.
    strip.setCameraMatchingPreset(QString());
    QCOMPARE(strip.index(1, 0).data().toString(), QStringLiteral("Kodak"));
}

void TestTintoraModels::nextHeaderRoleIsMappedThroughTheChain()
{
    QObject parent;
    QStandardItemModel* source = stripModel({"a", "#Films", "x", "#Last", "y"}, &parent);
    CameraMatchingProxyModel camera({Qt::DisplayRole}, &parent);
    camera.setSourceModel(source);
    CategoryProxyModel category(&parent);
    // Stacks the category proxy on the camera proxy, so that it sees header links only as the
    // camera proxy passes them on.
    category.setSourceModel(&camera);

    // The source stores an index of its own model. The camera proxy has to translate it into one
    // of its own, since an index is only meaningful to the model that made it and the category
    // proxy above works with the camera proxy's rows.
    const QModelIndex next = camera.index(1, 0).data(CategoryRoles::kNextHeader).toModelIndex();
    QCOMPARE(next.model(), static_cast<const QAbstractItemModel*>(&camera));
    QCOMPARE(next.row(), 3);
    // The last header holds a valid value with an invalid index; entry rows hold none.
    const QVariant last = camera.index(3, 0).data(CategoryRoles::kNextHeader);
    QVERIFY(last.isValid());
    QVERIFY(!last.toModelIndex().isValid());
    QVERIFY(!camera.index(2, 0).data(CategoryRoles::kNextHeader).isValid());
    QVERIFY(!category.index(2, 0).data(CategoryRoles::kNextHeader).isValid());
    // The entry before the first header is kept without a category. Films has 3 - 1 - 1 = 1 entry,
    // and Last, which runs to the end at 5, has 5 - 3 - 1 = 1.
    QCOMPARE(shownRows(category), (QStringList{"a", "Films (1)", "x", "Last (1)", "y"}));
}

// The test class is defined in this source file with Q_OBJECT, so its generated moc code is
// included at the end, once the class is known.
QOV_TEST_MAIN(TestTintoraModels)
#include "tst_tintoraModels.moc"
