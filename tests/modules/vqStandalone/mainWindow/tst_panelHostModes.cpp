// The settings panel in each launch mode, in the window the program
// composes, on the real engine and photos: what a host program does itself
// is not offered. A calibration module installed for the open RAW picture
// shows the optical corrections button only stand-alone (a host corrects
// the lens); the photo host has no room outside the picture for a frame;
// local white balance is a stand-alone feature and is not for a RAW
// picture, whose white balance has a palette of its own. The mask palette's
// sub-groups have neither a switch nor a guide line. A module the user
// accepts for the open picture renders its "Auto-corrected" snapshot and
// the strip's tiles again. The photo host's picture comes back with the
// state its record kept.

#include "testApplication.h"
#include <programWindow.h>

#include <FilmStrip/FilmWidget.h>
#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <caf/CAFModulesManager.h>
#include <caf/CafNetworkDownloads.h>
#include <keys/processingIds.h>
#include <processEngine/ProcessEngine.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/qovimageproxy.h>
#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>

using CModeApplication = WindowTest::CTestApplication;

namespace {

// The calibration module of the photo's camera and lens as a download
// leaves it (the list entry and the module file), the module manager
// started over them; its id, empty when that fails.
QString writeCalibrationModule(const QString& photoPath)
{
    Qov::Image* image = CeUtils::loadQovImage(photoPath, CeUtils::LoadFull, {});
    if (!image)
        return {};
    const QovImageProxyPtr photo(new CQovImageProxy(image, photoPath));
    const std::shared_ptr<Qov::Exif> exif = photo->currentMetadata()->GetExifRepresentation();
    Qov::CAFList::Entry entry;
    if (!exif
        || !Qov::CAFList::EntryForCamera(exif->GetValue(Qov::Exif::kMetaDataMakeKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataModelKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataLensKey).AsString(), entry))
        return {};
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    const bool written =
        QDir().mkpath(modules)
        && Qov::CAFList::WriteDB(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent().toStdString(), "1.0.0.0",
                                 {entry})
        && Qov::CalibrationModule::WriteModuleFile((modules + QString::fromStdString(entry.cid) + ".caf").toStdString(),
                                                   entry.cid, entry.maker, entry.model, entry.lensMaker, entry.lens);
    return written && CAFModulesManager::init() ? QString::fromStdString(entry.cid) : QString();
}

} // namespace

class TestPanelHostModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostProgramsKeepTheirOwnFeatures_data();
    void hostProgramsKeepTheirOwnFeatures();
    void downloadedModuleRendersTheAutoCorrectedSnapshotAndTilesAgain();
    void photoHostStateComesBackWithTheFirstPreview();
};

void TestPanelHostModes::initTestCase()
{
    // As the program: the manager has its list updates and downloads.
    CCafNetworkDownloads::install();
    // Where downloaded calibration modules and their list go (the test's
    // private home).
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
}

void TestPanelHostModes::hostProgramsKeepTheirOwnFeatures_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("optics");
    QTest::addColumn<bool>("framePosition");
    QTest::addColumn<bool>("localWhiteBalance");
    QTest::addColumn<bool>("localWhiteBalanceEnabled");
    const QString raw = QStringLiteral("canon_eos_6d_linear.dng");
    const QString jpeg = QStringLiteral("canon_eos_6d_adobergb_small.jpg");
    // The RAW picture gets its calibration module, which allows the optical
    // corrections stand-alone; a JPEG picture allows none.
    QTest::newRow("stand-alone, RAW") << LaunchMode::Standalone << raw << true << true << true << false;
    QTest::newRow("stand-alone, JPEG") << LaunchMode::Standalone << jpeg << false << true << true << true;
    QTest::newRow("catalogue host, RAW") << LaunchMode::Lightroom << raw << false << true << false << false;
    QTest::newRow("photo host, RAW") << LaunchMode::Photoshop << raw << false << false << false << false;
}

void TestPanelHostModes::hostProgramsKeepTheirOwnFeatures()
{
    QFETCH(LaunchMode, mode);
    QFETCH(QString, photo);
    QFETCH(bool, optics);
    QFETCH(bool, framePosition);
    QFETCH(bool, localWhiteBalance);
    QFETCH(bool, localWhiteBalanceEnabled);
    CModeApplication::instance().mode = mode;
    QovTest::CProgramSession session;
    session.launchMode = mode;
    session.start();
    CModeApplication::instance().window = session.window.get();
    const auto stop = qScopeGuard([&session] {
        CModeApplication::instance().window = nullptr;
        session.stop();
        CAFModulesManager::shutdown();
    });
    const QString path = QovTest::CProgramSession::photoPath(photo.toLatin1().constData());
    QVERIFY(session.open(path));
    CSettingsWidget& panel = *session.window->settingsWidget();
    Ui_SettingsWidget& ui = *panel.ui();
    if (photo.endsWith(QLatin1String(".dng"))) {
        // A module arrives while the picture is open, as after a download;
        // the engine applies none in a host mode.
        const QString module = writeCalibrationModule(path);
        QVERIFY(!module.isEmpty());
        session.engine->installCafModule(module, true);
        session.settle();
    }
    // A frame that can lie outside the picture shows the position button
    // where the host leaves room for it.
    ui.frameName->setValue(QStringLiteral("17"), true);
    const QList<std::pair<const char*, bool>> checks = {
        {"optical corrections button shown", !ui.chxAutoOpticalCorrections->isHidden()},
        {"frame position button shown", !ui.frameOutsideImage->isHidden()},
        {"local white balance shown", !ui.localWhitebalanceGroup->isHidden()},
        {"local white balance enabled", ui.localWhitebalanceGroup->isEnabled()}};
    const QList<bool> expected = {optics, framePosition, localWhiteBalance, localWhiteBalanceEnabled};
    for (qsizetype i = 0; i < checks.size(); ++i)
        QVERIFY2(checks.at(i).second == expected.at(i), checks.at(i).first);
    for (GroupBox* group : {ui.localLightGroup, ui.localContrastGroup, ui.localWhitebalanceGroup}) {
        QVERIFY2(!group->isEnableButtonVisible(), qPrintable(group->objectName()));
        QVERIFY2(!group->isHoverMarkerShown(), qPrintable(group->objectName()));
    }
}

