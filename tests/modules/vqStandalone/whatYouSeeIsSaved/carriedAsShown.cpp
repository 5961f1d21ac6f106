// What the user saw is what is carried, in the real window on the real
// engine: a palette switched off stays off on the next photo while the
// values edited beside it arrive exactly; Save of a photo nothing was done
// to leaves its file as it is; a second launch from another folder opens
// that folder's photo; a preset made on a raw that records no as-shot white
// balance keeps "As Shot" on every raw; and the mask overlay lies on the
// photo it acts on when a frame surrounds the photo.

#include "../masksRoad/maskBrushSteps.h"
#include "engineReading.h"
#include "roadTests.h"
#include "panelLooks.h"
#include "panelVersusEngine.h"

#include <programWindow.h>

#include <logCapture.h>
#include <modalAnswerer.h>
#include <qovBuildTree.h>

#include <keys/correctionEngineKeys.h>
#include <luminosityMask/MaskOverlayItem.h>
#include <mainWindow/FilesNavigator.h>
#include <mainWindow/IFolderListing.h>
#include <mainWindow/OpenFileExInfo.h>
#include <correctionEngine/presetDictionary.h>
#include <settingWidget/MaskRangeWidget.h>
#include <treeCombo/treeComboBox.h>
#include <vqZoomController/ZoomController.h>

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using namespace QovTest;
using namespace CorrectionEngineKeys;

namespace {

constexpr const char* kOtherPhoto = "canon_powershot_a85_orient8.jpg";
// A raw whose file records no as-shot white balance, and one that does.
constexpr const char* kRawWithoutAsShot = "canon_eos_d30.crw";
constexpr const char* kRawWithAsShot = "canon_eos_6d_linear.dng";

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Mean red, green and blue levels of a picture.
std::array<double, 3> channelMeans(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::array<double, 3> sums{};
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            sums[0] += qRed(line[x]);
            sums[1] += qGreen(line[x]);
            sums[2] += qBlue(line[x]);
        }
    }
    const double count = std::max(1.0, double(rgb.width()) * rgb.height());
    return {sums[0] / count, sums[1] / count, sums[2] / count};
}

double largestMeanDifference(const QImage& a, const QImage& b)
{
    const std::array<double, 3> x = channelMeans(a);
    const std::array<double, 3> y = channelMeans(b);
    return std::max({std::abs(x[0] - y[0]), std::abs(x[1] - y[1]), std::abs(x[2] - y[2])});
}

// A look put on one palette by hand, the palette that switches it off, the
// engine key whose value it brings, and what stands for the palette being
// off in settings without the look (black and white renders a film of its
// own unless the film palette is off).
struct SPaletteLook
{
    std::function<void(Ui_SettingsWidget&)> make;
    std::function<GroupBox*(Ui_SettingsWidget&)> palette;
    const char* key;
    StringsMap off = {};
};

const QMap<QString, SPaletteLook>& paletteLooks()
{
    static const QMap<QString, SPaletteLook> looks = {
        {QStringLiteral("light"),
         {[](Ui_SettingsWidget& ui) { moveSlider(ui.brightnessSlider, 14); },
          [](Ui_SettingsWidget& ui) -> GroupBox* { return ui.lightGroup; }, "ExposureBias"}},
        {QStringLiteral("frame"),
         {[](Ui_SettingsWidget& ui) { ui.frameName->setValue(QStringLiteral("17"), true); },
          [](Ui_SettingsWidget& ui) -> GroupBox* { return ui.frameGroup; }, "FrameID"}},
        {QStringLiteral("film"),
         {[](Ui_SettingsWidget& ui) { ui.colorRenderingType->setValue(QStringLiteral("FujiVelvia50"), true); },
          [](Ui_SettingsWidget& ui) -> GroupBox* { return ui.colorModesGroup; }, "ColorRenderingType"}},
        {QStringLiteral("black-and-white film"),
         {[](Ui_SettingsWidget& ui) {
              ui.colorBWwidget->setBlackAndWhite();
              ui.colorRenderingType_2->setValue(QStringLiteral("KodakTriX400"), true);
          },
          [](Ui_SettingsWidget& ui) -> GroupBox* { return ui.colorModesGroup_2; },
          "ColorRenderingType",
          {{QStringLiteral("ColorRenderingActive"), QStringLiteral("false")},
           {QStringLiteral("ColorRenderingType"), QStringLiteral("DefaultBW")}}}},
        {QStringLiteral("grain"),
         {[](Ui_SettingsWidget& ui) {
              ui.filmGrainType->setValue(QStringLiteral("KodakKodachrome64"), true);
              moveSlider(ui.filmGrainIntensitySlider, 160);
          },
          [](Ui_SettingsWidget& ui) -> GroupBox* { return ui.filmGrainGroup; }, "GrainType"}},
    };
    return looks;
}

} // namespace

class TestCarriedAsShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void switchedOffPaletteStaysOffOnTheNextPhoto_data();
    void switchedOffPaletteStaysOffOnTheNextPhoto();
    void madePresetGoesToTheNextPhotoInItsMode();
    void saveOfAnUnchangedPhotoLeavesItsFile_data();
    void saveOfAnUnchangedPhotoLeavesItsFile();
    void saveAgainWhileTheSaverWritesThePictureWritesOnce();
    void secondLaunchOpensThePhotoOfItsOwnFolder();
    void presetFromARawWithoutAsShotKeepsAsShot_data();
    void presetFromARawWithoutAsShotKeepsAsShot();
    void presetKeepsTheWhiteBalanceTheUserSet();
    void maskOverlayLiesOnThePhoto_data();
    void maskOverlayLiesOnThePhoto();
    void luminosityMaskOverlayLiesOnThePhoto_data();
    void luminosityMaskOverlayLiesOnThePhoto();

private:
    CSettingsWidget& panel() { return *m_session->window->settingsWidget(); }
    Ui_SettingsWidget& ui() { return *panel().ui(); }
    // Copies of the photos in a folder of their own, named `name`; their paths.
    QStringList folderOf(const QString& name, const QStringList& photos);
    // The user presses the palette's enable button.
    void clickEnableButton(GroupBox* palette);
    bool nextPhoto();
    // The window's Save command, as Ctrl+S gives it; false when no save ended.
    bool pressSave();
    QString noticeShown() const;
    // The user adds a mask that acts only where it is painted and paints a
    // dab on it at `photoPoint` (fractions of the stored photo) with the
    // brush tool, which stays open.
    bool paintOnlyMaskAt(const QPointF& photoPoint);
    QPointF scenePointOf(const QPointF& photoPoint) const { return scenePointOfPhoto(*m_session, photoPoint); }
    // The user chooses a frame, around the photo or on it, at a size (-1: as it is).
    void putFrame(const QString& frame, bool outside, int size);

    CProgramSession* m_session = nullptr;
    QTemporaryDir m_folder;
    CLogCapture m_log{QStringLiteral("tst_whatYouSeeIsSaved")};
};

void TestCarriedAsShown::initTestCase()
{
    m_session = RoadTest::session();
    QVERIFY(m_session);
    // Saves are written here, so a save has landed when the command returns;
    // the other class leaves the session saving in the background.
    m_session->saveInBackground = false;
    QVERIFY(m_session->showWindow());
    m_log.start();
}

void TestCarriedAsShown::cleanupTestCase()
{
    if (m_session)
        m_session->window.reset();
}

QStringList TestCarriedAsShown::folderOf(const QString& name, const QStringList& photos)
{
    const QString folder = m_folder.path() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString& photo : photos) {
        const QString copy = folder + QLatin1Char('/') + photo;
        QFile::remove(copy);
        QFile::copy(CProgramSession::photoPath(photo.toLatin1().constData()), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        paths << copy;
    }
    return paths;
}

void TestCarriedAsShown::clickEnableButton(GroupBox* palette)
{
    palette->setChecked(true);
    QTest::mouseClick(palette->enableButton(), Qt::LeftButton);
    m_session->settle();
}

bool TestCarriedAsShown::nextPhoto()
{
    // The look is a change of the photo: the window asks about it first.
    CModalAnswerer answerer;
    answerer.press(QStringLiteral("discardButton"));
    QSignalSpy shown(m_session->window.get(), &CMainWindow::firstPreviewShown);
    m_session->window->filesNavigator()->seekToNext();
    if (shown.isEmpty() && !shown.wait(CProgramSession::kWaitMs))
        return false;
    return m_session->settle();
}

