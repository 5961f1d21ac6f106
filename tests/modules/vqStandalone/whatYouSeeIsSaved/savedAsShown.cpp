// What the user saw in the window is what lands in the file, on every road
// a save takes, in the real window on the real engine, the real background
// saver program and a real photo: Save As JPEG and TIFF written in this
// process, Save As JPEG and TIFF handed to the saver program, and a batch
// run through the saver of a preset made from the picture. The photo says
// by its EXIF that it is turned (3, 6, 8) or turned and mirrored (5), or
// nothing (1), and carries one edit: a turn by the user, a crop, a
// straightened horizon, a look, a frame or a mask. Each file stands as the
// window showed it (EXIF orientation 1, the size of the picture shown) with
// the preview's colours cell by cell, and was written in bands, as the
// saver's memory cap counts on.

#include "roadTests.h"

#include <programWindow.h>

#include <qovBuildTree.h>

#include <imageComparison.h>
#include <logCapture.h>
#include <modalAnswerer.h>
#include <orientationFixture.h>

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <backgroundSaver/backgroundSaver.h>
#include <backgroundSaver/errorDialog.h>
#include <backgroundSaver/progressStrip.h>
#include <interprocessApi/saverProcessFiles.h>
#include <keys/processingIds.h>
#include <luminosityMask/LuminosityWidget.h>
#include <settingWidget/MaskRangeWidget.h>
#include <uiControls/Slider.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqHorizon/HorizonDefines.h>
#include <vqZoomController/ZoomController.h>
#include <vqStandalone/batchProcessing/progressDlg.h>
#include <vqStandalone/batchProcessing/standaloneBatchDlg.h>

#include <QovCodecs/codecs.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStandardPaths>
#include <QToolButton>

#include <cmath>
#include <csignal>

using namespace QovTest;

namespace {

constexpr char kSourcePhoto[] = "fujifilm_finepix_f40fd.jpg"; // 3296 x 2472, sRGB
// The photo the rows open: the source at a size that renders quickly.
const QSize kFixtureSize(960, 720);
// A look that puts a light leak on a fixed side (the top).
constexpr char kLook[] = "SunsetFlare";
// A frame laid outside the picture: the file grows by it.
constexpr char kFrame[] = "17";
constexpr double kHorizonDegrees = 2.0;

// The picture is compared with the preview in a grid of cells: a file turned
// or mirrored otherwise than shown differs in most cells by tens of levels;
// the preview's own scaling and the JPEG's rounding stay within these.
constexpr int kCells = 6;
constexpr double kCellLevels = 3.0;
constexpr double kMeanLevels = 1.5;

enum class ERoad
{
    InThisProcess, // the window saves in this process (no background saver)
    Saver,         // the window hands its saves to the background saver program
};

enum class EEdit
{
    Turn,
    Crop,
    Horizon,
    Look,
    Frame,
    Mask,
};

const char* roadName(ERoad road)
{
    return road == ERoad::InThisProcess ? "in this process" : "background saver";
}

const char* editName(EEdit edit)
{
    switch (edit) {
    case EEdit::Turn:
        return "turned right";
    case EEdit::Crop:
        return "cropped";
    case EEdit::Horizon:
        return "horizon straightened";
    case EEdit::Look:
        return "a look with a light leak";
    case EEdit::Frame:
        return "a frame";
    case EEdit::Mask:
        return "a mask";
    }
    return "";
}

// A file as written: its pixels as stored, 8 bits a sample, and its EXIF orientation.
struct SSavedFile
{
    QImage pixels;
    uint32_t orientation = 0;
    QString error;
};

SSavedFile readSaved(const QString& path)
{
    SSavedFile saved;
    Qov::Codecs::CImageBuffer buffer;
    Qov::Codecs::CMetadata metadata;
    const Qov::Codecs::CStatus status = Qov::Codecs::loadFull(QFile::encodeName(path).toStdString(), {}, buffer,
                                                              metadata);
    if (!status.ok() || !buffer.isValid() || buffer.channels != 3) {
        saved.error = QStringLiteral("%1 does not read as an RGB picture").arg(path);
        return saved;
    }
    saved.orientation = metadata.orientation;
    QImage pixels(int(buffer.width), int(buffer.height), QImage::Format_RGB888);
    const size_t step = buffer.bytesPerSample();
    // The high byte of a 16-bit sample (native order) is its 8-bit value.
    const size_t high = step == 2 ? 1 : 0;
    for (uint32_t y = 0; y < buffer.height; ++y) {
        const uint8_t* from = buffer.row(y);
        uchar* to = pixels.scanLine(int(y));
        for (uint32_t i = 0; i < buffer.width * 3; ++i)
            to[i] = from[i * step + high];
    }
    saved.pixels = pixels;
    return saved;
}

// Empty when the file's picture, brought to the preview's size, has the
// preview's colours in every cell and on the whole; else what differs.
QString colourDifference(const QImage& file, const QImage& preview)
{
    const double cell = largestCellColourDifference(preview, file, kCells);
    const double whole = largestCellColourDifference(preview, file, 1);
    if (cell <= kCellLevels && whole <= kMeanLevels)
        return QString();
    return QStringLiteral("colours differ from the preview: a cell by %1 levels, the mean by %2")
        .arg(cell, 0, 'f', 1)
        .arg(whole, 0, 'f', 1);
}

// The user drags a handle on the view by `offset` view pixels.
void dragOnView(QGraphicsView* view, QPoint start, QPoint offset)
{
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, start + offset * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + offset);
}

} // namespace

