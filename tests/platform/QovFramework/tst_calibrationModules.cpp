// Calibration module list and modules over the lens database.

#include "imageTestUtil.h"

#include <Qov/ImageFramework.h>

#include <QTemporaryDir>
#include <QTest>

using namespace Qov;
using ImageTest::CRelease;

namespace {

// Returns null when the photo's metadata cannot be loaded. The status is dropped, so a null result
// does not tell why.
std::shared_ptr<Exif> exifOf(const char* photoName)
{
    ImageStatus status;
    const auto metadata = Metadata::LoadMetadata(ImageTest::photo(photoName), status);
    return metadata ? metadata->GetExifRepresentation() : nullptr;
}

// Builds EXIF for a camera that has no test photo, by way of an XMP packet. The description is
// pasted unescaped into the open rdf:Description tag, so it must consist of XML attributes, such
// as tiff:Make='Qovcam', and use the prefixes declared here.
Exif exifFromXmp(const char* description)
{
    const std::string xmp = std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                                        "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
                                        "xmlns:exifEX='http://cipa.jp/exif/1.0/' ")
                            + description + "/></rdf:RDF></x:xmpmeta>";
    Exif exif;
    XmpHelpers::CreateFakeExifFromBuffer(xmp.data(), xmp.size(), nullptr, 0, 100, 100, exif);
    return exif;
}

} // namespace

// Tests that need a list or module file write it into their own QTemporaryDir, which is removed at
// the end of the test, so they do not depend on each other's files or order.
class CCalibrationModulesTest : public QObject
{
    Q_OBJECT

private slots:
    void parseId_data();
    void parseId();
    void listMatchesExif();
    void listRefusesBadFiles_data();
    void listRefusesBadFiles();
    void moduleLoadsValidatesAndCorrects();
    void moduleRefusesBadFiles();
};

// Rows that must be refused expect 7, "keep" and 7, the values parseId puts into the outputs
// before the call.
void CCalibrationModulesTest::parseId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("revision");
    QTest::newRow("built-in module") << "C33759b_023" << true << 33759u << "b" << 23u;
    // This number is above 2147483647, the largest signed 32-bit value, so it has to be parsed as
    // unsigned.
    QTest::newRow("from the lens database") << "L2748139201lf_001" << true << 2748139201u << "lf" << 1u;
    // 99 letters and the closing null fill the 100-byte buffer exactly. The next row needs 101
    // bytes and must be refused rather than cut short.
    QTest::newRow("99 letters") << ("C1" + QString(99, 'x') + "_2") << true << 1u << QString(99, 'x') << 2u;
    QTest::newRow("100 letters") << ("C1" + QString(100, 'x') + "_2") << false << 7u << "keep" << 7u;
    QTest::newRow("lower-case prefix") << "c33759b_023" << false << 7u << "keep" << 7u;
    QTest::newRow("no letters") << "C33759_023" << false << 7u << "keep" << 7u;
    // Text after the revision makes the id invalid, so a file name has to lose its extension
    // before it is parsed.
    QTest::newRow("file name") << "C33759b_023.caf" << false << 7u << "keep" << 7u;
    QTest::newRow("empty") << "" << false << 7u << "keep" << 7u;
}

void CCalibrationModulesTest::parseId()
{
    // An id splits into number, letters (into a 100-byte buffer) and revision; other forms leave the
    // outputs as they were.
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(uint, number);
    QFETCH(QString, text);
    QFETCH(uint, revision);
    unsigned parsedNumber = 7;
    unsigned parsedRevision = 7;
    char buffer[100] = "keep";
    QCOMPARE(CAFList::ParseCAFId(id.toStdString(), parsedNumber, buffer, parsedRevision), ok);
    QCOMPARE(parsedNumber, number);
    QCOMPARE(QString::fromLatin1(buffer), text);
    QCOMPARE(parsedRevision, revision);
}