void TestCarriedAsShown::switchedOffPaletteStaysOffOnTheNextPhoto_data()
{
    QTest::addColumn<QString>("look");
    for (const QString& look : paletteLooks().keys())
        QTest::newRow(qPrintable(look + QStringLiteral(" switched off"))) << look;
}

void TestCarriedAsShown::switchedOffPaletteStaysOffOnTheNextPhoto()
{
    // A look made on one palette, the contrast raised beside it, the palette
    // switched off: the next photo, with the settings kept, shows the
    // contrast exactly and nothing of the look, its palette stays off with
    // the look in its controls, and switching it on brings the look back.
    QFETCH(QString, look);
    const SPaletteLook& made = paletteLooks()[look];
    const QStringList photos = folderOf(QStringLiteral("next-") + look,
                                        {QLatin1String(CProgramSession::kSmallPhoto), QLatin1String(kOtherPhoto)});
    QVERIFY(m_session->open(photos.first()));
    m_session->window->switchToSettingsTab();
    made.make(ui());
    moveSlider(ui().contrastSlider, 24);
    QVERIFY(m_session->settle());
    const QString madeValue = readAs(m_session->engine->getCurrentParameters(), made.key);
    QVERIFY2(!madeValue.isEmpty(), "the look reached no engine key");
    GroupBox* palette = made.palette(ui());
    QVERIFY(palette->isEnableButtonPressed());
    clickEnableButton(palette);
    QVERIFY(!palette->isEnableButtonPressed());

    QVERIFY(nextPhoto());
    QCOMPARE(m_session->window->openedPath(), photos.at(1));
    const Qov::Dictionary engine = m_session->engine->getCurrentParameters();
    QCOMPARE(readAs(engine, kColorModeContrast.key().stdString()), QStringLiteral("24"));
    QVERIFY2(!palette->isEnableButtonPressed(), "the palette switched off came back on");
    const QStringList shown = panelVersusEngine(panel(), engine);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral("\n  "))));
    const QImage carried = m_session->window->afterPixmap().toImage();

    // Switched on there, the palette brings back the look it held.
    clickEnableButton(palette);
    QCOMPARE(readAs(m_session->engine->getCurrentParameters(), made.key), madeValue);
    QVERIFY(palette->isEnableButtonPressed());
    // Off again, a preset made of what the picture shows.
    clickEnableButton(palette);
    QString presetId;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Off ") + look, PresetIdCard(), &presetId), 1);

    // The photo with only the contrast: the picture the carried settings gave.
    OpenFileExInfo contrastOnly;
    contrastOnly.presetParams = made.off;
    contrastOnly.presetParams.insert(kColorModeContrast.key().qString(), QStringLiteral("24"));
    contrastOnly.presetParams.insert(kPresetType.qString(),
                                     panel().isColorTab() ? kColorPreset.qString() : kBWPreset.qString());
    QVERIFY(m_session->open(photos.at(1), contrastOnly));
    const QImage contrast = m_session->window->afterPixmap().toImage();
    const int difference = largestDifference(carried, contrast);
    QVERIFY2(difference <= 2,
             qPrintable(QStringLiteral("the next photo differs from the contrast alone by %1 levels").arg(difference)));
    // The preset gives the next photo the same picture.
    m_session->window->openPresets(true);
    const QModelIndex tile = m_session->window->filmWidget()->filmView()->indexById(presetId);
    QVERIFY(tile.isValid());
    const QImage preset = m_session->afterOf([&] { QVERIFY(m_session->clickTile(tile)); });
    const int presetDifference = largestDifference(preset, contrast);
    QVERIFY2(
        presetDifference <= 2,
        qPrintable(QStringLiteral("the preset differs from the contrast alone by %1 levels").arg(presetDifference)));
}