Q_DECLARE_METATYPE(ERoad)
Q_DECLARE_METATYPE(EEdit)
Q_DECLARE_METATYPE(QovTest::EOutsideChange)

class CSavedAsShownTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void cleanup();

    void savesAsShown_data();
    void savesAsShown();
    void turnLandsOnSaveAndOnClose_data();
    void turnLandsOnSaveAndOnClose();
    void oneToOneShowsTheFilesPixels_data();
    void oneToOneShowsTheFilesPixels();
    void photoChangedOutsideIsNeverOverwritten_data();
    void photoChangedOutsideIsNeverOverwritten();
    void queuedSaveLandsThePhotoItWasAskedOf_data();
    void queuedSaveLandsThePhotoItWasAskedOf();
    void saveOverItselfAgainLandsThePicture_data();
    void saveOverItselfAgainLandsThePicture();

private:
    // A copy of the fixture of that orientation in the row's folder, open in the window.
    QString openCopy(int orientation, const QString& name);
    // The window of the road, shown; the previous one goes when the road changes.
    bool showWindowFor(ERoad road);
    bool applyEdit(EEdit edit);
    bool crop();
    bool straightenHorizon();
    bool applyLook();
    bool frame();
    bool mask();
    // Save As through the window's dialogs; true when the window reported the file saved.
    bool saveAs(const QString& path);
    // Checks the file against the picture the window showed: the size, the
    // orientation, the colours, and that it was written in bands.
    void verifySavedAsShown(const QString& path, const QImage& preview, const QSize& size, ERoad road);
    // The preset run as a batch on `photo` through the window's saver, as a
    // JPEG or an 8-bit TIFF into `folder`; the file it wrote, empty when the
    // run did not end well.
    QString runBatch(const QString& photo, const QString& presetId, const QString& folder, bool tiff);
    // The logs the road's saves are written in.
    QString savesLog(ERoad road) const;
    // Waits for the window's report of a save to `path`; false when none came.
    bool savedReport(QSignalSpy& saved, const QString& path, bool& success) const;

    QovTest::CProgramSession* m_session = nullptr;
    QovTest::CLogCapture m_log{QStringLiteral("tst_whatYouSeeIsSaved")};
    std::optional<ERoad> m_windowRoad;
    QString m_fixtures;
    QString m_rowFolder;
    int m_rows = 0;
    int m_presets = 0;
};

QOV_ROAD_TEST(CSavedAsShownTest)

void CSavedAsShownTest::initTestCase()
{
    // The saver writes its crash state into the settings store; in test mode
    // ours is elsewhere, so the saver is pointed at it.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    m_session = RoadTest::session();
    QVERIFY(m_session);
    m_log.start();
    m_fixtures = scratchFolder(QStringLiteral("savedAsShownPhotos"));
    for (int orientation = 1; orientation <= 8; ++orientation)
        QVERIFY(!writeOrientedPhoto(CProgramSession::photoPath(kSourcePhoto), m_fixtures, orientation, kFixtureSize)
                     .isEmpty());
}

void CSavedAsShownTest::cleanupTestCase()
{
    if (m_session)
        m_session->window.reset();
}

QString CSavedAsShownTest::openCopy(int orientation, const QString& name)
{
    const QString photo = m_rowFolder + QLatin1Char('/') + name;
    if (!QFile::copy(m_fixtures + QStringLiteral("/orientation%1.jpg").arg(orientation), photo)
        || !m_session->open(photo))
        return QString();
    return photo;
}

