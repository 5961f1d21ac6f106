// Preset files the program reads are bounded, in the real window: in the
// user's presets folder a sparse 3 GiB preset, a link to /dev/zero and a
// named pipe are each skipped and named in the log while the program starts,
// shows its window and opens a photo, with the good preset listed in the
// strip beside them; importing a 1 GiB preset is refused by name without reading it; a
// pack import names the presets of the pack it did not take, and why.

#include "testApplication.h"
#include <handMadeZip.h>
#include <logCapture.h>
#include <modalAnswerer.h>
#include <processUsage.h>
#include <programWindow.h>

#include "presetTestFiles.h"

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/filmRoles.h>
#include <FilmStrip/FilmWidget.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/importPresetResultDialog.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetPack.h>
#include <vqPresets/presetPackManager.h>

#include <QFile>
#include <QLabel>
#include <QListView>

#include <sys/stat.h>

using namespace PresetTestFiles;

namespace {

constexpr qint64 kGiB = qint64(1) << 30;
// What refusing the files may cost at most, far below any of them.
constexpr quint64 kMemoryGrowthBound = quint64(64) << 20;
const QString kGoodId = QStringLiteral("{0b1f5c52-8d43-4f43-9a34-1a2b3c4d5e6f}");
const QString kGoodName = QStringLiteral("Kept beside the others");

// A preset as the program saves it: the strip shows it among the user's own.
QByteArray userPreset(const QString& id, const QString& name)
{
    return presetXml(id, name, 6,
                     QStringLiteral("<Tags><Tag name=\"Custom\"/><Tag name=\"Color\"/></Tags>\n")
                         + param(QStringLiteral("PresetType"), QStringLiteral("ColorPreset"))
                         + param(QStringLiteral("Exposure"), QStringLiteral("0.5")),
                     QStringLiteral("type=\"Custom\""));
}

bool makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Whether the strip holds the preset, in any of its sections.
bool stripHolds(const CMainWindow& window, const QString& id)
{
    const FilmModel* films = window.filmWidget()->filmModel();
    for (int row = 0; row < films->rowCount(); ++row)
        if (films->index(row, 0).data(FilmRoles::kId).toString() == id)
            return true;
    return false;
}

QovTest::CHandEntry packPreset(const QByteArray& name, const QString& id)
{
    QovTest::CHandEntry entry = QovTest::deflatedEntry(
        name, presetXml(id, QStringLiteral("Pack ") + id, 6, param(QStringLiteral("Exposure"), QStringLiteral("0.5"))));
    entry.password = PresetPack::password().toUtf8();
    return entry;
}

} // namespace

class CBoundedDataFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_session.stop(); }
    void startSkipsWhatIsNoPresetFile();
    void hugeImportIsRefusedByName();
    void packImportNamesTheRefusedPresets();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_boundedDataFiles")};
    QovTest::CProgramSession m_session;
    QString m_presets;
};

void CBoundedDataFilesTest::initTestCase()
{
    m_log.start();
    QovTest::CProgramSession::startHome();
    m_presets = QOV_ztnv7::CStorageLocation::getPresetDir();
    QVERIFY(QovTest::writeFile(m_presets + QStringLiteral("good.preset"), userPreset(kGoodId, kGoodName)));
    QVERIFY(makeSparse(m_presets + QStringLiteral("huge.preset"), 3 * kGiB));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_presets + QStringLiteral("zero.preset")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_presets + QStringLiteral("pipe.preset")).constData(), 0600), 0);
}

void CBoundedDataFilesTest::startSkipsWhatIsNoPresetFile()
{
    m_session.start();
    QVERIFY(m_session.window && m_session.window->isVisible());
    // The strip reads the user's presets with the first photo.
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)));
    QTRY_VERIFY_WITH_TIMEOUT(stripHolds(*m_session.window, kGoodId), 60000);
    const QString log = m_log.text();
    for (const auto& [name, reason] :
         {std::pair{"huge.preset", "it is larger than 4 MiB"}, std::pair{"zero.preset", "it is not a regular file"},
          std::pair{"pipe.preset", "it is not a regular file"}}) {
        const QString line = QStringLiteral("The preset file %1%2 is skipped: %3")
                                 .arg(m_presets, QLatin1String(name), QLatin1String(reason));
        QVERIFY2(log.contains(line), qPrintable(line));
    }
    // Nothing of the 3 GiB was ever held.
    QVERIFY2(QovTest::peakResidentBytes() < quint64(2) * quint64(kGiB),
             qPrintable(QString::number(QovTest::peakResidentBytes())));
}