void TestCarriedAsShown::madePresetGoesToTheNextPhotoInItsMode()
{
    // A black-and-white preset made on the panel is the strip's selection:
    // the next photo, with the settings kept, gets it in black and white,
    // the engine's switch as the panel shows it.
    const QStringList photos = folderOf(QStringLiteral("next-preset"),
                                        {QLatin1String(CProgramSession::kSmallPhoto), QLatin1String(kOtherPhoto)});
    QVERIFY(m_session->open(photos.first()));
    m_session->window->switchToSettingsTab();
    ui().colorBWwidget->setBlackAndWhite();
    moveSlider(ui().contrastSlider, 24);
    QVERIFY(m_session->settle());
    QString id;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Grey contrast"), PresetIdCard(), &id), 1);
    QCOMPARE(m_session->window->selectedPresetId(), id);
    QVERIFY(nextPhoto());
    QCOMPARE(m_session->window->openedPath(), photos.at(1));
    QVERIFY(!panel().isColorTab());
    const Qov::Dictionary engine = m_session->engine->getCurrentParameters();
    QCOMPARE(readAs(engine, kBlackAndWhiteActive.stdString()), QStringLiteral("true"));
    const QStringList shown = panelVersusEngine(panel(), engine);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral("\n  "))));
}

QString TestCarriedAsShown::noticeShown() const
{
    const auto* notice = m_session->window->findChild<QWidget*>(QStringLiteral("noticeWidget"));
    if (!notice || !notice->isVisible())
        return QString();
    const auto* label = notice->findChild<QLabel*>(QStringLiteral("noticeLabel"));
    return label ? label->text() : QString();
}

bool TestCarriedAsShown::pressSave()
{
    QAction* save = windowAction(*m_session->window, "actionSave");
    if (!save || !save->isEnabled())
        return false;
    save->trigger();
    return m_session->settle();
}

void TestCarriedAsShown::saveOfAnUnchangedPhotoLeavesItsFile_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("opened and saved") << QString() << false;
    QTest::newRow("changed, undone to the start") << QStringLiteral("undone") << false;
    QTest::newRow("saved twice after a change") << QStringLiteral("saved") << false;
    QTest::newRow("a look applied") << QStringLiteral("look") << true;
    QTest::newRow("opened with a carried look") << QStringLiteral("carried") << true;
}

void TestCarriedAsShown::saveOfAnUnchangedPhotoLeavesItsFile()
{
    // Ctrl+S on a photo that shows what its file holds writes nothing and
    // says so; a photo that shows more than its file is written.
    QFETCH(QString, before);
    QFETCH(bool, rewritten);
    const QString folder = QStringLiteral("save ")
                           + QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(','));
    const QString photo = folderOf(folder, {QLatin1String(CProgramSession::kSmallPhoto)}).first();
    if (before == QLatin1String("carried")) {
        OpenFileExInfo info;
        info.presetParams = {{kColorModeContrast.key().qString(), QStringLiteral("30")},
                             {kPresetType.qString(), kColorPreset.qString()}};
        QVERIFY(m_session->open(photo, info));
    } else {
        QVERIFY(m_session->open(photo));
    }
    m_session->window->switchToSettingsTab();
    if (before == QLatin1String("undone") || before == QLatin1String("look") || before == QLatin1String("saved")) {
        moveSlider(ui().contrastSlider, 30);
        QVERIFY(m_session->settle());
    }
    if (before == QLatin1String("undone")) {
        QVERIFY(CUndoController::instance().isPictureChanged());
        CUndoController::instance().undo();
        QVERIFY(m_session->settle());
    }
    if (before == QLatin1String("saved"))
        QVERIFY(pressSave());
    const QByteArray original = fileDigest(photo);
    QVERIFY(!original.isEmpty());
    // The notice of an earlier save has gone.
    if (auto* notice = m_session->window->findChild<QWidget*>(QStringLiteral("noticeWidget")))
        notice->hide();

    QVERIFY(pressSave());
    QCOMPARE(fileDigest(photo) != original, rewritten);
    if (rewritten) {
        QCOMPARE(noticeShown(), QString());
    } else {
        QCOMPARE(noticeShown(), CMainWindow::tr("No changes to save: the file is left as it is."));
    }
}