void CSavedAsShownTest::cleanup()
{
    // A file dialog a failed row did not come to answers no later row.
    if (m_session && m_session->dialogs)
        m_session->dialogs->saveAnswers.clear();
    // What a failed row wrote stays to be looked at.
    if (!QTest::currentTestFailed() && !m_rowFolder.isEmpty())
        QDir(m_rowFolder).removeRecursively();
    m_rowFolder.clear();
}

bool CSavedAsShownTest::showWindowFor(ERoad road)
{
    if (m_windowRoad == road && m_session->window)
        return true;
    m_session->saveInBackground = road == ERoad::Saver;
    m_session->saverProgram = road == ERoad::Saver ? QovBuildTree::qPath(QOV_SAVER_PROGRAM) : QString();
    m_windowRoad.reset();
    if (!m_session->showWindow())
        return false;
    const bool hasSaver = m_session->window->findChild<CBackgroundSaver*>() != nullptr;
    if (hasSaver != (road == ERoad::Saver))
        return false;
    m_windowRoad = road;
    return true;
}

bool CSavedAsShownTest::applyEdit(EEdit edit)
{
    CMainWindow& window = *m_session->window;
    switch (edit) {
    case EEdit::Turn:
        m_session->afterOf([&] { windowAction(window, "actionRotateRight")->trigger(); });
        return m_session->settle();
    case EEdit::Crop:
        return crop();
    case EEdit::Horizon:
        return straightenHorizon();
    case EEdit::Look:
        return applyLook();
    case EEdit::Frame:
        return frame();
    case EEdit::Mask:
        return mask();
    }
    return false;
}

// The crop tool's top-left corner dragged in, applied with Enter.
bool CSavedAsShownTest::crop()
{
    CMainWindow& window = *m_session->window;
    CorrectionHost& host = CorrectionHost::instance();
    windowAction(window, "actionCrop")->trigger();
    auto* tool = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    if (!tool || !tool->frame() || !view || host.currentCorrectionUuid() != CorrectionToolIds::kCrop)
        return false;
    const QPoint corner = view->mapFromScene(tool->frame()->handle(TopLeftPoint)->sceneBoundingRect().center());
    dragOnView(view, corner, QPoint(90, 50));
    view->viewport()->setFocus();
    m_session->afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    return host.currentCorrectionUuid().isNull() && m_session->settle();
}

// The straighten tool's slider at two degrees, applied with Enter.
bool CSavedAsShownTest::straightenHorizon()
{
    CMainWindow& window = *m_session->window;
    CorrectionHost& host = CorrectionHost::instance();
    windowAction(window, "actionHorizon")->trigger();
    auto* tool = host.getCorrection(CorrectionToolIds::kHorizon);
    auto* slider = tool && tool->toolPanel() ? tool->toolPanel()->findChild<QSlider*>() : nullptr;
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    if (!slider || !view)
        return false;
    const double perDegree = slider->maximum() / HorizonAngles::kLimit;
    m_session->afterOf([&] { slider->setValue(int(std::lround(kHorizonDegrees * perDegree))); });
    m_session->afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    return host.currentCorrectionUuid().isNull() && m_session->settle();
}

// The look's tile clicked in the strip.
bool CSavedAsShownTest::applyLook()
{
    const QAbstractItemModel* model = m_session->window->filmWidget()->filmView()->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(FilmRoles::kId).toString() != QLatin1String(kLook))
            continue;
        m_session->afterOf([&] { m_session->clickTile(index); });
        return m_session->settle()
               && m_session->engine->getCurrentParameters().GetValueForKey("EdgeTexturingPosition").AsString() == "Top";
    }
    return false;
}

// A frame chosen in the FRAME palette, laid outside the picture.
bool CSavedAsShownTest::frame()
{
    CMainWindow& window = *m_session->window;
    window.switchToSettingsTab();
    Ui_SettingsWidget& ui = *window.settingsWidget()->ui();
    m_session->afterOf([&] { ui.frameName->setValue(QLatin1String(kFrame), true); });
    m_session->afterOf([&] { ui.frameOutsideImage->clickSecondButton(); });
    return m_session->settle();
}

// A luminosity mask on the shadows that brightens them by the most.
bool CSavedAsShownTest::mask()
{
    CMainWindow& window = *m_session->window;
    window.switchToSettingsTab();
    CSettingsWidget& panel = *window.settingsWidget();
    LuminosityWidget& masks = *panel.luminosityWidget();
    m_session->afterOf([&] { QTest::mouseClick(masks.addButton(), Qt::LeftButton); });
    if (masks.getMasksCount() != 1)
        return false;
    m_session->afterOf([&] { QTest::mouseClick(panel.maskRangeWidget()->zoneButton(0), Qt::LeftButton); });
    m_session->afterOf([&] { panel.ui()->localExposure->slider()->setValue(100); });
    return m_session->settle();
}