void CBoundedDataFilesTest::hugeImportIsRefusedByName()
{
    const QString source = QovTest::scratchFolder(QStringLiteral("import")) + QStringLiteral("/big.preset");
    QVERIFY(makeSparse(source, kGiB));
    const quint64 before = QovTest::peakResidentBytes();
    QovTest::CModalAnswerer answerer;
    answerer.accept(QStringLiteral("Import error"));

    QVERIFY(!Singleton<CPresetController>::instance().doImportPresets({source}));

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    const quint64 growth = QovTest::peakResidentBytes() - before;
    QVERIFY2(growth < kMemoryGrowthBound, qPrintable(QString::number(growth)));
    QVERIFY(
        m_log.text().contains(QStringLiteral("The preset file %1 is skipped: it is larger than 4 MiB").arg(source)));
    QVERIFY(!QFileInfo::exists(m_presets + QStringLiteral("big.preset")));
}

void CBoundedDataFilesTest::packImportNamesTheRefusedPresets()
{
    // Six presets, one at the top level where a pack holds them: five are
    // not taken, each named with its reason.
    QovTest::CHandEntry info = QovTest::deflatedEntry("Info.xml", infoXml(QStringLiteral("bounded")));
    info.password = PresetPack::password().toUtf8();
    const QList<QovTest::CHandEntry> entries{info,
                                             packPreset("kept.preset", QStringLiteral("kept")),
                                             packPreset("../climbs.preset", QStringLiteral("climbs")),
                                             packPreset("/absolute.preset", QStringLiteral("absolute")),
                                             packPreset("sub/inner.preset", QStringLiteral("inner")),
                                             packPreset("sub/deeper/two.preset", QStringLiteral("two")),
                                             packPreset("a/../../back.preset", QStringLiteral("back"))};
    const QString source = QovTest::scratchFolder(QStringLiteral("packs")) + QStringLiteral("/Bounded.presetpack");
    QVERIFY(QovTest::writeFile(source, QovTest::handMadeZip(entries)));
    QString label;
    QStringList listed;
    QovTest::CModalAnswerer answerer;
    answerer.handleAs<CImportPresetResultDialog>([&](CImportPresetResultDialog* dialog) {
        label = dialog->labelPresets()->text();
        for (int row = 0; row < dialog->listView()->model()->rowCount(); ++row)
            listed << dialog->listView()->model()->index(row, 0).data().toString();
        dialog->reject();
    });

    Singleton<CPresetController>::instance().doImportPresets({source});

    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(label, QStringLiteral("5 out of 6 files could not be imported."));
    listed.sort();
    QCOMPARE(listed,
             (QStringList{QStringLiteral("Bounded.presetpack/../climbs.preset (its name leads out of the pack)"),
                          QStringLiteral("Bounded.presetpack//absolute.preset (its name leads out of the pack)"),
                          QStringLiteral("Bounded.presetpack/a/../../back.preset (its name leads out of the "
                                         "pack)"),
                          QStringLiteral("Bounded.presetpack/sub/deeper/two.preset (it lies in a folder of "
                                         "the pack)"),
                          QStringLiteral("Bounded.presetpack/sub/inner.preset (it lies in a folder of the "
                                         "pack)")}));
    QVERIFY(Singleton<CPresetController>::instance().packManager().containsPreset(QStringLiteral("kept")));
}

QOV_TEST_MAIN_IMPL(CBoundedDataFilesTest, WindowTest::CTestApplication)
#include "tst_boundedDataFiles.moc"