void CCalibrationModulesTest::listMatchesExif()
{
    // A list holding the DNG's camera and lens (as the lens database names them), a camera the
    // database does not know and an unrelated body: each EXIF finds its own entries.
    const auto dngExif = exifOf("canon_eos_6d_linear.dng");
    QVERIFY(dngExif);
    CAFList::Entry dngEntry;
    // The entry's names come from the lens database and can differ from the EXIF spelling, so the
    // checks below compare with the entry and not with the EXIF.
    QVERIFY(CAFList::EntryForCamera(dngExif->GetValue(Exif::kMetaDataMakeKey).AsString(),
                                    dngExif->GetValue(Exif::kMetaDataModelKey).AsString(),
                                    dngExif->GetValue(Exif::kMetaDataLensKey).AsString(), dngEntry));
    CAFList::Entry newerRevision = dngEntry;
    unsigned number = 0;
    unsigned revision = 0;
    std::string text;
    // Splits the id to build a second one with the same number and letters but revision 002. The
    // two entries then describe the same camera and lens, and one EXIF has to find both.
    QVERIFY(CAFList::ParseCAFId(dngEntry.cid, number, text, revision));
    newerRevision.cid = "L" + std::to_string(number) + text + "_002";
    // The fields are the id, camera maker, camera model, lens maker and lens, in the order
    // WriteModuleFile takes them too.
    const CAFList::Entry unknownBody{"C12qov_001", "Qovcam", "QX-1", "Qov", "Qov 35mm f/2"};
    const CAFList::Entry otherBody{"C99x_003", "Nikon", "D90", "Nikon", "Nikkor 50mm"};

    QTemporaryDir folder;
    const std::string path = folder.filePath("CAFList.db").toStdString();
    // The two matching entries are written with others before and between them, so a lookup that
    // returned neighbours or stopped at the first match would fail.
    QVERIFY(CAFList::WriteDB(path, "1.2.3.4", {otherBody, dngEntry, unknownBody, newerRevision}));
    const CAFList list(path);
    QVERIFY(list.IsLoaded());
    QCOMPARE(list.GetVersion(), std::string("1.2.3.4"));
    QCOMPARE(list.Count(), 4);

    std::vector<std::string> ids;
    QVERIFY(list.GetMatchingModules(dngExif, ids));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    QCOMPARE(ids, (std::vector<std::string>{dngEntry.cid, newerRevision.cid}));

    // The model is in lower case with a trailing space and still has to match "QX-1". This body is
    // missing from the lens database, so the match rests on the names in the list.
    QVERIFY(list.GetMatchingModules(
        exifFromXmp("tiff:Make='Qovcam' tiff:Model='qx-1 ' exifEX:LensModel='Qov 35mm f/2'"), ids));
    QCOMPARE(ids, std::vector<std::string>{"C12qov_001"});
    // The vector still holds the id from the call before; a lookup without a match has to empty it
    // as well as return false.
    QVERIFY(!list.GetMatchingModules(exifFromXmp("tiff:Make='Qovcam' tiff:Model='QX-2'"), ids));
    QVERIFY(ids.empty());
    QVERIFY(!list.GetMatchingModules(*exifOf("olympus_c7070wz_rgb8.tif"), ids));
    // A null EXIF pointer counts as no match.
    QVERIFY(!list.GetMatchingModules(std::shared_ptr<const Exif>(), ids));

    const Dictionary info = list.GetModuleInfo(dngEntry.cid);
    QCOMPARE(info.GetValueForKey("cid").AsString(), dngEntry.cid);
    QCOMPARE(info.GetValueForKey("maker").AsString(), dngEntry.maker);
    QCOMPARE(info.GetValueForKey("model").AsString(), dngEntry.model);
    QCOMPARE(info.GetValueForKey("lens").AsString(), dngEntry.lens);
    // An id that is not in the list gives an empty dictionary, not an error.
    QCOMPARE(list.GetModuleInfo("C1x_001").Count(), 0);
    QCOMPARE(CAFList("").Count(), 0);
}

void CCalibrationModulesTest::listRefusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not the dialect") << QByteArray("<list version='1'/>");
    // This has the right form, but the table is assigned to a name other than CAFList.
    QTest::newRow("other variable") << QByteArray("Modules = { version = \"1.0.0.0\" }");
    QTest::newRow("version not numbers") << QByteArray("CAFList = { version = \"1.x.0.0\", modules = {} }");
    // A function call stands where the table should be, and the load has to fail.
    QTest::newRow("code instead of data") << QByteArray("CAFList = os.execute(\"rm -rf /\")");
}

void CCalibrationModulesTest::listRefusesBadFiles()
{
    // A list file that is missing or not a list leaves an empty list without a version.
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    const QString path = folder.filePath("CAFList.db");
    // Empty contents stand for the missing file: nothing is written, and LoadDB gets a path that
    // does not exist.
    if (!contents.isEmpty())
        QVERIFY(QovTest::writeFile(path, contents));
    CAFList list;
    QVERIFY(!list.LoadDB(path.toStdString()));
    QVERIFY(!list.IsLoaded());
    QCOMPARE(list.GetVersion(), std::string());
    QCOMPARE(list.Count(), 0);
}