bool CSavedAsShownTest::saveAs(const QString& path)
{
    CMainWindow& window = *m_session->window;
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    m_session->dialogs->saveAnswers.push_back(path);
    CModalAnswerer answerer;
    if (path.endsWith(QLatin1String(".tif")))
        answerer.press(QStringLiteral("saveButton"), QStringLiteral("TIFF Options"));
    if (!window.saveAs() || !answerer.done())
        return false;
    if (saved.isEmpty() && !saved.wait(CProgramSession::kWaitMs))
        return false;
    return saved.constFirst().at(0).toString() == path && saved.constFirst().at(1).toBool();
}

QString CSavedAsShownTest::savesLog(ERoad road) const
{
    if (road == ERoad::InThisProcess)
        return m_log.text();
    // The saver writes a file itself, or hands it to a helper process of its
    // own; both log where the program does outside a test, in the user's data
    // folder that the test's data folder stands for here.
    QString folder = QOV_ztnv7::CStorageLocation::loggerFilesPath();
    folder.replace(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                   qEnvironmentVariable("XDG_DATA_HOME"));
    return readTextFile(folder + QStringLiteral("ztnv7_saver.txt"))
           + readTextFile(folder + QStringLiteral("ztnv7_saver_helper.txt"));
}

void CSavedAsShownTest::verifySavedAsShown(const QString& path, const QImage& preview, const QSize& size, ERoad road)
{
    const SSavedFile saved = readSaved(path);
    QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
    // Stored as shown: nothing turns it again.
    QCOMPARE(saved.orientation, 1u);
    QVERIFY2(saved.pixels.size() == size, qPrintable(QStringLiteral("%1 is %2 x %3, the picture shown %4 x %5")
                                                         .arg(QFileInfo(path).fileName())
                                                         .arg(saved.pixels.width())
                                                         .arg(saved.pixels.height())
                                                         .arg(size.width())
                                                         .arg(size.height())));
    const QString colours = colourDifference(saved.pixels, preview);
    QVERIFY2(colours.isEmpty(), qPrintable(QFileInfo(path).fileName() + QStringLiteral(": ") + colours));
    const QString log = savesLog(road);
    QVERIFY2(log.contains(path + QStringLiteral(" written in bands"))
                 && !log.contains(path + QStringLiteral(" is rendered whole")),
             qPrintable(QStringLiteral("%1 was not written in bands").arg(path)));
}