void TestPanelHostModes::downloadedModuleRendersTheAutoCorrectedSnapshotAndTilesAgain()
{
    CModeApplication::instance().mode = LaunchMode::Standalone;
    const QString path = QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng");
    // The module is on disk and its manager runs before the window starts,
    // as after a download (the engine reads the photo for it).
    QString module;
    {
        QovTest::CProgramSession reader;
        reader.start();
        module = writeCalibrationModule(path);
        reader.stop();
    }
    QVERIFY(!module.isEmpty());
    QovTest::CProgramSession session;
    session.start();
    const auto stop = qScopeGuard([&session] {
        session.stop();
        CAFModulesManager::shutdown();
    });
    QSignalSpy tiles(session.engine.get(), &CProcessEngine::thumbnailCreated);
    QVERIFY(session.open(path));
    QTRY_VERIFY_WITH_TIMEOUT(!tiles.isEmpty(), QovTest::CProgramSession::kWaitMs);
    session.settle();
    quint64 shownVersion = 0;
    for (const QList<QVariant>& tile : std::as_const(tiles))
        shownVersion = std::max(shownVersion, tile.at(2).value<quint64>());

    QSignalSpy snapshots(session.engine.get(), &CProcessEngine::imageForSnapshotCreated);
    tiles.clear();
    // The user accepts the module for the open photo.
    emit CAFModulesManager::instance().requestApplyModule(module);
    const auto autoCorrectedRendered = [&snapshots] {
        return std::any_of(snapshots.cbegin(), snapshots.cend(), [](const QList<QVariant>& snapshot) {
            return snapshot.at(0).toUuid() == CorrectionToolIds::kAutoCorrectionSnapshot;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(autoCorrectedRendered(), QovTest::CProgramSession::kWaitMs);
    // The strip's tiles are rendered anew, not the ones they had.
    const auto newerTile = [&tiles, shownVersion] {
        return std::any_of(tiles.cbegin(), tiles.cend(), [shownVersion](const QList<QVariant>& tile) {
            return tile.at(2).value<quint64>() > shownVersion;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(newerTile(), QovTest::CProgramSession::kWaitMs);
}

void TestPanelHostModes::photoHostStateComesBackWithTheFirstPreview()
{
    // The photo host's record keeps the window's state from the run before:
    // the picture comes back with the film and the mode the user left.
    CModeApplication& app = CModeApplication::instance();
    app.mode = LaunchMode::Photoshop;
    app.photoshopState.clear();
    QovTest::CProgramSession session;
    session.launchMode = LaunchMode::Photoshop;
    session.start();
    app.window = session.window.get();
    const auto stop = qScopeGuard([&] {
        app.window = nullptr;
        app.photoshopState.clear();
        app.mode = LaunchMode::Standalone;
        session.stop();
    });
    const QovImageProxyPtr photo = QovTest::CProgramSession::loadPhoto(QovTest::CProgramSession::kSmallPhoto);
    QVERIFY(photo);
    const auto openFromHost = [&] {
        QSignalSpy shown(session.window.get(), &CMainWindow::firstPreviewShown);
        return session.window->openPhotoshopImage(photo, Qov::kFileFormatJPEG)
               && (!shown.isEmpty() || shown.wait(QovTest::CProgramSession::kWaitMs)) && session.settle();
    };
    QVERIFY(openFromHost());
    const QModelIndex tile = session.firstBlackAndWhiteTile();
    QVERIFY(tile.isValid());
    session.afterOf([&] { session.clickTile(tile); });
    const QString film = session.window->filmWidget()->getSelectedPresetId();
    QVERIFY(!film.isEmpty());
    QVERIFY(!session.window->settingsWidget()->isColorTab());
    app.photoshopState = session.window->photoshopWindowState();
    QCOMPARE(app.photoshopState.size(), 4);

    // The next run: a window of its own, the same record.
    QVERIFY(session.showWindow());
    app.window = session.window.get();
    QVERIFY(openFromHost());
    QCOMPARE(session.window->filmWidget()->getSelectedPresetId(), film);
    QVERIFY(!session.window->settingsWidget()->isColorTab());
}

QOV_TEST_MAIN_IMPL(TestPanelHostModes, CModeApplication)
#include "tst_panelHostModes.moc"
