// Every look renders as its tile: a preset clicked in the strip of the real
// window gives the engine the preset's own dictionary (what the tile, a
// batch and a host save render), key by key; every control of the panel
// shows the engine's value within its step; and a switch to black and white
// and back changes neither the engine's dictionary nor the picture. So for
// every preset of the catalogue, a user preset and a pack preset, for the
// carried roads (the next photo with the settings kept, a photo whose camera
// chose a film) and for a snapshot recalled.

#include "engineReading.h"
#include "panelLooks.h"
#include "panelVersusEngine.h"

#include <programWindow.h>

#include <cameraFilmFixture.h>
#include <imageComparison.h>
#include <logCapture.h>
#include <modalAnswerer.h>
#include <orientationFixture.h>
#include <presetTestFiles.h>

#include <FilmStrip/FilmView.h>
#include <mainWindow/FilesNavigator.h>
#include <mainWindow/IFolderListing.h>
#include <mainWindow/OpenFileExInfo.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <lightleakSide/lightleakSideCtrl.h>
#include <treeCombo/treeComboBox.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetPack.h>

#include <QDir>
#include <QRegularExpression>
#include <QStyleHints>

#include <set>
#include <QTemporaryDir>

using namespace QovTest;
using namespace CorrectionEngineKeys;

namespace {

// Keys of the engine's dictionary that the photo, not the look, supplies.
bool suppliedByThePhoto(const std::string& key)
{
    // The crop and the straightening are the photo's: a look keeps them as
    // they are (the engine keeps them across every apply).
    static const std::set<std::string> photoKeys = {
        kCropRect.stdString(),
        kCropAuto.stdString(),
        kKeystoningHorizon.stdString(),
        // The engine marks which canvas tool draws; no look holds it.
        "ActiveCorrectionID",
        // The photo's own orientation, as its EXIF gives it.
        "OutputOrientation",
    };
    return photoKeys.count(key) > 0;
}

// The preset's own dictionary: what its tile, a batch and a host save render.
Qov::Dictionary ownDictionary(const QString& id)
{
    const IPresetLookup* lookup = presetLookup();
    return lookup ? lookup->dictionaryForPreset(id) : Qov::Dictionary();
}

// Photos turned by their EXIF, each with looks whose light leak has a side:
// right, top, left.
void addTurnedLookRows()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("id");
    for (const int orientation : {3, 8, 6, 5})
        for (const char* id : {"MagentaFringe", "SunsetFlare", "1917 - Light"})
            QTest::addRow("EXIF orientation %d, %s", orientation, id) << orientation << QString::fromLatin1(id);
}

QStringList lookDifferences(const Qov::Dictionary& expected, const Qov::Dictionary& engine)
{
    return differences(expected, engine, suppliedByThePhoto);
}

} // namespace

class TestEveryLookRendersAsItsTile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stripClickRendersThePresetsOwnValues_data();
    void stripClickRendersThePresetsOwnValues();
    void userAndPackPresetsRenderTheirOwnValues();
    void carriedRoadsRenderThePresetsOwnValues_data();
    void carriedRoadsRenderThePresetsOwnValues();
    void snapshotRecallKeepsTheLightLeakSide();
    void cameraFilmIsLabelledInThePanel();
    void turnedPhotosTileShowsTheLeakOnItsSide_data();
    void turnedPhotosTileShowsTheLeakOnItsSide();
    void turnedPhotosSnapshotShowsTheLeakOnItsSide_data();
    void turnedPhotosSnapshotShowsTheLeakOnItsSide();
    // Last: over all the roads above.
    void noBugLineIsLogged();

private:
    CSettingsWidget& panel() { return *m_session.window->settingsWidget(); }
    Ui_SettingsWidget& ui() { return *panel().ui(); }
    QModelIndex tileOf(const QString& id) const { return m_session.window->filmWidget()->filmView()->indexById(id); }
    // Clicks the preset's tile and waits for the picture it gives.
    // Without the wait, the engine's parameters are checked as the click
    // leaves them and its renders go on behind.
    QImage clickPreset(const QString& id, bool waitForThePicture = true);
    // The engine holds `expected` and the panel shows it.
    void verifyEngineHolds(const Qov::Dictionary& expected, const char* when);
    // Colour and black and white swapped twice: the same dictionary and,
    // when `pixels`, the same picture.
    void verifyModeRoundTripChangesNothing(bool pixels);
    // Opens a copy of a photo whose EXIF turns it by `orientation`.
    bool openTurnedPhoto(int orientation);
    // A tile or a snapshot stands as the picture does and has its colours region by region.
    void verifyShowsThePicture(const QImage& shown, const QImage& picture, const char* what);
    // A folder of two photos, the first one opened.
    QString twoPhotosFolder();

    CProgramSession m_session;
    QTemporaryDir m_folder;
    CLogCapture m_log{QStringLiteral("tst_everyLookRendersAsItsTile")};
};