QString CSavedAsShownTest::runBatch(const QString& photo, const QString& presetId, const QString& folder, bool tiff)
{
    CStandaloneBatchDlg dialog(m_session->window->findChild<CBackgroundSaver*>(), m_session->window.get(), {photo});
    if (!dialog.selectPreset(presetId))
        return QString();
    dialog.findChild<QComboBox*>(QStringLiteral("formatComboBox"))->setCurrentIndex(tiff ? 1 : 0);
    if (tiff)
        dialog.findChild<QRadioButton*>(QStringLiteral("tiffType8BitsButton"))->setChecked(true);
    dialog.findChild<QRadioButton*>(QStringLiteral("otherFolderButton"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("destinationDirLineEdit"))->setText(folder);
    dialog.findChild<QLineEdit*>(QStringLiteral("suffixLineEdit"))->setText(QString());
    QString summary;
    CModalAnswerer answerer;
    answerer.handleAs<CProgressDlg>([](CProgressDlg* progress) {
        const QPointer<CProgressDlg> watched(progress);
        QTRY_VERIFY_WITH_TIMEOUT(!watched || !watched->isVisible(), CProgramSession::kWaitMs);
    });
    answerer.handleAs<QMessageBox>([&summary](QMessageBox* box) {
        summary = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    dialog.show();
    dialog.startProcessing();
    const QStringList written = QDir(folder).entryList(QDir::Files);
    if (!answerer.done() || !summary.contains(QStringLiteral("successfully processed")) || written.size() != 1) {
        qWarning("batch: %s %s", qPrintable(answerer.problems()), qPrintable(summary));
        return QString();
    }
    return folder + QLatin1Char('/') + written.first();
}

void CSavedAsShownTest::savesAsShown_data()
{
    QTest::addColumn<ERoad>("road");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<EEdit>("edit");
    for (const ERoad road : {ERoad::InThisProcess, ERoad::Saver})
        for (const int orientation : {1, 3, 6, 8, 5})
            for (const EEdit edit : {EEdit::Turn, EEdit::Crop, EEdit::Horizon, EEdit::Look, EEdit::Frame, EEdit::Mask})
                QTest::addRow("%s, EXIF orientation %d, %s", roadName(road), orientation, editName(edit))
                    << road << orientation << edit;
}

// One photo, one edit, every save of the road: each file is the picture
// the window showed.
void CSavedAsShownTest::savesAsShown()
{
    QFETCH(ERoad, road);
    QFETCH(int, orientation);
    QFETCH(EEdit, edit);
    QVERIFY(showWindowFor(road));
    // A folder of its own for each row: the logs name each file by its path.
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    const QString& folder = m_rowFolder;
    const QString photo = openCopy(orientation, QStringLiteral("photo.jpg"));
    QVERIFY(!photo.isEmpty());
    QVERIFY2(applyEdit(edit), editName(edit));
    const QImage preview = m_session->window->afterPixmap().toImage();
    QVERIFY(!preview.isNull());
    const QSize size = m_session->engine->getSizeOfProcessedAfterImage();
    for (const char* suffix : {"jpg", "tif"}) {
        const QString target = folder + QStringLiteral("/saved.") + QLatin1String(suffix);
        QVERIFY2(saveAs(target), qPrintable(target));
        verifySavedAsShown(target, preview, size, road);
        if (QTest::currentTestFailed())
            return;
    }
    if (road != ERoad::Saver)
        return;

    // A batch of the same settings: the file is the photo as the window shows
    // it with the preset made from the picture.
    const QString input = folder + QStringLiteral("/batched.jpg");
    QVERIFY(QFile::copy(photo, input));
    QString presetId;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Saved as shown %1").arg(++m_presets),
                                                       PresetIdCard(), &presetId),
             1);
    const QString batched = runBatch(input, presetId, folder + QStringLiteral("/batch"), false);
    QVERIFY(!batched.isEmpty());
    QVERIFY(m_session->open(input));
    m_session->afterOf([&] { m_session->window->settingsWidget()->setPreset(presetId); });
    QVERIFY(m_session->settle());
    verifySavedAsShown(batched, m_session->window->afterPixmap().toImage(),
                       m_session->engine->getSizeOfProcessedAfterImage(), road);
}

void CSavedAsShownTest::turnLandsOnSaveAndOnClose_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("EXIF orientation %d", orientation) << orientation;
}

// A photo turned by the user, saved with Save over itself (through the
// saver), and another saved in the question about changes when the window
// closes (in this process, before the window goes): both stand as shown.
void CSavedAsShownTest::turnLandsOnSaveAndOnClose()
{
    QFETCH(int, orientation);
    QVERIFY(showWindowFor(ERoad::Saver));
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    CMainWindow& window = *m_session->window;

    const QString photo = openCopy(orientation, QStringLiteral("saved.jpg"));
    QVERIFY(!photo.isEmpty());
    QVERIFY(applyEdit(EEdit::Turn));
    const QImage preview = window.afterPixmap().toImage();
    const QSize size = m_session->engine->getSizeOfProcessedAfterImage();
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    QVERIFY(window.save());
    QVERIFY(saved.wait(CProgramSession::kWaitMs));
    QCOMPARE(saved.constFirst().at(0).toString(), photo);
    QVERIFY(saved.constFirst().at(1).toBool());
    verifySavedAsShown(photo, preview, size, ERoad::Saver);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!openCopy(orientation, QStringLiteral("closing.jpg")).isEmpty());
    QVERIFY(applyEdit(EEdit::Turn));
    const QImage closingPreview = window.afterPixmap().toImage();
    const QSize closingSize = m_session->engine->getSizeOfProcessedAfterImage();
    const QString target = m_rowFolder + QStringLiteral("/savedOnClose.jpg");
    m_session->dialogs->saveAnswers.push_back(target);
    CModalAnswerer answerer;
    answerer.press(QStringLiteral("saveButton"), QStringLiteral("The picture has been modified"));
    windowAction(window, "actionExit")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!window.isVisible());
    m_session->window.reset();
    m_windowRoad.reset();
    verifySavedAsShown(target, closingPreview, closingSize, ERoad::InThisProcess);
}