void TestCarriedAsShown::saveAgainWhileTheSaverWritesThePictureWritesOnce()
{
    // With the background saver (the program's own road) the user works on
    // while the file is written: a second Save of the same picture before
    // the first has landed writes nothing more and says so.
    m_session->saveInBackground = true;
    QVERIFY(m_session->showWindow());
    const auto restore = qScopeGuard([this] {
        m_session->saveInBackground = false;
        QVERIFY(m_session->showWindow());
    });
    const QString photo =
        folderOf(QStringLiteral("save in background"), {QLatin1String(CProgramSession::kSmallPhoto)}).first();
    QVERIFY(m_session->open(photo));
    m_session->window->switchToSettingsTab();
    moveSlider(ui().contrastSlider, 30);
    QVERIFY(m_session->settle());
    const QByteArray original = fileDigest(photo);
    QSignalSpy saved(m_session->window.get(), &CMainWindow::imageSaved);
    QAction* save = windowAction(*m_session->window, "actionSave");
    QVERIFY(save && save->isEnabled());
    save->trigger();
    save->trigger();
    QCOMPARE(noticeShown(), CMainWindow::tr("No changes to save: the file is left as it is."));
    QVERIFY(saved.wait(60000));
    QVERIFY(!saved.wait(3000));
    QCOMPARE(saved.count(), 1);
    QVERIFY(saved.first().at(1).toBool());
    QVERIFY(fileDigest(photo) != original);
}

void TestCarriedAsShown::secondLaunchOpensThePhotoOfItsOwnFolder()
{
    // The program runs from one folder; a launch from another folder with a
    // relative name hands that folder's photo to it, which opens it, not
    // the photo of the same name in its own folder.
    const QString first = folderOf(QStringLiteral("running"), {QLatin1String(CProgramSession::kSmallPhoto)}).first();
    const QString second = folderOf(QStringLiteral("launched"), {QLatin1String(kOtherPhoto)}).first();
    const QString name = QStringLiteral("photo.jpg");
    const QString runningCopy = QFileInfo(first).absolutePath() + QLatin1Char('/') + name;
    const QString launchedCopy = QFileInfo(second).absolutePath() + QLatin1Char('/') + name;
    QVERIFY(QFile::rename(first, runningCopy));
    QVERIFY(QFile::rename(second, launchedCopy));

    const QString data = m_folder.filePath(QStringLiteral("programData"));
    const QString preferences = m_folder.filePath(QStringLiteral("preferences.ini"));
    QVERIFY(QovTest::writeFile(preferences, "[GlobalSettings]\nDataDirectory=" + data.toUtf8() + "\n"));
    // The programs read this test's settings (the welcome pages stay shut).
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    const QString log = data + QStringLiteral("/Logs/ztnv7.txt");
    const QStringList options{QStringLiteral("--preferences-file"), preferences};
    const QString program = QovBuildTree::qPath(QOV_ZTNV7);

    QProcess running;
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.setWorkingDirectory(QFileInfo(runningCopy).absolutePath());
    running.start(program, options);
    QVERIFY(running.waitForStarted());
    const auto stopRunning = qScopeGuard([&running] {
        running.kill();
        running.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(QovTest::readTextFile(log).contains(QStringLiteral("CApplication::AppInitCode=5")),
                             CProgramSession::kWaitMs);

    QProcess launch;
    launch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launch.setWorkingDirectory(QFileInfo(launchedCopy).absolutePath());
    launch.start(program, options + QStringList{name});
    QVERIFY(launch.waitForFinished(60000));
    QCOMPARE(launch.exitCode(), 0);

    const QRegularExpression shownLine(QStringLiteral("First preview shown: (.*)$"),
                                       QRegularExpression::MultilineOption);
    QTRY_VERIFY_WITH_TIMEOUT(shownLine.match(QovTest::readTextFile(log)).hasMatch(), CProgramSession::kWaitMs);
    const QString opened = shownLine.match(QovTest::readTextFile(log)).captured(1).trimmed();
    QCOMPARE(QFileInfo(opened).canonicalFilePath(), QFileInfo(launchedCopy).canonicalFilePath());
}

void TestCarriedAsShown::presetFromARawWithoutAsShotKeepsAsShot_data()
{
    QTest::addColumn<QString>("appliedTo");
    QTest::newRow("the raw it was made on") << QString::fromLatin1(kRawWithoutAsShot);
    QTest::newRow("another raw") << QString::fromLatin1(kRawWithAsShot);
}

void TestCarriedAsShown::presetFromARawWithoutAsShotKeepsAsShot()
{
    // A raw whose file records no white balance opens "As Shot" without a
    // failed check; a preset made on it with the contrast raised keeps each
    // raw's own white balance: clicked on a raw, the engine renders the
    // preset's dictionary (the tile's), the panel shows "As Shot" and the
    // picture has the colours of that raw as shot with the contrast raised.
    QFETCH(QString, appliedTo);
    const QString made = CProgramSession::photoPath(kRawWithoutAsShot);
    const QString target = CProgramSession::photoPath(appliedTo.toLatin1().constData());
    m_log.newLines();
    QVERIFY(m_session->open(made));
    m_session->window->switchToSettingsTab();
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kAsShot.qString());
    const QStringList failed = m_log.newLines().filter(QRegularExpression(QStringLiteral("ASSERT|Bug!!!")));
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    moveSlider(ui().contrastSlider, 30);
    QVERIFY(m_session->settle());
    QString id;
    QCOMPARE(
        CPresetController::instance().doAddPreset(QStringLiteral("Raw contrast ") + appliedTo, PresetIdCard(), &id), 1);
    QVERIFY(!id.isEmpty());
    StringsMap stored;
    QVERIFY(CPresetUtils::findPresetParams(id, stored));
    QVERIFY2(!stored.contains(kWhiteBalanceRawTemperature.qString())
                 && !stored.contains(kWhiteBalanceRawTint.qString()),
             qPrintable(stored.value(kWhiteBalanceRawTemperature.qString())));

    // The raw as shot with the contrast raised by hand.
    QVERIFY(m_session->open(target));
    m_session->window->switchToSettingsTab();
    const QImage asShot = m_session->afterOf([&] { moveSlider(ui().contrastSlider, 30); });
    QVERIFY(!asShot.isNull());

    QVERIFY(m_session->open(target));
    m_session->window->openPresets(true);
    const QModelIndex tile = m_session->window->filmWidget()->filmView()->indexById(id);
    QVERIFY(tile.isValid());
    bool clicked = false;
    const QImage withPreset = m_session->afterOf([&] { clicked = m_session->clickTile(tile); });
    QVERIFY(clicked);
    QVERIFY(m_session->settle());
    const IPresetLookup* lookup = presetLookup();
    QVERIFY(lookup);
    const QStringList changed = differences(lookup->dictionaryForPreset(id), m_session->engine->getCurrentParameters(),
                                            [](const std::string& key) {
                                                return key == kCropRect.stdString() || key == kCropAuto.stdString()
                                                       || key == "ActiveCorrectionID" || key == "OutputOrientation";
                                            });
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral("\n  "))));
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kAsShot.qString());
    const QStringList shown = panelVersusEngine(panel(), m_session->engine->getCurrentParameters());
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral("\n  "))));
    const double difference = largestMeanDifference(withPreset, asShot);
    QVERIFY2(difference < 3, qPrintable(QStringLiteral("the preset moved a mean colour by %1 levels").arg(difference)));
}