void TestEveryLookRendersAsItsTile::initTestCase()
{
    m_session.start();
    // A click on a tile waits out a double click's time: a short one here,
    // over some three hundred clicks.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
    m_log.start();
    QVERIFY(m_session.open(CProgramSession::photoPath(CProgramSession::kSmallPhoto)));
    m_session.window->openPresets(true);
}

void TestEveryLookRendersAsItsTile::cleanupTestCase()
{
    m_session.stop();
}

QImage TestEveryLookRendersAsItsTile::clickPreset(const QString& id, bool waitForThePicture)
{
    const QModelIndex tile = tileOf(id);
    if (!tile.isValid())
        return {};
    m_session.window->openPresets(true);
    if (!waitForThePicture)
        return m_session.clickTile(tile) ? QImage(1, 1, QImage::Format_RGB32) : QImage();
    bool clicked = false;
    const QImage picture = m_session.afterOf([&] { clicked = m_session.clickTile(tile); });
    m_session.settle();
    return clicked ? picture : QImage();
}

void TestEveryLookRendersAsItsTile::verifyEngineHolds(const Qov::Dictionary& expected, const char* when)
{
    const Qov::Dictionary engine = m_session.engine->getCurrentParameters();
    const QStringList changed = lookDifferences(expected, engine);
    QVERIFY2(changed.isEmpty(), qPrintable(QLatin1String(when) + QStringLiteral(", the engine differs from the look:\n  ")
                                           + changed.join(QStringLiteral("\n  "))));
    const QStringList shown = panelVersusEngine(panel(), engine);
    QVERIFY2(shown.isEmpty(), qPrintable(QLatin1String(when) + QStringLiteral(", the panel differs from the engine:\n  ")
                                         + shown.join(QStringLiteral("\n  "))));
}

void TestEveryLookRendersAsItsTile::verifyModeRoundTripChangesNothing(bool pixels)
{
    const bool color = panel().isColorTab();
    if (!pixels) {
        const Qov::Dictionary before = m_session.engine->getCurrentParameters();
        panel().switchToColorTabAndApplyControls(!color);
        panel().switchToColorTabAndApplyControls(color);
        QCoreApplication::processEvents();
        const QStringList changed = lookDifferences(before, m_session.engine->getCurrentParameters());
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("the mode round trip changed the engine:\n  ")
                                               + changed.join(QStringLiteral("\n  "))));
        return;
    }
    m_session.settle();
    const Qov::Dictionary before = m_session.engine->getCurrentParameters();
    const QImage picture = m_session.window->afterPixmap().toImage();
    const QImage other = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(!color); });
    QVERIFY2(!other.isNull(), "no picture in the other mode");
    const QImage back = m_session.afterOf([&] { panel().switchToColorTabAndApplyControls(color); });
    QVERIFY2(!back.isNull(), "no picture back in the first mode");
    m_session.settle();
    const QStringList changed = lookDifferences(before, m_session.engine->getCurrentParameters());
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("the mode round trip changed the engine:\n  ")
                                           + changed.join(QStringLiteral("\n  "))));
    if (pixels) {
        const int difference = largestDifference(picture, back);
        QVERIFY2(difference == 0,
                 qPrintable(QStringLiteral("the round trip changed the picture by up to %1 levels").arg(difference)));
    }
}

void TestEveryLookRendersAsItsTile::stripClickRendersThePresetsOwnValues_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("pixels");
    // One look of each kind the panel once reshaped renders its pixels too:
    // a custom toning colour, a named one over other numbers, an exposure
    // between two slider steps, black and white on the default film.
    const QStringList rendered = {QStringLiteral("Cyanotype"), QStringLiteral("Cappuccino"),
                                  QStringLiteral("DeepForest"), QStringLiteral("Newsprint")};
    const QAbstractItemModel* strip = m_session.window->filmWidget()->filmView()->model();
    QStringList ids;
    for (int row = 0; strip && row < strip->rowCount(); ++row) {
        const QModelIndex tile = strip->index(row, 0);
        if (tile.data(FilmRoles::kHeaderMarker).isValid())
            continue;
        const QString id = tile.data(FilmRoles::kId).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    QVERIFY2(ids.size() > 250, qPrintable(QStringLiteral("the strip shows %1 presets").arg(ids.size())));
    for (const QString& id : rendered)
        QVERIFY2(ids.contains(id), qPrintable(id));
    for (const QString& id : std::as_const(ids))
        QTest::newRow(qPrintable(id)) << id << rendered.contains(id);
}