void CSavedAsShownTest::oneToOneShowsTheFilesPixels_data()
{
    QTest::addColumn<ERoad>("road");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("photo");
    // Grain; grain, a texture and a light leak; a texture, a blur toward the
    // edges and a frame; grain in a frame outside the picture; grain in a
    // frame with a vignette.
    const QStringList looks = {QStringLiteral("FujiVelvia50"), QStringLiteral("1917 - Light"),
                               QStringLiteral("Photo1900"), QStringLiteral("Pola"), QStringLiteral("1913 - Cheese")};
    const QStringList photos = {QLatin1String(kSourcePhoto), QStringLiteral("canon_powershot_a85_orient8.jpg")};
    const struct
    {
        ERoad road;
        bool batch;
        const char* name;
    } roads[] = {{ERoad::InThisProcess, false, "Save As in this process"},
                 {ERoad::Saver, false, "Save As through the background saver"},
                 {ERoad::Saver, true, "a batch of the look"}};
    for (const auto& road : roads)
        for (const QString& look : looks)
            for (const QString& photo : photos)
                QTest::addRow("%s, %s, %s", road.name, qPrintable(look), qPrintable(photo))
                    << road.road << road.batch << look << photo;
}

// At 1:1 the window shows the pixels the file holds: a look's grain,
// texture, light leak, blur and frame, written as an 8-bit TIFF, on every
// road, are in the file as the sharp picture of the region showed them.
void CSavedAsShownTest::oneToOneShowsTheFilesPixels()
{
    QFETCH(ERoad, road);
    QFETCH(bool, batch);
    QFETCH(QString, look);
    QFETCH(QString, photo);
    QVERIFY(showWindowFor(road));
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    const QString copy = m_rowFolder + QLatin1Char('/') + photo;
    QVERIFY(QFile::copy(CProgramSession::photoPath(qPrintable(photo)), copy));
    QVERIFY(m_session->open(copy));
    bool applied = false;
    m_session->afterOf([&] { applied = m_session->window->settingsWidget()->setPreset(look); });
    QVERIFY(applied);

    CProcessEngine& engine = *m_session->engine;
    QSignalSpy sharp(&engine, &CProcessEngine::hiResAfterImageProcessed);
    const auto fitAgain = qScopeGuard([] { CZoomController::instance().onFit(); });
    CZoomController::instance().setZoom(100 / qApp->devicePixelRatio());
    // The top left corner: the frame, the light leak and the most blur are toward the edges.
    m_session->window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"))->centerOn(0, 0);
    QVERIFY(m_session->settle());
    QVERIFY(!sharp.isEmpty());
    QCOMPARE(engine.zoomFactor(), 1.0);
    const QImage shown = sharp.constLast().at(0).value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect region = sharp.constLast().at(1).toRectF().toAlignedRect();
    QCOMPARE(shown.size(), region.size());

    const QString file = batch ? runBatch(copy, look, m_rowFolder + QStringLiteral("/batch"), true)
                               : m_rowFolder + QStringLiteral("/saved.tif");
    QVERIFY(!file.isEmpty());
    if (!batch)
        QVERIFY(saveAs(file));
    const SSavedFile saved = readSaved(file);
    QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
    QCOMPARE(saved.pixels.size(), engine.getSizeOfProcessedAfterImage());
    const QImage held = saved.pixels.copy(region).convertToFormat(QImage::Format_RGB32);
    const int difference = largestDifference(shown, held);
    QVERIFY2(difference >= 0 && difference <= 1,
             qPrintable(QStringLiteral("the file differs from the 1:1 picture of %1,%2 %3 x %4 by up to %5 levels")
                            .arg(region.x())
                            .arg(region.y())
                            .arg(region.width())
                            .arg(region.height())
                            .arg(difference)));
}

bool CSavedAsShownTest::savedReport(QSignalSpy& saved, const QString& path, bool& success) const
{
    const auto find = [&]() -> const QList<QVariant>* {
        for (const QList<QVariant>& report : std::as_const(saved))
            if (report.at(0).toString() == path)
                return &report;
        return nullptr;
    };
    if (!QTest::qWaitFor([&] { return find() != nullptr; }, CProgramSession::kWaitMs))
        return false;
    success = find()->at(1).toBool();
    return true;
}

void CSavedAsShownTest::photoChangedOutsideIsNeverOverwritten_data()
{
    QTest::addColumn<ERoad>("road");
    QTest::addColumn<EOutsideChange>("change");
    QTest::addColumn<QString>("command");
    const struct
    {
        EOutsideChange change;
        const char* name;
    } changes[] = {{EOutsideChange::RenamedOver, "another photo renamed over it (mv)"},
                   {EOutsideChange::CopiedOnto, "another photo copied onto it (cp)"},
                   {EOutsideChange::Removed, "removed"}};
    for (const ERoad road : {ERoad::InThisProcess, ERoad::Saver})
        for (const auto& change : changes)
            for (const char* command : {"Save", "Save As over it", "Save As another name"})
                QTest::addRow("%s, %s, %s", roadName(road), change.name, command)
                    << road << change.change << QString::fromLatin1(command);
}