void TestCarriedAsShown::presetKeepsTheWhiteBalanceTheUserSet()
{
    // A white balance of the user's own on a raw goes into a preset made
    // there and reaches the other raw the preset is clicked on.
    QVERIFY(m_session->open(CProgramSession::photoPath(kRawWithAsShot)));
    m_session->window->switchToSettingsTab();
    moveSlider(ui().whiteBalanceTemperatureRaw, ui().whiteBalanceTemperatureRaw->visualValue() + 40);
    QVERIFY(m_session->settle());
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kManualTemp.qString());
    const QString temperature = readAs(m_session->engine->getCurrentParameters(),
                                       kWhiteBalanceRawTemperature.stdString());
    QVERIFY(!temperature.isEmpty());
    QString id;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Raw white"), PresetIdCard(), &id), 1);
    QVERIFY(m_session->open(CProgramSession::photoPath(kRawWithoutAsShot)));
    m_session->window->openPresets(true);
    const QModelIndex tile = m_session->window->filmWidget()->filmView()->indexById(id);
    QVERIFY(tile.isValid());
    QVERIFY(!m_session->afterOf([&] { QVERIFY(m_session->clickTile(tile)); }).isNull());
    QVERIFY(m_session->settle());
    QCOMPARE(readAs(m_session->engine->getCurrentParameters(), kWhiteBalanceRawTemperature.stdString()), temperature);
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kManualTemp.qString());
}