void TestEveryLookRendersAsItsTile::stripClickRendersThePresetsOwnValues()
{
    QFETCH(QString, id);
    QFETCH(bool, pixels);
    const Qov::Dictionary own = ownDictionary(id);
    QVERIFY(own.Count() > 0);
    QVERIFY2(!clickPreset(id, pixels).isNull(), "no picture after the click");
    verifyEngineHolds(own, "after the click");
    if (QTest::currentTestFailed())
        return;
    verifyModeRoundTripChangesNothing(pixels);
}

QString TestEveryLookRendersAsItsTile::twoPhotosFolder()
{
    const QString folder = m_folder.path() + QStringLiteral("/two");
    QDir().mkpath(folder);
    for (const char* name : {CProgramSession::kSmallPhoto, "canon_powershot_a85_orient8.jpg"}) {
        const QString copy = folder + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(copy))
            QFile::copy(CProgramSession::photoPath(name), copy);
    }
    return folder;
}

void TestEveryLookRendersAsItsTile::userAndPackPresetsRenderTheirOwnValues()
{
    // A user preset made on the panel from values between slider steps and
    // a custom toning colour, and a pack's preset of the same kind: each
    // clicked in the strip renders its own values.
    using namespace PresetTestFiles;
    QVERIFY(clickPreset(QStringLiteral("DeepForest")).width() > 0);
    ui().toningHiType->setValue(QStringLiteral("Gold"), true);
    moveSlider(ui().toningHiHueSlider, 40);
    QString userId;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Forest gold"), PresetIdCard(), &userId), 1);
    QVERIFY(!userId.isEmpty());

    const QString staging = QovTest::scratchFolder(QStringLiteral("packStaging"));
    const QString pack = QovTest::scratchFolder(QStringLiteral("packSource")) + QStringLiteral("/Looks.presetpack");
    // A pack's look stands in the designer section of the strip.
    const QString params = QStringLiteral("<Tags><Tag name=\"Designer\"/><Tag name=\"Color\"/></Tags>\n")
                           + param(QStringLiteral("PresetType"), QStringLiteral("ColorPreset"))
                           + param(QStringLiteral("ExposureBias"), QStringLiteral("0.35"))
                           + param(QStringLiteral("HighlightToningStyle"), QStringLiteral("Custom"))
                           + param(QStringLiteral("HighlightToningCustomHue"), QStringLiteral("290"))
                           + param(QStringLiteral("HighlightToningCustomSaturation"), QStringLiteral("35"))
                           + param(QStringLiteral("ToningActive"), QStringLiteral("true"));
    const QString packId = QStringLiteral("pack-violet-dusk");
    QVERIFY(makeArchive(pack, staging,
                        {{QStringLiteral("violet.preset"), presetXml(packId, QStringLiteral("Violet dusk"), 6, params)},
                         {QStringLiteral("Info.xml"), infoXml(QStringLiteral("pack-looks"))}},
                        PresetPack::password()));
    // Imported as the Customize tab imports: the result is told in a box.
    {
        QovTest::CModalAnswerer answerer;
        answerer.accept();
        QVERIFY(CPresetController::instance().doImportPresets({pack}));
    }
    QVERIFY(CPresetController::instance().packManager().containsPreset(packId));

    for (const QString& id : {userId, packId}) {
        panel().resetAll();
        m_session.settle();
        QVERIFY2(tileOf(id).isValid(), qPrintable(QStringLiteral("no tile for ") + id));
        QVERIFY2(!clickPreset(id).isNull(), qPrintable(id));
        verifyEngineHolds(ownDictionary(id), qPrintable(id));
        if (QTest::currentTestFailed())
            return;
        verifyModeRoundTripChangesNothing(true);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestEveryLookRendersAsItsTile::carriedRoadsRenderThePresetsOwnValues_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("id");
    QTest::newRow("next photo, the settings kept") << QStringLiteral("next") << QStringLiteral("DeepForest");
    QTest::newRow("next photo, a custom toning kept") << QStringLiteral("next") << QStringLiteral("Vintage");
    QTest::newRow("next photo, a look changed by hand") << QStringLiteral("changed") << QStringLiteral("DeepForest");
    QTest::newRow("open with a carried preset") << QStringLiteral("carried") << QStringLiteral("Cyanotype");
    QTest::newRow("a camera film at open") << QStringLiteral("camera") << QStringLiteral("FujiClassicChrome");
}

void TestEveryLookRendersAsItsTile::carriedRoadsRenderThePresetsOwnValues()
{
    QFETCH(QString, road);
    QFETCH(QString, id);
    const QString folder = twoPhotosFolder();
    const QString first = folder + QLatin1Char('/') + QLatin1String(CProgramSession::kSmallPhoto);
    Qov::Dictionary expected = ownDictionary(id);
    if (road == QLatin1String("next") || road == QLatin1String("changed")) {
        QVERIFY(m_session.open(first));
        QVERIFY(!clickPreset(id).isNull());
        if (road == QLatin1String("changed")) {
            // The photo's own settings go on: the look's exact values and the change.
            moveSlider(ui().contrastSlider, 24);
            expected.SetValueForKey(kColorModeContrast.key().stdString(), Qov::Value(int32_t(24)));
        }
        // The look is a change of the photo: the window asks about it first.
        QovTest::CModalAnswerer answerer;
        answerer.press(QStringLiteral("discardButton"));
        QSignalSpy shown(m_session.window.get(), &CMainWindow::firstPreviewShown);
        m_session.window->filesNavigator()->seekToNext();
        QVERIFY(shown.wait(CProgramSession::kWaitMs));
        QVERIFY(m_session.settle());
        QVERIFY(m_session.window->openedPath() != first);
    } else if (road == QLatin1String("carried")) {
        OpenFileExInfo info;
        info.presetId = id;
        QVERIFY(m_session.open(first, info));
    } else {
        const QString path = QovTest::writeCameraFilmFixture(
            CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"), m_folder.path(), QStringLiteral("chrome"), 0,
            0x600);
        QVERIFY(!path.isEmpty());
        QVERIFY(m_session.open(path));
    }
    verifyEngineHolds(expected, qPrintable(road));
    if (QTest::currentTestFailed())
        return;
    verifyModeRoundTripChangesNothing(true);
}

void TestEveryLookRendersAsItsTile::snapshotRecallKeepsTheLightLeakSide()
{
    // A snapshot with the light leak on the left, recalled after the side
    // moved: the control, the engine and a mode round trip keep the left.
    QVERIFY(m_session.open(CProgramSession::photoPath(CProgramSession::kSmallPhoto)));
    QVERIFY(!clickPreset(QStringLiteral("Dreamy")).isNull());
    ui().lightleakSide->setValue(QStringLiteral("Left"), false);
    m_session.settle();
    QCOMPARE(m_session.engineValue(kEdgeTexturingPosition.stdString().c_str()).AsString(), std::string("Left"));
    const Qov::Dictionary snapshot = m_session.engine->getCurrentParameters();
    m_session.window->onTakeSnapshot(QStringLiteral("Leak on the left"));
    SnapshotModel& snapshots = *m_session.window->snapshotWidget()->model();
    const QUuid taken = snapshots.snapshotId(snapshots.indexByName(QStringLiteral("Leak on the left")));
    ui().lightleakSide->setValue(QStringLiteral("Right"), false);
    m_session.settle();
    QVERIFY(!m_session.afterOf([&] { m_session.window->snapshotWidget()->view()->onRecallSnapshot(taken); })
                 .isNull());
    QCOMPARE(ui().lightleakSide->value(), QStringLiteral("Left"));
    verifyEngineHolds(snapshot, "after the recall");
    if (QTest::currentTestFailed())
        return;
    verifyModeRoundTripChangesNothing(true);
    QCOMPARE(m_session.engineValue(kEdgeTexturingPosition.stdString().c_str()).AsString(), std::string("Left"));
}

void TestEveryLookRendersAsItsTile::cameraFilmIsLabelledInThePanel()
{
    const QString path = QovTest::writeCameraFilmFixture(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"),
                                                         m_folder.path(), QStringLiteral("label"), 0, 0x600);
    QVERIFY(m_session.open(path));
    QCOMPARE(ui().colorRenderingType->getValue(), QStringLiteral("FujiClassicChrome"));
    // The combo shows the chosen film under its label, as its list does.
    const QAbstractItemModel* films = ui().colorRenderingType->treeComboBox()->model();
    QStringList labelled;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < films->rowCount(parent); ++row) {
            const QModelIndex index = films->index(row, 0, parent);
            if (index.data(Qt::DisplayRole).toString().endsWith(QStringLiteral(" (Camera matching)")))
                labelled << index.data(CTreeComboBoxWrapper::kValueRole).toString();
            walk(index);
        }
    };
    walk(QModelIndex());
    QCOMPARE(labelled, QStringList{QStringLiteral("FujiClassicChrome")});
    QVERIFY2(ui().colorRenderingType->treeComboBox()->currentText().endsWith(QStringLiteral(" (Camera matching)")),
             qPrintable(ui().colorRenderingType->treeComboBox()->currentText()));
    // Another photo: no label.
    QVERIFY(m_session.open(CProgramSession::photoPath(CProgramSession::kSmallPhoto)));
    QVERIFY(!ui().colorRenderingType->treeComboBox()->currentText().contains(QStringLiteral("Camera matching")));
}