// The photo is replaced from outside (renamed over, copied onto, removed) while it is open and
// turned. Save and Save As over it never write over what arrived: the window says the file was
// changed by another program since it was opened and offers Save As, which writes the picture
// shown under the name chosen (a removed photo's own name, chosen in Save As, takes it: nothing
// is there to lose). Save As to another name writes the picture shown without asking, on either
// road: the background saver would read the file that arrived, so the window writes it itself.
void CSavedAsShownTest::photoChangedOutsideIsNeverOverwritten()
{
    QFETCH(ERoad, road);
    QFETCH(EOutsideChange, change);
    QFETCH(QString, command);
    QVERIFY(showWindowFor(road));
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    CMainWindow& window = *m_session->window;
    const QString photo = openCopy(6, QStringLiteral("photo.jpg"));
    QVERIFY(!photo.isEmpty());
    QVERIFY(applyEdit(EEdit::Turn));
    const QImage preview = window.afterPixmap().toImage();
    const QSize size = m_session->engine->getSizeOfProcessedAfterImage();
    QVERIFY(changeFromOutside(photo, change, CProgramSession::photoPath("canon_powershot_a85_orient8.jpg")));
    const QByteArray arrived = readFile(photo);

    const bool removed = change == EOutsideChange::Removed;
    const QString elsewhere = m_rowFolder + QStringLiteral("/kept.jpg");
    const QString asked = removed ? QStringLiteral("was moved or deleted by another program since it was opened")
                                  : QStringLiteral("was changed by another program since it was opened");
    QString written; // where the picture lands; empty: nowhere
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    CModalAnswerer answerer;
    if (command == QLatin1String("Save")) {
        // Asked, the user saves under another name.
        answerer.press(QStringLiteral("saveAsButton"), asked);
        m_session->dialogs->saveAnswers.push_back(elsewhere);
        QVERIFY(window.save());
        written = elsewhere;
    } else if (command == QLatin1String("Save As over it") && !removed) {
        // Asked, the user keeps what arrived.
        answerer.press(QStringLiteral("cancelButton"), asked);
        m_session->dialogs->saveAnswers.push_back(photo);
        QVERIFY(!window.saveAs());
    } else {
        written = command == QLatin1String("Save As over it") ? photo : elsewhere;
        m_session->dialogs->saveAnswers.push_back(written);
        QVERIFY(window.saveAs());
    }
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    if (!written.isEmpty()) {
        bool success = false;
        QVERIFY(savedReport(saved, written, success));
        QVERIFY(success);
        // The file the background saver would read is not the photo shown: the window writes it.
        verifySavedAsShown(written, preview, size, ERoad::InThisProcess);
        if (QTest::currentTestFailed())
            return;
    }
    if (written != photo)
        QCOMPARE(readFile(photo), arrived);
    // Nothing else was written, and nothing half-written stays.
    QStringList expected{QStringLiteral("photo.jpg")};
    if (removed && written != photo)
        expected.clear();
    if (written == elsewhere)
        expected << QStringLiteral("kept.jpg");
    expected.sort();
    QCOMPARE(filesBelow(m_rowFolder), expected);
}

void CSavedAsShownTest::queuedSaveLandsThePhotoItWasAskedOf_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the photo as it was opened") << false;
    QTest::newRow("another photo renamed over it before its turn") << true;
}