bool TestCarriedAsShown::paintOnlyMaskAt(const QPointF& photoPoint)
{
    LuminosityWidget& masks = *panel().luminosityWidget();
    m_session->afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
    if (masks.getMasksCount() != 1)
        return false;
    // A range no level reaches, Brightness up: the mask acts where painted.
    m_session->afterOf([&] {
        masks.setMaskPoints(0, TrapezoidPoints(1.5, 1.5, 1.5, 1.5));
        ui().localExposure->slider()->setValue(100);
    });
    setMaskBrush(30, 0, 100);
    if (!startMaskBrush(*m_session, panel()))
        return false;
    auto& view = *m_session->window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    view.centerOn(scenePointOf(photoPoint));
    QCoreApplication::processEvents();
    const QPoint at = view.mapFromScene(scenePointOf(photoPoint));
    return !m_session
                ->afterOf([&] {
                    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
                })
                .isNull();
}

void TestCarriedAsShown::putFrame(const QString& frame, bool outside, int size)
{
    ui().frameName->setValue(frame, true);
    if (outside)
        ui().frameOutsideImage->clickSecondButton();
    if (size >= 0)
        moveSlider(ui().frameSize, size);
    QVERIFY(m_session->settle());
}

void TestCarriedAsShown::maskOverlayLiesOnThePhoto_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<int>("size"); // the frame size slider; -1: as it is
    QTest::addColumn<bool>("afterTheDab");
    QTest::addColumn<int>("zoom"); // 0: the picture fitted
    for (int zoom : {0, 200}) {
        const QString at = zoom ? QStringLiteral(", at %1 %").arg(zoom) : QString();
        QTest::newRow(qPrintable(QStringLiteral("no frame") + at)) << QString() << false << -1 << false << zoom;
        QTest::newRow(qPrintable(QStringLiteral("a frame on the photo") + at))
            << QStringLiteral("17") << false << -1 << false << zoom;
        QTest::newRow(qPrintable(QStringLiteral("a frame around the photo") + at))
            << QStringLiteral("17") << true << -1 << false << zoom;
    }
    QTest::newRow("a frame around the photo, put on after the dab") << QStringLiteral("17") << true << -1 << true << 0;
    QTest::newRow("a wide frame around the photo") << QStringLiteral("10") << true << 100 << false << 0;
    QTest::newRow("a frame of size 0 around the photo") << QStringLiteral("17") << true << 0 << false << 0;
}

void TestCarriedAsShown::maskOverlayLiesOnThePhoto()
{
    // A dab painted on a mask shows in the overlay where it was painted on
    // the photo, with a frame on it, around it or none: the tinted spot's
    // centre is the scene point of the photo point painted.
    QFETCH(QString, frame);
    QFETCH(bool, outside);
    QFETCH(int, size);
    QFETCH(bool, afterTheDab);
    QFETCH(int, zoom);
    const QPointF target(0.6, 0.3);
    QVERIFY(m_session->open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session->window->switchToSettingsTab();
    if (!frame.isEmpty() && !afterTheDab)
        putFrame(frame, outside, size);
    QVERIFY(paintOnlyMaskAt(target));
    if (!frame.isEmpty() && afterTheDab)
        putFrame(frame, outside, size);
    CMaskOverlayItem* overlay = maskBrushTool() ? maskBrushTool()->overlayItem() : nullptr;
    QVERIFY(overlay);
    if (zoom) {
        auto& view = *m_session->window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
        CZoomController::instance().setZoom(zoom / qApp->devicePixelRatio());
        view.centerOn(scenePointOf(target));
        m_session->settle();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->hiResLayer()->pixmap().isNull(), CProgramSession::kWaitMs);
    }
    QGraphicsPixmapItem& layer = zoom ? *overlay->hiResLayer() : *overlay->loResLayer();
    // The centre of the tinted pixels, in the scene.
    const auto tintedCentre = [&layer]() -> std::optional<QPointF> {
        const QImage shown = layer.pixmap().toImage();
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixelColor(x, y).alpha() < 128)
                    continue;
                sx += x + 0.5;
                sy += y + 0.5;
                ++count;
            }
        }
        if (count == 0)
            return std::nullopt;
        return layer.mapToScene(QPointF(sx / count, sy / count));
    };
    QTRY_VERIFY_WITH_TIMEOUT(tintedCentre().has_value(), CProgramSession::kWaitMs);
    QVERIFY(m_session->settle());
    const QPointF painted = scenePointOf(target);
    const QPointF shown = *tintedCentre();
    // Within two of the overlay's pixels (a pixel of the mask picture covers
    // `scale` scene units).
    const double offset = QLineF(painted, shown).length();
    QVERIFY2(offset < 2 * layer.scale(), qPrintable(QStringLiteral("the dab painted at (%1, %2) shows at (%3, %4)")
                                                        .arg(painted.x())
                                                        .arg(painted.y())
                                                        .arg(shown.x())
                                                        .arg(shown.y())));
    closeMaskBrush(*m_session, panel());
    CZoomController::instance().setZoom(100);
}