void CCalibrationModulesTest::moduleLoadsValidatesAndCorrects()
{
    // A module of the DNG's camera and lens loads, applies to the DNG but not to another camera's
    // file, and gives corrections for the shot's focal length.
    const auto dngExif = exifOf("canon_eos_6d_linear.dng");
    QVERIFY(dngExif);
    CAFList::Entry entry;
    QVERIFY(CAFList::EntryForCamera(dngExif->GetValue(Exif::kMetaDataMakeKey).AsString(),
                                    dngExif->GetValue(Exif::kMetaDataModelKey).AsString(),
                                    dngExif->GetValue(Exif::kMetaDataLensKey).AsString(), entry));
    QTemporaryDir folder;
    const std::string path = folder.filePath(QString::fromStdString(entry.cid + ".caf")).toStdString();
    QVERIFY(CalibrationModule::WriteModuleFile(path, entry.cid, entry.maker, entry.model, entry.lensMaker, entry.lens));

    auto* module = new CalibrationModule(path);
    // Gives back the reference that new created. It works through the destructor because a failing
    // QVERIFY returns from the test at once and would skip a Release at the end.
    CRelease release{module};
    QCOMPARE(module->GetPath(), path);
    // Constructing a module only records the path. Until Load succeeds, the module is not loaded
    // and accepts no image, not even one from its own camera.
    QVERIFY(!module->IsLoaded());
    QVERIFY(!module->ValidateImage(dngExif, nullptr));
    QVERIFY(module->Load());
    QCOMPARE(module->GetId(), entry.cid);
    QCOMPARE(module->GetLens(), entry.lens);

    ImageStatus status;
    Image* image = LoadInfoImage(ImageTest::photo("canon_eos_6d_linear.dng"), Dictionary(), status);
    CRelease releaseImage{image};
    QVERIFY(module->ValidateImage(image->GetExif(), image));
    QVERIFY(!module->ValidateImage(exifOf("canon_powershot_a85_orient8.jpg"), nullptr));
    // The camera body is the right one but the lens is not, so a match on the body alone is not
    // enough.
    QVERIFY(!module->ValidateImage(
        exifFromXmp("tiff:Make='Canon' tiff:Model='Canon EOS 6D' exifEX:LensModel='Qov 35mm'"), nullptr));

    const auto correction = module->GetCorrection(*dngExif);
    QVERIFY(correction);
    QVERIFY(correction->focalMm > 0.f);
    QVERIFY(correction->distortionModel != CalibrationModule::DistortionModel::None);
    // The EOS 6D has a full-frame sensor, so its crop factor must lie between 0.95 and 1.05.
    QVERIFY(std::abs(correction->cropFactor - 1.f) < 0.05f);
}

void CCalibrationModulesTest::moduleRefusesBadFiles()
{
    // Missing files, malformed ids and cameras the lens database does not know do not load.
    QTemporaryDir folder;
    // No file is written under this path, so Load has nothing to open.
    const std::string missing = folder.filePath("C1x_001.caf").toStdString();
    auto* absent = new CalibrationModule(missing);
    CRelease releaseAbsent{absent};
    QVERIFY(!absent->Load());

    const std::string badId = folder.filePath("bad.caf").toStdString();
    // Writing succeeds even with a malformed id, so the refusal has to come from Load.
    QVERIFY(CalibrationModule::WriteModuleFile(badId, "not-an-id", "Canon", "Canon EOS 6D", "Canon", "x"));
    auto* malformed = new CalibrationModule(badId);
    CRelease releaseMalformed{malformed};
    QVERIFY(!malformed->Load());

    const std::string unknown = folder.filePath("C12qov_001.caf").toStdString();
    // Here the id is well formed and the file complete; what fails is the lookup of the camera in
    // the lens database.
    QVERIFY(CalibrationModule::WriteModuleFile(unknown, "C12qov_001", "Qovcam", "QX-1", "Qov", "Qov 35mm f/2"));
    auto* unknownCamera = new CalibrationModule(unknown);
    CRelease releaseUnknown{unknownCamera};
    QVERIFY(!unknownCamera->Load());
    // A module that did not load gives an empty correction, so callers must test the result before
    // they use it.
    QVERIFY(!unknownCamera->GetCorrection(Exif()));
}

QOV_TEST_GUILESS_MAIN(CCalibrationModulesTest)
#include "tst_calibrationModules.moc"