// Through the background saver the user works on while a save is written: a Save asked for while
// the save of an earlier photo is written waits its turn, and the user opens the next photo
// meanwhile. When its turn comes it writes the photo it was asked of, as it was shown, not the
// photo open by then; when that photo's file was replaced from outside meanwhile, it writes
// nothing, and the saving strip says why.
void CSavedAsShownTest::queuedSaveLandsThePhotoItWasAskedOf()
{
    QFETCH(bool, replaced);
    QVERIFY(showWindowFor(ERoad::Saver));
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    CMainWindow& window = *m_session->window;
    auto* saver = window.findChild<CBackgroundSaver*>();
    QVERIFY(saver);
    QVERIFY(!openCopy(8, QStringLiteral("earlier.jpg")).isEmpty());
    QVERIFY(applyEdit(EEdit::Turn));
    // A save that lands starts the saver; held then, it writes nothing until the user has gone on.
    QVERIFY(saveAs(m_rowFolder + QStringLiteral("/warm.jpg")));
    QFile pidFile(IPC::saverPidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t saverPid = pid_t(pidFile.readAll().trimmed().toLongLong());
    QVERIFY(saverPid > 0 && ::kill(saverPid, SIGSTOP) == 0);
    auto goOn = qScopeGuard([saverPid] { ::kill(saverPid, SIGCONT); });
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    QSignalSpy failures(saver, &CBackgroundSaver::imageSaveError);
    const QString first = m_rowFolder + QStringLiteral("/first.jpg");
    m_session->dialogs->saveAnswers.push_back(first);
    QVERIFY(window.saveAs());

    const QString photo = openCopy(6, QStringLiteral("photo.jpg"));
    QVERIFY(!photo.isEmpty());
    QVERIFY(applyEdit(EEdit::Look));
    const QImage preview = window.afterPixmap().toImage();
    const QSize size = m_session->engine->getSizeOfProcessedAfterImage();
    // Ctrl+S: over the photo, behind the first save.
    QVERIFY(window.save());
    QVERIFY(saved.isEmpty());
    QByteArray arrived;
    if (replaced) {
        QVERIFY(changeFromOutside(photo, EOutsideChange::RenamedOver,
                                  CProgramSession::photoPath("canon_powershot_a85_orient8.jpg")));
        arrived = readFile(photo);
    }
    QVERIFY(!openCopy(1, QStringLiteral("next.jpg")).isEmpty());
    goOn.dismiss();
    QVERIFY(::kill(saverPid, SIGCONT) == 0);

    bool success = false;
    QVERIFY(savedReport(saved, first, success));
    QVERIFY(success);
    QVERIFY(savedReport(saved, photo, success));
    QCOMPARE(success, !replaced);
    if (!replaced) {
        verifySavedAsShown(photo, preview, size, ERoad::Saver);
        return;
    }
    QCOMPARE(readFile(photo), arrived);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(1).value<ApplicationCommand::SaveErrorCode>(), ApplicationCommand::InputFileChanged);
    // The strip tells it, and its list of failed images says why.
    auto* strip = window.findChild<CBackgroundSaverProgressWidget*>();
    QVERIFY(strip);
    QTRY_COMPARE_WITH_TIMEOUT(strip->errorText(), QStringLiteral("Show 1 error"), CProgramSession::kWaitMs);
    strip->onLinkActivated(QLatin1String(CBackgroundSaverProgressWidget::kErrorsLink));
    QPointer<CErrorDialog> popup = strip->errorPopup();
    QVERIFY(popup);
    const auto closePopup = qScopeGuard([&popup] {
        if (popup)
            popup->close();
    });
    const QStringList titles = [&popup] {
        QStringList texts;
        for (const QLabel* title : popup->findChildren<QLabel*>(QStringLiteral("errorTitle")))
            texts << title->text();
        return texts;
    }();
    QCOMPARE(titles,
             QStringList{QStringLiteral(
                 "1 image couldn't be saved as the image was changed by another program since it was opened.")});
}

void CSavedAsShownTest::saveOverItselfAgainLandsThePicture_data()
{
    QTest::addColumn<ERoad>("road");
    for (const ERoad road : {ERoad::InThisProcess, ERoad::Saver})
        QTest::addRow("%s", roadName(road)) << road;
}

// Saved over itself, the photo's file holds the picture with the look: saved over itself again
// after a turn, the file is the picture shown, the look once (never the look put again over the
// file that already holds it), and the window asks nothing: the file it wrote itself is no
// other program's.
void CSavedAsShownTest::saveOverItselfAgainLandsThePicture()
{
    QFETCH(ERoad, road);
    QVERIFY(showWindowFor(road));
    m_rowFolder = scratchFolder(QStringLiteral("savedAsShown/row%1").arg(++m_rows));
    CMainWindow& window = *m_session->window;
    const QString photo = openCopy(1, QStringLiteral("photo.jpg"));
    QVERIFY(!photo.isEmpty());
    CModalAnswerer answerer;
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    QVERIFY(applyEdit(EEdit::Look));
    QVERIFY(window.save());
    bool success = false;
    QVERIFY(savedReport(saved, photo, success));
    QVERIFY(success);
    saved.clear();
    QVERIFY(applyEdit(EEdit::Turn));
    const QImage preview = window.afterPixmap().toImage();
    const QSize size = m_session->engine->getSizeOfProcessedAfterImage();
    QVERIFY(window.save());
    QVERIFY(savedReport(saved, photo, success));
    QVERIFY(success);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // The saver would read the file the first save wrote: the window writes the second itself.
    verifySavedAsShown(photo, preview, size, ERoad::InThisProcess);
}

#include "savedAsShown.moc"