void TestCarriedAsShown::luminosityMaskOverlayLiesOnThePhoto_data()
{
    QTest::addColumn<int>("zone"); // the range button pressed
    QTest::newRow("a dark range") << 2;
    // The blank border the frame is laid on is white: a range that reaches
    // white must not take it.
    QTest::newRow("the highlights") << 10;
}

void TestCarriedAsShown::luminosityMaskOverlayLiesOnThePhoto()
{
    // A luminosity mask's overlay follows the photo's own tones: inside the
    // photo it is the one shown without a frame once a frame goes around
    // the photo, and nothing of it lies on the frame.
    QFETCH(int, zone);
    QVERIFY(m_session->open(CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session->window->switchToSettingsTab();
    LuminosityWidget& masks = *panel().luminosityWidget();
    m_session->afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
    QCOMPARE(masks.getMasksCount(), 1);
    m_session->afterOf([&] { QTest::mouseClick(panel().maskRangeWidget()->zoneButton(zone), Qt::LeftButton); });
    QVERIFY(startMaskBrush(*m_session, panel()));
    CMaskOverlayItem* overlay = maskBrushTool() ? maskBrushTool()->overlayItem() : nullptr;
    QVERIFY(overlay);
    QGraphicsPixmapItem& layer = *overlay->loResLayer();
    const auto alphaAt = [&layer](const QPointF& scenePoint) {
        const QImage shown = layer.pixmap().toImage();
        const QPoint at = layer.mapFromScene(scenePoint).toPoint();
        return shown.rect().contains(at) ? shown.pixelColor(at).alpha() : 0;
    };
    // The overlay on a grid over the photo, away from its edges.
    const auto photoAlphas = [&] {
        QList<int> alphas;
        for (int y = 1; y < 30; ++y)
            for (int x = 1; x < 40; ++x)
                alphas << alphaAt(scenePointOf(QPointF(x / 40.0, y / 30.0)));
        return alphas;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!layer.pixmap().isNull(), CProgramSession::kWaitMs);
    const QList<int> plain = photoAlphas();
    QVERIFY(*std::max_element(plain.cbegin(), plain.cend()) > 200);
    const qint64 before = layer.pixmap().cacheKey();
    putFrame(QStringLiteral("17"), true, -1);
    QTRY_VERIFY_WITH_TIMEOUT(layer.pixmap().cacheKey() != before, CProgramSession::kWaitMs);
    QVERIFY(m_session->settle());
    const QList<int> framed = photoAlphas();
    // The masks of two preview sizes differ on the finest detail only.
    double difference = 0;
    for (int i = 0; i < plain.size(); ++i)
        difference += std::abs(plain[i] - framed[i]);
    difference /= plain.size();
    QVERIFY2(difference < 20, qPrintable(QStringLiteral("the overlay moved by %1 levels on average").arg(difference)));
    // Across the frame's top border, halfway down to the photo.
    const QRectF scene =
        m_session->window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"))->sceneRect();
    const double borderMiddle = (scene.top() + scenePointOf(QPointF(0, 0)).y()) / 2;
    int onTheFrame = 0;
    for (int x = 1; x < 40; ++x)
        onTheFrame = std::max(onTheFrame, alphaAt(QPointF(scene.left() + scene.width() * x / 40.0, borderMiddle)));
    QCOMPARE(onTheFrame, 0);
    closeMaskBrush(*m_session, panel());
}

QOV_ROAD_TEST(TestCarriedAsShown)

#include "carriedAsShown.moc"