bool TestEveryLookRendersAsItsTile::openTurnedPhoto(int orientation)
{
    const QString photo = writeOrientedPhoto(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"), m_folder.path(),
                                             orientation, QSize(960, 720));
    return !photo.isEmpty() && m_session.open(photo);
}

void TestEveryLookRendersAsItsTile::verifyShowsThePicture(const QImage& shown, const QImage& picture, const char* what)
{
    // Both stand the same way: a small copy of a portrait picture is a portrait.
    QCOMPARE(shown.width() > shown.height(), picture.width() > picture.height());
    const double difference = largestCellColourDifference(shown, picture, 4);
    QVERIFY2(difference <= 6, qPrintable(QStringLiteral("a region of the %1 differs from the picture by %2 levels")
                                             .arg(QLatin1String(what))
                                             .arg(difference, 0, 'f', 1)));
}

void TestEveryLookRendersAsItsTile::turnedPhotosTileShowsTheLeakOnItsSide_data()
{
    addTurnedLookRows();
}

void TestEveryLookRendersAsItsTile::turnedPhotosTileShowsTheLeakOnItsSide()
{
    // On a photo its EXIF turns, a look's tile shows its light leak on the
    // side the picture shows it once the look is clicked: the tile and the
    // picture have the same colours region by region.
    QFETCH(int, orientation);
    QFETCH(QString, id);
    QVERIFY(openTurnedPhoto(orientation));
    m_session.window->openPresets(true);
    const QModelIndex tile = tileOf(id);
    QVERIFY(tile.isValid());
    m_session.window->filmWidget()->filmView()->scrollTo(tile);
    QTRY_VERIFY_WITH_TIMEOUT(!tile.data(FilmRoles::kNoThumbnail).toBool(), CProgramSession::kWaitMs);
    const QImage shownInTheTile = tile.data(Qt::DecorationRole).value<QPixmap>().toImage();
    const QImage picture = clickPreset(id);
    QVERIFY(!shownInTheTile.isNull() && !picture.isNull());
    verifyShowsThePicture(shownInTheTile, picture, "tile");
}

void TestEveryLookRendersAsItsTile::turnedPhotosSnapshotShowsTheLeakOnItsSide_data()
{
    addTurnedLookRows();
}

void TestEveryLookRendersAsItsTile::turnedPhotosSnapshotShowsTheLeakOnItsSide()
{
    // On a photo its EXIF turns, a snapshot of a look shows the light leak
    // in the snapshot strip where the picture shows it: the strip keeps the
    // snapshot's picture as the file stores it and turns it as it draws it.
    QFETCH(int, orientation);
    QFETCH(QString, id);
    QVERIFY(openTurnedPhoto(orientation));
    const QImage picture = clickPreset(id);
    QVERIFY(!picture.isNull());
    SnapshotModel& snapshots = *m_session.window->snapshotWidget()->model();
    const qint64 placeholder = snapshots.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey();
    const QString name = QStringLiteral("Turned %1").arg(snapshots.rowCount());
    m_session.window->onTakeSnapshot(name);
    const QModelIndex taken = snapshots.indexByName(name);
    QVERIFY(taken.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(taken.data(Qt::DecorationRole).value<QPixmap>().cacheKey() != placeholder,
                             CProgramSession::kWaitMs);
    const ImageOrientation turn(taken.data(SnapshotModel::OrientationRole).toInt());
    const QImage shown =
        taken.data(Qt::DecorationRole).value<QPixmap>().toImage().transformed(turn.toTransform());
    verifyShowsThePicture(shown, picture, "snapshot");
}

void TestEveryLookRendersAsItsTile::noBugLineIsLogged()
{
    // Applying, carrying, recalling and switching looks are ordinary use:
    // no check of the program fails on them.
    const QStringList lines = m_log.newLines().filter(QRegularExpression(QStringLiteral("ASSERT|Bug!!!|BUG!")));
    QVERIFY2(lines.isEmpty(), qPrintable(lines.mid(0, 10).join(QLatin1Char('\n'))));
}

QOV_TEST_MAIN(TestEveryLookRendersAsItsTile)
#include "tst_everyLookRendersAsItsTile.moc"
