#include "dummyTasks.h"
#include "engineTestSupport.h"

#include <imageComparison.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include <processEngine/IExternalImageSaver.h>
#include <processEngine/ProcessEngine.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/tasks/HistogramData.h>
#include <keys/processingIds.h>
#include <vqPresets/presetUtils.h>

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>

#include <variant>
#include <QReadLocker>
#include <QSignalSpy>

#include <algorithm>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr char kSmallPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331, orientation 1
constexpr char kTallPhoto[] = "canon_powershot_a85_orient8.jpg";  // 1704 x 2272 stored, orientation 8
constexpr int kWaitMs = 30000;

QString photoPath(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

int afterImagesIn(const QSignalSpy& spy)
{
    int count = 0;
    for (const QList<QVariant>& arguments : spy)
        count += arguments.at(2).value<QPixmap>().isNull() ? 0 : 1;
    return count;
}

// A saver that only records what it was asked and reports when told to.
class CFakeExternalSaver : public IExternalImageSaver
{
public:
    void saveImage(const QString& sourcePath, const QString& targetPath, const Qov::Dictionary& dictionary, int, bool,
                   bool, const QString&, const Qov::CSourceIdentity& sourceIdentity) override
    {
        source = sourcePath;
        target = targetPath;
        parameters = dictionary;
        identity = sourceIdentity;
    }
    CExternalImageSaverNotifier* notifier() override { return &reports; }

    QString source;
    QString target;
    Qov::Dictionary parameters;
    std::optional<Qov::CSourceIdentity> identity;
    CExternalImageSaverNotifier reports;
};

} // namespace

class CProcessEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        QVERIFY(m_dir.isValid());
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_dir.path()));
        // Fixed snapshots and preset thumbnails take their settings from the catalogue.
        CPresetUtils::installPresetLibraryLookup();
    }

    void init()
    {
        m_engine = std::make_unique<CProcessEngine>();
        m_engine->resetBeforeOpen();
    }

    void cleanup()
    {
        m_engine.reset();
        CDummyTask::released.store(true);
    }

    // Opening a photo renders one preview serving as the before and the after image.
    void openRendersBeforeAndAfter()
    {
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QString error;
        QVERIFY(m_engine->openFile(photoPath(kSmallPhoto), false, Qov::Dictionary(), &error));
        QVERIFY(error.isEmpty());
        QVERIFY(rendered.wait(kWaitMs));
        const QPixmap before = rendered.at(0).at(0).value<QPixmap>();
        const QPixmap after = rendered.at(0).at(2).value<QPixmap>();
        QVERIFY(!before.isNull());
        QVERIFY(!after.isNull());
        QCOMPARE(before.size(), QSize(497, 331));
        QCOMPARE(rendered.at(0).at(1).toSize(), QSize(497, 331));
        QCOMPARE(m_engine->getOriginalImageSize(), QSize(497, 331));
        QCOMPARE(m_engine->inputFormat(), Qov::kFileFormatJPEG);
        QVERIFY(m_engine->isPictureLoaded());
        QVERIFY(EngineTest::meanLevel(after.toImage()) > 10);
        // One histogram serves both sides of the united preview.
        const CHistogramDataPtr histogram = m_engine->getHistogramData(false);
        QVERIFY(histogram);
        QVERIFY(histogram->peak() > 0);
        QCOMPARE(m_engine->getHistogramData(true), histogram);
    }

    // Two renders of one raw photo with one film preset (grain included), each by an engine of its
    // own, save the same bytes: the document engine's output depends on the photo and the
    // parameters alone.
    void twoRendersWithOnePresetAreIdentical()
    {
        const Qov::Dictionary preset =
            CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("KodakTriX400"));
        QVERIFY(!preset.IsEmpty());
        QList<QByteArray> saved;
        for (int run = 0; run < 2; ++run) {
            CProcessEngine engine;
            engine.resetBeforeOpen();
            QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
            QVERIFY(engine.openFile(photoPath("canon_eos_6d_linear.dng"), false, preset));
            QVERIFY(rendered.wait(kWaitMs));
            engine.waitUntilProcessingIsActive();
            const QString path = m_dir.filePath(QStringLiteral("render%1.jpg").arg(run));
            QVERIFY(engine.saveOpenedFileSync(path, 92, false, false, Qov::kFileFormatJPEG, false));
            saved << QovTest::readFile(path);
        }
        QVERIFY(!saved.at(0).isEmpty());
        QVERIFY(saved.at(0) == saved.at(1));
    }

    // A photo opened only to be saved renders no preview and no rotation, announces no size, and saves
    // the same bytes as the photo opened for editing: turned by its metadata, with a film preset's
    // grain, raw or not. Opened with a preset's parameters (a batch's) it stands as its metadata
    // says; turned by the user, it is opened with what the background saver is handed, and stands
    // as the user turned it, back to its stored side included.
    void openedOnlyToSaveSavesTheSame_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("userTurns"); // clockwise quarter turns
        QTest::newRow("jpeg") << QString(kSmallPhoto) << QString() << 0;
        QTest::newRow("turned by its metadata") << QString(kTallPhoto) << QString() << 0;
        QTest::newRow("raw with grain") << QStringLiteral("canon_eos_6d_linear.dng") << QStringLiteral("KodakTriX400")
                                        << 0;
        QTest::newRow("turned by its metadata, back to its stored side by the user")
            << QString(kTallPhoto) << QString() << 1;
        QTest::newRow("turned by its metadata and on by the user") << QString(kTallPhoto) << QString() << 2;
        QTest::newRow("turned by the user") << QString(kSmallPhoto) << QStringLiteral("KodakTriX400") << 3;
    }
    void openedOnlyToSaveSavesTheSame()
    {
        QFETCH(QString, photo);
        QFETCH(QString, preset);
        QFETCH(int, userTurns);
        const Qov::Dictionary parameters = preset.isEmpty() ? Qov::Dictionary()
                                                            : CPresetUtils::presetLibrary().dictionaryForPreset(preset);
        QVERIFY(preset.isEmpty() || !parameters.IsEmpty());
        const QString path = photoPath(photo.toUtf8().constData());
        const QString edited = m_dir.filePath(QStringLiteral("edited.jpg"));
        const QString saveOnly = m_dir.filePath(QStringLiteral("saveOnly.jpg"));
        QFile::remove(edited);
        QFile::remove(saveOnly);
        Qov::Dictionary saveParameters = parameters;
        ImageOrientation shown;
        {
            CProcessEngine engine;
            engine.resetBeforeOpen();
            QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
            QVERIFY(engine.openFile(path, false, parameters));
            QVERIFY(rendered.wait(kWaitMs));
            QSignalSpy turned(&engine, &CProcessEngine::rotationCompleted);
            for (int turn = 0; turn < userTurns; ++turn) {
                QVERIFY(engine.rotateImageFromCurrentState(RotateClockwise));
                QVERIFY(turned.wait(kWaitMs));
                QVERIFY(turned.takeFirst().at(0).toBool());
            }
            engine.waitUntilProcessingIsActive();
            QVERIFY(engine.saveOpenedFileSync(edited, 90, false, false, Qov::kFileFormatJPEG, false));
            shown = engine.getCurrentImageRotation();
            if (userTurns > 0) {
                CFakeExternalSaver saver;
                engine.saveOpenedFile(m_dir.filePath(QStringLiteral("handedOver.jpg")), 90, false, false,
                                      Qov::kFileFormatJPEG, &saver);
                saveParameters = saver.parameters;
            }
        }
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QSignalSpy rotated(&engine, &CProcessEngine::rotationCompleted);
        QSignalSpy beforeSizes(&engine, &CProcessEngine::beforeImageSizeChanged);
        QSignalSpy afterSizes(&engine, &CProcessEngine::afterImageSizeChanged);
        QString error;
        QVERIFY(engine.openFileForSaving(path, saveParameters, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(engine.getCurrentImageRotation(), shown);
        QVERIFY(engine.saveOpenedFileSync(saveOnly, 90, false, false, Qov::kFileFormatJPEG, false));
        QCoreApplication::processEvents();
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(rotated.count(), 0);
        QCOMPARE(beforeSizes.count() + afterSizes.count(), 0);
        const QByteArray bytes = QovTest::readFile(saveOnly);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(bytes == QovTest::readFile(edited));
    }

    // Files that cannot be opened leave the engine as it was, with the message that says why. The files are
    // made here: a real JPEG cut at half its length, an empty file, a text named .jpg, tiny real JPEGs.
    void openFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString fileType = QStringLiteral("Sorry, but this file type is not supported. Please, try again.");
        const QString tooSmall =
            QStringLiteral("This image is too small to be edited. It must be at least 32 pixels wide and high.");
        auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile file(m_dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the fixture %s", qPrintable(name));
            return file.fileName();
        };
        auto tinyJpeg = [this](const QString& name, int width, int height) {
            QImage image(width, height, QImage::Format_RGB888);
            image.fill(QColor(120, 90, 60));
            const QString path = m_dir.filePath(name);
            if (!image.save(path, "JPEG"))
                qFatal("cannot write the fixture %s", qPrintable(name));
            return path;
        };
        QFile photo(photoPath(kSmallPhoto));
        QVERIFY(photo.open(QIODevice::ReadOnly));
        const QByteArray jpeg = photo.readAll();

        QTest::newRow("empty path") << QString() << fileType;
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.jpg"))
                                      << QStringLiteral("This file cannot be found. It may have been moved, renamed "
                                                        "or deleted.");
        QTest::newRow("zero bytes") << write(QStringLiteral("empty.jpg"), QByteArray())
                                    << QStringLiteral("This file is empty: it holds no picture.");
        QTest::newRow("text named .jpg") << write(QStringLiteral("notes.jpg"), "a shopping list, not a picture\n")
                                         << fileType;
        QTest::newRow("jpeg cut at half") << write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2))
                                          << QStringLiteral("This file is damaged or incomplete and cannot be opened.");
        QTest::newRow("jpeg cut in its header") << write(QStringLiteral("header.jpg"), jpeg.left(200))
                                                << QStringLiteral("This file is damaged or incomplete and cannot be "
                                                                  "opened.");
        QTest::newRow("31 pixels wide") << tinyJpeg(QStringLiteral("31x40.jpg"), 31, 40) << tooSmall;
        QTest::newRow("31 pixels high") << tinyJpeg(QStringLiteral("40x31.jpg"), 40, 31) << tooSmall;
    }
    void openFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QString error;
        m_log.newLines();
        QVERIFY(!m_engine->openFile(path, false, Qov::Dictionary(), &error));
        QCOMPARE(error, expected);
        QVERIFY(!m_engine->isPictureLoaded());
        QVERIFY(!m_engine->isProcessingActive());
        // The attempt is logged once, under the name of the function once.
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter(QStringLiteral("Trying to open '%1' file").arg(path)).size(), 1);
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), &QovTest::CLogCapture::namesItsFunctionTwice),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        // Read ahead, the file fails the same way.
        m_engine->prefetchFile(path);
        error.clear();
        QVERIFY(!m_engine->openFile(path, false, Qov::Dictionary(), &error));
        QCOMPARE(error, expected);
        QVERIFY(!m_engine->isPictureLoaded());
    }

    // A file read ahead opens as it would on the spot; a read of another
    // file is dropped and the asked one opens.
    void readAheadOpensTheAskedFile_data()
    {
        QTest::addColumn<QString>("readAhead");
        QTest::addColumn<QString>("opened");
        const QString small = photoPath(kSmallPhoto);
        const QString turned = photoPath("canon_powershot_a85_orient8.jpg");
        QTest::newRow("the same photo") << small << small;
        QTest::newRow("another photo") << turned << small;
        QTest::newRow("a missing file") << m_dir.filePath(QStringLiteral("missing.jpg")) << turned;
    }
    void readAheadOpensTheAskedFile()
    {
        QFETCH(QString, readAhead);
        QFETCH(QString, opened);
        auto firstBefore = [&opened](CProcessEngine& engine) {
            QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
            QString error;
            const bool ok = engine.openFile(opened, false, Qov::Dictionary(), &error);
            return ok && error.isEmpty() && rendered.wait(kWaitMs) ? rendered.at(0).at(0).value<QPixmap>().toImage()
                                                                   : QImage();
        };
        const QImage direct = firstBefore(*m_engine);
        QVERIFY(!direct.isNull());
        const QSize size = m_engine->getOriginalImageSize();

        CProcessEngine engine;
        engine.resetBeforeOpen();
        engine.prefetchFile(readAhead);
        const QImage ahead = firstBefore(engine);
        QCOMPARE(engine.getOriginalImageSize(), size);
        QCOMPARE(ahead, direct);
    }

    // A failure after an open picture leaves that picture open, and the next good file opens.
    void openFailureKeepsTheOpenPicture()
    {
        openAndWait(kSmallPhoto);
        QString error;
        QVERIFY(!m_engine->openFile(m_dir.filePath(QStringLiteral("missing.jpg")), false, Qov::Dictionary(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(m_engine->isPictureLoaded());
        QCOMPARE(m_engine->getOriginalImageSize(), QSize(497, 331));
    }

    // A parameter change renders one new after image; a repeated value renders nothing.
    void parameterChangeRendersOneAfterImage()
    {
        openAndWait(kSmallPhoto);
        const double darkLevel = EngineTest::meanLevel(m_firstAfter.toImage());
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.5);
        QVERIFY(settle());
        QCOMPARE(rendered.count(), 1);
        QVERIFY(rendered.at(0).at(0).value<QPixmap>().isNull());
        const QPixmap after = rendered.at(0).at(2).value<QPixmap>();
        QVERIFY(EngineTest::meanLevel(after.toImage()) > darkLevel + 10);

        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.5);
        QVERIFY(!m_engine->isProcessingActive(ImageProcessing));
        QVERIFY(settle());
        QCOMPARE(rendered.count(), 1);
    }

    // A slider drag of 50 values while the processing thread is busy renders one preview, of the
    // last value.
    void burstOfChangesCoalesces()
    {
        openAndWait(kTallPhoto);
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        // The changes come faster than the renders, as while a slider is dragged: the processing
        // thread is held until all 50 are made, with the events between them handled.
        CTaskJournal journal;
        CProcessEngineJob blocker(QSharedPointer<IQovAgentProvider>(), nullptr);
        startBlockingTask(blocker, journal);
        QTRY_VERIFY_WITH_TIMEOUT(CDummyTask::started.load(), kWaitMs);
        for (int step = 1; step <= 50; ++step) {
            m_engine->onCEPropertyFloatChanged("ExposureBias", step * 0.04);
            QCoreApplication::processEvents();
        }
        QCOMPARE(rendered.count(), 0);
        CDummyTask::released.store(true);
        QVERIFY(settle());
        QCOMPARE(afterImagesIn(rendered), 1);
        const RenderSide& after = m_engine->jobsPool()->renderState().afterSide();
        QReadLocker locker(&after.lock);
        QCOMPARE(after.lastParameters.GetValueForKey("ExposureBias").AsDouble(), 2.0);
        locker.unlock();

        // The last picture is the one of the final value.
        QSignalSpy again(m_engine.get(), &CProcessEngine::loResImagesRendered);
        m_engine->forceProcessImage();
        QVERIFY(again.wait(kWaitMs));
        QVERIFY(QovTest::meanDifference(EngineTest::lastAfterImage(rendered).toImage(),
                                        EngineTest::lastAfterImage(again).toImage())
                < 1.0);
    }

    // A hi-res tile of a zoomed region equals the same region of the preview rendered at that scale.
    void hiResTileMatchesPreview()
    {
        openAndWait(kTallPhoto);
        // Orientation 8 turns the stored 1704 x 2272 into 2272 x 1704; the preview renders at 1/4.
        QCOMPARE(m_firstAfter.size(), QSize(568, 426));
        m_engine->setZoomFactor(0.2);
        QSignalSpy tiles(m_engine.get(), &CProcessEngine::hiResAfterImageProcessed);
        const QRectF region(800, 400, 400, 320);
        m_engine->processHiResImage(false, region);
        QVERIFY(tiles.wait(kWaitMs));
        const QPixmap tile = tiles.at(0).at(0).value<QPixmap>();
        QCOMPARE(tiles.at(0).at(1).toRectF(), region);
        QCOMPARE(tiles.at(0).at(2).toSize(), QSize(400, 320));
        QCOMPARE(tile.size(), QSize(100, 80));
        const QImage fromPreview = m_firstAfter.toImage().copy(200, 100, 100, 80);
        QVERIFY2(QovTest::meanDifference(tile.toImage(), fromPreview) < 4.0,
                 qPrintable(QString::number(QovTest::meanDifference(tile.toImage(), fromPreview))));

        // The same region at the same zoom is not rendered again; another region is.
        m_engine->processHiResImage(false, region);
        QVERIFY(settle());
        QCOMPARE(tiles.count(), 1);
        m_engine->processHiResImage(false, QRectF(0, 0, 400, 400));
        QVERIFY(tiles.wait(kWaitMs));
        QCOMPARE(tiles.count(), 2);
    }

    // While the parameters keep changing, as in a slider drag, each change shows its preview and the
    // sharp render of the region waits, counted as work: started, it would hold up the next preview.
    // A wait for the image work starts it at once, with the last value. A request for another region
    // takes its place, and cancelled image work takes it along.
    void sharpRenderWaitsForTheChangesToSettle()
    {
        openAndWait(kTallPhoto);
        // At this zoom the sharp render of the whole picture has the preview's size.
        m_engine->setZoomFactor(0.2);
        QSignalSpy tiles(m_engine.get(), &CProcessEngine::hiResAfterImageProcessed);
        m_engine->processHiResImage(false, QRectF());
        QVERIFY(tiles.wait(kWaitMs));
        QVERIFY(settle());
        tiles.clear();

        // However slow the machine, the changes come within the settle time; should the held render
        // never start, the guard starts it once the wait has failed.
        CProcessEngineJobsPool& pool = *m_engine->jobsPool();
        pool.setSettleInterval(3600 * 1000);
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            pool.setSettleInterval(0);
        });
        const CProcessEngineJob& job = pool.imageJob();
        QSignalSpy previews(m_engine.get(), &CProcessEngine::loResImagesRendered);
        for (int step = 1; step <= 6; ++step) {
            m_engine->onCEPropertyFloatChanged("ExposureBias", step * 0.25);
            QVERIFY(QTest::qWaitFor([&] { return previews.count() == step; }, kWaitMs));
            QVERIFY(QTest::qWaitFor([&] { return !job.isExecuting() && !job.hasTasks(); }, kWaitMs));
            QCOMPARE(tiles.count(), 0);
            QVERIFY(m_engine->isProcessingActive(ImageProcessing));
        }
        guard.start(kWaitMs);
        m_engine->waitUntilProcessingIsActive();
        QVERIFY(!guardFired);
        QVERIFY(settle());
        QCOMPARE(tiles.count(), 1);
        QCOMPARE(previews.count(), 6);
        const QPixmap lastPreview = EngineTest::lastAfterImage(previews);
        const QImage sharp = tiles.at(0).at(0).value<QPixmap>().toImage();
        QCOMPARE(sharp.size(), lastPreview.size());
        QVERIFY2(QovTest::meanDifference(sharp, lastPreview.toImage()) < 4.0,
                 qPrintable(QString::number(QovTest::meanDifference(sharp, lastPreview.toImage()))));
        QVERIFY(EngineTest::meanLevel(sharp) > EngineTest::meanLevel(m_firstAfter.toImage()) + 10);

        m_engine->onCEPropertyFloatChanged("ExposureBias", 0.5);
        const QRectF region(0, 0, 400, 400);
        m_engine->processHiResImage(false, region);
        QVERIFY(settle());
        QCOMPARE(tiles.count(), 2);
        QCOMPARE(tiles.at(1).at(1).toRectF(), region);

        m_engine->onCEPropertyFloatChanged("ExposureBias", 0.75);
        m_engine->cancelImageProcessing();
        QVERIFY(settle());
        QCOMPARE(tiles.count(), 2);
    }

    // Turning the picture clockwise turns both images and completes the rotation once.
    void rotateClockwise()
    {
        openAndWait(kSmallPhoto);
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
        QSignalSpy changed(m_engine.get(), &CProcessEngine::rotationChanged);
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        QVERIFY(settle());
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 6);
        QCOMPARE(rendered.count(), 1);
        const QPixmap before = rendered.at(0).at(0).value<QPixmap>();
        const QPixmap after = rendered.at(0).at(2).value<QPixmap>();
        QCOMPARE(before.size(), QSize(331, 497));
        QCOMPARE(after.size(), QSize(331, 497));
        // The top-left corner of the turned picture is the stored bottom-left one.
        const QImage turned = after.toImage().copy(0, 0, 40, 40);
        const QImage expected = m_firstAfter.toImage().transformed(QTransform().rotate(90)).copy(0, 0, 40, 40);
        QVERIFY(QovTest::meanDifference(turned, expected) < 4.0);
        QCOMPARE(QString::fromStdString(m_engine->getAfterParameters().GetValueForKey("OutputOrientation").AsString()),
                 QStringLiteral("90CW"));
        QCOMPARE(QString::fromStdString(m_engine->getBeforeParameters().GetValueForKey("OutputOrientation").AsString()),
                 QStringLiteral("90CW"));

        // Rotating to the current orientation starts nothing.
        QVERIFY(!m_engine->rotateImageFromInitialState(ImageOrientation(6)));
    }

    // A photo whose metadata says orientation 8 opens turned, through one rotation.
    void metadataOrientationOpensTurned()
    {
        QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
        openAndWait(kTallPhoto);
        QCOMPARE(m_engine->getInitialImageRotation().value(), 8);
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 8);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(m_engine->getSizeOfProcessedAfterImage(), QSize(2272, 1704));
    }

    // A rotation whose task is removed from the queue still completes, with failure.
    void removedRotationCompletes()
    {
        openAndWait(kSmallPhoto);
        // Keep the processing thread busy so the rotation waits in the queue.
        CTaskJournal journal;
        CProcessEngineJob blocker(QSharedPointer<IQovAgentProvider>(), nullptr);
        startBlockingTask(blocker, journal);
        QTRY_VERIFY_WITH_TIMEOUT(CDummyTask::started.load(), kWaitMs);

        QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        m_engine->cancelImageProcessing();
        QVERIFY(completed.wait(kWaitMs));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).toBool(), false);

        // A second rotation while one waits answers the first one as failed, once.
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        QCOMPARE(completed.count(), 2);
        QCOMPARE(completed.at(1).at(0).toBool(), false);
        CDummyTask::released.store(true);
        QVERIFY(settle());
        QCOMPARE(completed.count(), 3);
        QCOMPARE(completed.at(2).at(0).toBool(), true);
        // 1, then 6 (removed), 3 (answered by the next one), 8.
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 8);

        // Going back to the initial orientation answers a rotation on its way.
        CDummyTask::started.store(false);
        CDummyTask::released.store(false);
        blocker.addTask(new CDummyTask(QStringLiteral("block2"), 1, &journal, CDummyTask::EBehaviour::Block),
                        QVariant(), true);
        QTRY_VERIFY_WITH_TIMEOUT(CDummyTask::started.load(), kWaitMs);
        QVERIFY(m_engine->rotateImageFromCurrentState(FlipHorizontal));
        m_engine->resetRotation();
        QCOMPARE(completed.count(), 4);
        QCOMPARE(completed.at(3).at(0).toBool(), false);
        CDummyTask::released.store(true);
        QVERIFY(settle());
        QCOMPARE(completed.count(), 4);
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 1);
    }

    // The state blob brings back dictionaries, horizon, snapshots and each of the eight orientations.
    void stateBlobRoundTrips_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(qPrintable(QString::number(orientation))) << orientation;
    }
    void stateBlobRoundTrips()
    {
        QFETCH(int, orientation);
        openAndWait(kSmallPhoto);
        if (orientation != 1) {
            QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
            QVERIFY(m_engine->rotateImageFromInitialState(ImageOrientation(orientation)));
            QVERIFY(completed.wait(kWaitMs));
        }
        m_engine->onCEPropertyFloatChanged("ExposureBias", 0.75);
        m_engine->setKeystoningHorizon(1.5);
        const QUuid snapshot = QUuid::createUuid();
        m_engine->createSnaphot(snapshot);
        m_engine->waitUntilProcessingIsActive();
        const QByteArray saved = m_engine->serialize();
        const Qov::Dictionary savedAfter = m_engine->getAfterParameters();

        QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
        QVERIFY(m_engine->rotateImageFromInitialState(ImageOrientation(orientation == 2 ? 3 : 2)));
        QVERIFY(completed.wait(kWaitMs));
        m_engine->onCEPropertyFloatChanged("ExposureBias", -0.5);
        m_engine->deleteSnapshot(snapshot);
        QVERIFY(!m_engine->equal(saved, m_engine->serialize()));

        m_engine->deserialize(saved, false, QString());
        QCOMPARE(m_engine->getCurrentImageRotation().value(), orientation);
        QVERIFY(m_engine->getAfterParameters() == savedAfter);
        QCOMPARE(m_engine->getKeystoningHorizon(false), 1.5);
        QVERIFY(m_engine->equal(saved, m_engine->serialize()));
        QVERIFY(!m_engine->isImageProcessingNeeded(saved, m_engine->serialize()));
        const QVariantHash hash = [&] {
            QVariantHash h;
            QDataStream stream(m_engine->serialize());
            stream >> h;
            return h;
        }();
        QVERIFY(hash.value(QStringLiteral("snapshot")).toMap().contains(snapshot.toString()));
        m_engine->waitUntilProcessingIsActive();
    }

    // Blobs compare by their dictionaries and tell when a render is needed.
    void blobComparison()
    {
        QVERIFY(m_engine->serialize().isEmpty());
        QVERIFY(m_engine->equal(QByteArray(), QByteArray()));
        QVERIFY(m_engine->isImageProcessingNeeded(QByteArray(), QByteArray()));
        openAndWait(kSmallPhoto);
        const QByteArray plain = m_engine->serialize();
        m_engine->onCEPropertyFloatChanged("ExposureBias", 0.5);
        const QByteArray exposed = m_engine->serialize();
        QVERIFY(!m_engine->equal(plain, exposed));
        QVERIFY(m_engine->isImageProcessingNeeded(plain, exposed));
        // A changed before dictionary alone needs no new after render.
        m_engine->createSnaphot(QUuid::createUuid(), nullptr);
        QVERIFY(!m_engine->isImageProcessingNeeded(exposed, m_engine->serialize()));
        m_engine->waitUntilProcessingIsActive();
    }

    // Snapshots keep their dictionaries; recalling one makes it the after parameters.
    void snapshotsRecallTheirDictionaries()
    {
        openAndWait(kSmallPhoto);
        const QUuid bright = QUuid::createUuid();
        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.0);
        m_engine->createSnaphot(bright);
        QCOMPARE(m_engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);

        Qov::Dictionary given;
        given.SetValueForKey("ExposureBias", Qov::Value(-1.0));
        const QUuid dark = QUuid::createUuid();
        m_engine->createSnaphot(dark, &given);
        QCOMPARE(m_engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), -1.0);

        m_engine->onCEPropertyFloatChanged("ExposureBias", 0.25);
        QSignalSpy recalled(m_engine.get(), &CProcessEngine::snapshotWasRecalled);
        QSignalSpy sizes(m_engine.get(), &CProcessEngine::afterImageSizeChanged);
        m_engine->recallSnapshot(bright);
        QCOMPARE(recalled.count(), 1);
        QCOMPARE(recalled.at(0).at(0).toUuid(), bright);
        QVERIFY(sizes.count() >= 1);
        QCOMPARE(m_engine->getAfterParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);
        m_engine->recallSnapshot(dark);
        QCOMPARE(m_engine->getAfterParameters().GetValueForKey("ExposureBias").AsDouble(), -1.0);
        m_engine->waitUntilProcessingIsActive();
    }

    // Every opened image starts with the two fixed snapshots, each under its own id with its preset's settings.
    void fixedSnapshotsKeepTheirOwnIds()
    {
        openAndWait(kSmallPhoto);
        QCOMPARE(CProcessEngine::autoCorrectionSnapshotId, CorrectionToolIds::kAutoCorrectionSnapshot);
        QCOMPARE(CProcessEngine::noCorrectionSnapshotId, CorrectionToolIds::kNoCorrectionSnapshot);
        QVariantHash state;
        QDataStream stream(m_engine->serialize());
        stream >> state;
        const QVariantMap snapshots = state.value(QStringLiteral("snapshot")).toMap();
        QCOMPARE(snapshots.keys(), QStringList({CorrectionToolIds::kAutoCorrectionSnapshot.toString(),
                                                CorrectionToolIds::kNoCorrectionSnapshot.toString()}));
        QVERIFY(snapshots.first() != snapshots.last());
    }

    // Reprocessing an unknown snapshot leaves the before image and the table alone.
    void reprocessUnknownSnapshotDoesNothing()
    {
        openAndWait(kSmallPhoto);
        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.0);
        const QUuid known = QUuid::createUuid();
        m_engine->createSnaphot(known);
        m_engine->waitUntilProcessingIsActive();
        const QByteArray state = m_engine->serialize();
        const Qov::Dictionary before = m_engine->getBeforeParameters();
        QSignalSpy sizes(m_engine.get(), &CProcessEngine::beforeImageSizeChanged);
        m_engine->reprocessSnapshot(QUuid::createUuid(), true);
        QCOMPARE(sizes.count(), 0);
        QVERIFY(!m_engine->isProcessingActive());
        QVERIFY(m_engine->getBeforeParameters() == before);
        QCOMPARE(m_engine->serialize(), state);
        // The known one is installed again.
        m_engine->reprocessSnapshot(known, true);
        QCOMPARE(sizes.count(), 1);
        m_engine->waitUntilProcessingIsActive();
    }

    // A result of an image that is no longer open is dropped; one of the open image is shown.
    void resultOfPreviousImageIsDropped()
    {
        openAndWait(kSmallPhoto);
        const QovImageProxyPtr previous = QovTest::CProgramSession::loadPhoto(kSmallPhoto);
        QVERIFY(previous);
        ImageLowResProcessingResult result;
        result.image = m_firstAfter.toImage();
        result.fullOutputSize = QSize(497, 331);
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        IPreviewResultReceiver& receiver = *m_engine;
        receiver.onLoResImageProcessed(previous.toWeakRef(), false, result);
        QCOMPARE(rendered.count(), 0);
        receiver.onLoResImageProcessed(m_engine->jobsPool()->initialImage().toWeakRef(), false, result);
        QCOMPARE(rendered.count(), 1);
        // The image delivered becomes the after pixmap, pixel for pixel.
        QOV_COMPARE_IMAGES(rendered.at(0).at(2).value<QPixmap>().toImage(), result.image, 0, 0);

        // A render that ended but was not yet delivered when another image
        // opened never reaches the views.
        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.0);
        QElapsedTimer guard;
        guard.start();
        while (m_engine->isProcessingActive(ImageProcessing) && guard.elapsed() < kWaitMs)
            QThread::msleep(1);
        QVERIFY(!m_engine->isProcessingActive(ImageProcessing));
        QVERIFY(m_engine->openPhotoshopImage(previous, Qov::kFileFormatJPEG));
        QVERIFY(settle());
        // Only the new image's united preview arrived.
        QCOMPARE(rendered.count(), 2);
        QVERIFY(!rendered.at(1).at(0).value<QPixmap>().isNull());
        QVERIFY(m_engine->jobsPool()->initialImage() == previous);
    }

    // The opened picture is saved as JPEG and as 8- and 16-bit TIFF, and the file opens again as saved.
    void saveAndReopen_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("tiffConvert");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        QTest::newRow("jpeg") << QString(kSmallPhoto) << "out.jpg" << false << QSize(497, 331) << 8;
        QTest::newRow("tiff 16-bit") << QString(kSmallPhoto) << "out16.tif" << false << QSize(497, 331) << 16;
        QTest::newRow("tiff 8-bit") << QString(kSmallPhoto) << "out8.tif" << true << QSize(497, 331) << 8;
        QTest::newRow("turned by its metadata")
            << QString(kTallPhoto) << "turned.jpg" << false << QSize(2272, 1704) << 8;
    }
    void saveAndReopen()
    {
        QFETCH(QString, photo);
        QFETCH(QString, fileName);
        QFETCH(bool, tiffConvert);
        QFETCH(QSize, size);
        QFETCH(int, bits);
        openAndWait(photo.toUtf8().constData());
        const std::vector<uint8_t> sourceProfile = [&] {
            const auto exif = m_engine->jobsPool()->initialImage()->image()->GetMetadata()->GetExifRepresentation();
            return exif ? exif->GetICCProfileBytes() : std::vector<uint8_t>();
        }();
        const QString path = m_dir.filePath(fileName);
        QFile::remove(path);
        QSignalSpy saved(m_engine.get(), &ProcessEngineSignals::fileSaveCompleted);
        m_log.newLines();
        QVERIFY(m_engine->saveOpenedFileSync(path, 90, true, tiffConvert, Qov::kFileFormatUnknown, true));
        QCOMPARE(saved.count(), 1);
        // The save is logged under the name of its function once.
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter(QStringLiteral("Save image to ") + path).size(), 1);
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), &QovTest::CLogCapture::namesItsFunctionTwice),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(saved.at(0).at(1).value<Qov::FileFormat>(),
                 fileName.endsWith(".tif") ? Qov::kFileFormatTIFF : Qov::kFileFormatJPEG);

        Qov::ImageStatus status;
        const auto metadata = Qov::Metadata::LoadMetadata(path.toStdString(), status);
        QVERIFY(metadata);
        const Qov::Size written = metadata->GetRGBImageSize();
        QCOMPARE(QSize(written.Width(), written.Height()), size);
        QCOMPARE(metadata->GetExifOrientation(), 1);
        QCOMPARE(metadata->GetBitsPerSample(), bits);
        const auto software = metadata->GetTagItem(Qov::Metadata::kTagSoftware);
        QVERIFY(software && std::holds_alternative<std::string>(*software));
        QCOMPARE(QString::fromStdString(std::get<std::string>(*software)), QStringLiteral("Qov Tintora 7"));
        const auto exif = metadata->GetExifRepresentation();
        QVERIFY(exif);
        // The picture keeps the source's colour profile; one without gets sRGB.
        const QString profile = QovTest::profileDescription(exif->GetICCProfileBytes());
        if (sourceProfile.empty())
            QVERIFY2(profile.contains(QStringLiteral("sRGB")), qPrintable(profile));
        else
            QCOMPARE(profile, QovTest::profileDescription(sourceProfile));

        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QVERIFY(m_engine->openFile(path));
        QVERIFY(rendered.wait(kWaitMs));
        QCOMPARE(m_engine->getOriginalImageSize(), size);
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 1);
        m_engine->waitUntilProcessingIsActive();
    }

    // The host render waits for its task and ends, with failure, when the task is replaced before it ran.
    void hostRenderEndsWhenItsTaskIsDropped()
    {
        openAndWait(kSmallPhoto);
        QSignalSpy saved(m_engine.get(), &ProcessEngineSignals::fileSaveCompleted);
        const PixelDataPtr pixels = m_engine->processOpenedImageForPS();
        QVERIFY(pixels);
        QCOMPARE(QSize(pixels->Width(), pixels->Height()), QSize(497, 331));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), true);

        // Keep the processing thread busy, then, once the engine waits for the queued host render,
        // let a file save (same task id) replace it before the thread is free.
        CTaskJournal journal;
        CProcessEngineJob blocker(QSharedPointer<IQovAgentProvider>(), nullptr);
        startBlockingTask(blocker, journal);
        QTRY_VERIFY_WITH_TIMEOUT(CDummyTask::started.load(), kWaitMs);
        const QString path = m_dir.filePath(QStringLiteral("replacing.jpg"));
        QTimer::singleShot(0, m_engine.get(), [this, path]() {
            m_engine->saveOpenedFile(path, 90, false, false, Qov::kFileFormatJPEG);
            CDummyTask::released.store(true);
        });
        const PixelDataPtr dropped = m_engine->processOpenedImageForPS();
        QVERIFY(!dropped);
        QCOMPARE(saved.at(1).at(0).toBool(), false);
        // The save that replaced it is written.
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 3, kWaitMs);
        QCOMPARE(saved.at(2).at(0).toBool(), true);
        QVERIFY(QFile::exists(path));
    }

    // Snapshot images, preset thumbnails and print renders of the open image reach the engine's signals.
    void outputRenders()
    {
        openAndWait(kSmallPhoto);
        QSignalSpy snapshots(m_engine.get(), &CProcessEngine::imageForSnapshotCreated);
        QSignalSpy thumbnails(m_engine.get(), &CProcessEngine::thumbnailCreated);
        QSignalSpy prints(m_engine.get(), &CProcessEngine::printImageCreated);
        m_engine->createImageForSnapshot(CProcessEngine::noCorrectionSnapshotId);
        QVERIFY(m_engine->processPresetThumbnail(QStringLiteral("KodakTriX400"), QSize(100, 100), 7));
        m_engine->processResultImageForPrinting(4, 3, QStringLiteral("inch"), 100);
        QTRY_COMPARE_WITH_TIMEOUT(snapshots.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(prints.count(), 1, kWaitMs);
        QCOMPARE(snapshots.at(0).at(0).toUuid(), CProcessEngine::noCorrectionSnapshotId);
        QVERIFY(!snapshots.at(0).at(1).value<QPixmap>().isNull());
        QCOMPARE(thumbnails.at(0).at(0).toString(), QStringLiteral("KodakTriX400"));
        QCOMPARE(thumbnails.at(0).at(2).toULongLong(), quint64(7));
        // Tri-X renders in black and white.
        const QImage thumbnail =
            thumbnails.at(0).at(1).value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB888);
        const uchar* pixel = thumbnail.constScanLine(thumbnail.height() / 2) + 3 * (thumbnail.width() / 2);
        QVERIFY(std::abs(int(pixel[0]) - int(pixel[2])) <= 2);
        const PixelDataPtr print = prints.at(0).at(0).value<PixelDataPtr>();
        QVERIFY(print);
        QCOMPARE(std::max(print->Width(), print->Height()), 400);
        // A render whose image is no longer open is dropped.
        QSignalSpy later(m_engine.get(), &CProcessEngine::imageForSnapshotCreated);
        m_engine->createImageForSnapshot(CProcessEngine::noCorrectionSnapshotId);
        m_engine->resetBeforeOpen();
        QVERIFY(settle());
        QCOMPARE(later.count(), 0);
    }

    // An external saver's save succeeds only once the saver reports it and the file is really written.
    void externalSaveReportsTheSaversOutcome_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("fileWritten");
        QTest::addColumn<bool>("written");
        QTest::newRow("written") << true << true << true;
        QTest::newRow("reported but no file") << true << false << false;
        QTest::newRow("failed") << false << true << false;
    }
    void externalSaveReportsTheSaversOutcome()
    {
        QFETCH(bool, reported);
        QFETCH(bool, fileWritten);
        QFETCH(bool, written);
        openAndWait(kSmallPhoto);
        m_engine->onCEPropertyStringChanged("ActiveCorrectionID",
                                            QStringLiteral("{46b4e854-e0a9-4846-bb63-68f0f08231d7}"));
        m_engine->waitUntilProcessingIsActive();
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        CFakeExternalSaver saver;
        QSignalSpy saved(m_engine.get(), &ProcessEngineSignals::fileSaveCompleted);
        const QString target = m_dir.filePath(QStringLiteral("external.tif"));
        QFile::remove(target);
        m_engine->saveOpenedFile(target, 90, false, false, Qov::kFileFormatTIFF, &saver);
        QCOMPARE(saver.target, target);
        QCOMPARE(saver.source, photoPath(kSmallPhoto));
        QVERIFY(!saver.parameters.GetValueForKey("ActiveCorrectionID").IsValid());
        QCOMPARE(QString::fromStdString(saver.parameters.GetValueForKey("OutputOrientation").AsString()),
                 QStringLiteral("90CW"));
        QCOMPARE(saved.count(), 0);
        emit saver.reports.batchFileProcessed(m_dir.filePath(QStringLiteral("other.tif")), true);
        QCOMPARE(saved.count(), 0);
        if (fileWritten)
            QVERIFY(QFile::copy(photoPath("olympus_c7070wz_rgb8.tif"), target));
        emit saver.reports.batchFileProcessed(target, reported);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), written);
        QCOMPARE(saved.at(0).at(1).value<Qov::FileFormat>(), written ? Qov::kFileFormatTIFF : Qov::kFileFormatUnknown);
        m_engine->waitUntilProcessingIsActive();
    }

    // A save renders the photo that was read, or nothing: the saver is handed the photo's file only
    // with the record of the file as read, and only while it is still that file, or where the saver
    // alone can say why the save cannot be (a save over a file another program put there, a photo no
    // longer open); the open photo whose file changed is written here from the picture in memory; a
    // save here never replaces a file another program put there, nor renders the photo open now in
    // place of the one it was asked of.
    void saveRendersThePhotoThatWasRead_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("overThePhoto");
        QTest::addColumn<bool>("nextPhotoOpen");
        QTest::addColumn<bool>("withSaver");
        QTest::addColumn<QString>("outcome"); // "saver", "here" or "refused"
        QTest::newRow("as read, through the saver") << false << false << false << true << "saver";
        QTest::newRow("replaced, through the saver") << true << false << false << true << "here";
        QTest::newRow("replaced, over it through the saver") << true << true << false << true << "saver";
        QTest::newRow("replaced, over it here") << true << true << false << false << "refused";
        QTest::newRow("as read, over it here") << false << true << false << false << "here";
        QTest::newRow("next photo open, through the saver") << false << false << true << true << "saver";
        QTest::newRow("next photo open, here") << false << false << true << false << "refused";
    }
    void saveRendersThePhotoThatWasRead()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, overThePhoto);
        QFETCH(bool, nextPhotoOpen);
        QFETCH(bool, withSaver);
        QFETCH(QString, outcome);
        const QString photo = m_dir.filePath(QStringLiteral("opened.jpg"));
        QFile::remove(photo);
        QVERIFY(QFile::copy(photoPath(kSmallPhoto), photo));
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QVERIFY(m_engine->openFile(photo));
        QVERIFY(rendered.wait(kWaitMs));
        m_engine->waitUntilProcessingIsActive();
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        m_engine->waitUntilProcessingIsActive();
        const SSaveSource source = m_engine->saveSource();
        QCOMPARE(source.path, photo);
        QVERIFY(source.identity);
        if (replaced)
            QVERIFY(QovTest::changeFromOutside(photo, QovTest::EOutsideChange::RenamedOver,
                                               photoPath("olympus_c7070wz_rgb8.tif")));
        const QByteArray there = QovTest::readFile(photo);
        if (nextPhotoOpen)
            openAndWait("canon_powershot_a85_orient8.jpg");
        const QString target = overThePhoto ? photo : m_dir.filePath(QStringLiteral("saved.jpg"));
        QFile::remove(m_dir.filePath(QStringLiteral("saved.jpg")));
        CFakeExternalSaver saver;
        QSignalSpy saved(m_engine.get(), &ProcessEngineSignals::fileSaveCompleted);
        m_engine->saveOpenedFile(source, target, 90, false, false, Qov::kFileFormatJPEG, withSaver ? &saver : nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count() + (saver.target.isEmpty() ? 0 : 1), 1, kWaitMs);
        if (outcome == QLatin1String("saver")) {
            // The saver gets the photo that was read, as it was shown, with its record.
            QCOMPARE(saver.source, photo);
            QCOMPARE(saver.target, target);
            QVERIFY(saver.identity && *saver.identity == *source.identity);
            QCOMPARE(QString::fromStdString(saver.parameters.GetValueForKey("OutputOrientation").AsString()),
                     QStringLiteral("90CW"));
            QCOMPARE(saved.count(), 0);
            emit saver.reports.batchFileProcessed(target, false);
        } else {
            QVERIFY(saver.target.isEmpty());
            QCOMPARE(saved.count(), 1);
            QCOMPARE(saved.at(0).at(0).toBool(), outcome == QLatin1String("here"));
        }
        m_engine->waitUntilProcessingIsActive();
        if (outcome == QLatin1String("here")) {
            // The picture in memory, turned: the small photo on its side.
            QCOMPARE(QImage(target).size(), QSize(331, 497));
        }
        if (target != photo || outcome != QLatin1String("here"))
            QCOMPARE(QovTest::readFile(photo), there);
    }

    // Without an open image nothing renders, queries answer their defaults and a sync save fails at once.
    void withoutImage()
    {
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QSignalSpy masks(m_engine.get(), &ProcessEngineSignals::loResMaskChanged);
        m_engine->processLoResAfterImage();
        m_engine->processHiResImage(false, QRectF(0, 0, 10, 10));
        m_engine->onCEPropertyFloatChanged("ExposureBias", 1.0);
        QVERIFY(!m_engine->rotateImageFromCurrentState(RotateClockwise));
        m_log.newLines();
        QVERIFY(!m_engine->saveOpenedFileSync(m_dir.filePath(QStringLiteral("x.jpg")), 90, false, false,
                                              Qov::kFileFormatJPEG, true));
        QVERIFY(!m_engine->processOpenedImageForPS());
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter(QStringLiteral("Pool is empty")).size(), 1);
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), &QovTest::CLogCapture::namesItsFunctionTwice),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        m_engine->processLoResMaskImage(std::nullopt);
        QCOMPARE(masks.count(), 1);
        QVERIFY(masks.at(0).at(0).value<QImage>().isNull());
        QCOMPARE(rendered.count(), 0);
        QVERIFY(!m_engine->isPictureLoaded());
        QCOMPARE(m_engine->getSizeOfProcessedAfterImage(), QSize(-1, -1));
        QCOMPARE(m_engine->getCurrentImageRotation().value(), 1);
        QCOMPARE(m_engine->zoomFactor(), 1.0);
        QCOMPARE(m_engine->inputImageSampleType(), Qov::SampleType(0));
        QVERIFY(m_engine->getHistogramData(true).isNull());
        QVERIFY(m_engine->getBeforeDictionary().isEmpty());
        QCOMPARE(CProcessEngine::orientationOfDictionary(Qov::Dictionary()).value(), 1);
        QVERIFY(!m_engine->getGrayLevelAtPoint(QPointF(1, 1)).has_value());
        QVERIFY(m_engine->getWhiteBalancePresets().empty());
        QVERIFY(m_engine->getBrushImage(BrushParameters{10, 50, 100}).isNull());
    }

    // Pixel queries of the open picture answer from the image.
    void pixelQueries()
    {
        openAndWait(kSmallPhoto);
        QCOMPARE(m_engine->getBrushImage(BrushParameters{10, 50, 100}).size(), QSize(21, 21));
        QCOMPARE(m_engine->getColorAtPoint(QPointF(100, 100)).Count(), 3);
        const std::optional<float> gray = m_engine->getGrayLevelAtPoint(QPointF(100, 100));
        QVERIFY(gray.has_value());
        QVERIFY(*gray >= 0.f && *gray <= 1.f);
    }

    // The mask of the local adjustment whose "Id" is the index is drawn; other ids draw nothing.
    void masks_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("second of three") << QStringList{"1", "3", "3"} << 3 << true;
        QTest::newRow("leading zero does not match") << QStringList{"03"} << 3 << false;
        QTest::newRow("no such id") << QStringList{"1"} << 2 << false;
        QTest::newRow("negative index") << QStringList{"1"} << -1 << false;
    }
    void masks()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, index);
        QFETCH(bool, drawn);
        openAndWait(kSmallPhoto);
        Qov::ValueArray adjustments;
        for (const QString& id : ids) {
            Qov::Dictionary element;
            element.SetValueForKey("Type", Qov::Value("LuminosityMask"));
            element.SetValueForKey("FadeInStart", Qov::Value(0.0));
            element.SetValueForKey("FadeInEnd", Qov::Value(0.0));
            element.SetValueForKey("FadeOutStart", Qov::Value(0.4));
            element.SetValueForKey("FadeOutEnd", Qov::Value(0.6));
            Qov::Dictionary blend;
            blend.SetValueForKey("Element", Qov::Value(element));
            Qov::Dictionary blendList;
            blendList.SetValueForKey("Elements", Qov::Value(Qov::ValueArray{Qov::Value(blend)}));
            Qov::Dictionary geometry;
            geometry.SetValueForKey("Element", Qov::Value(blendList));
            Qov::Dictionary adjustment;
            adjustment.SetValueForKey("Id", Qov::Value(id.toStdString()));
            adjustment.SetValueForKey("Geometry", Qov::Value(geometry));
            adjustments.Append(Qov::Value(adjustment));
        }
        m_engine->onCEPropertyValueArrayChanged("LocalParameters", adjustments);
        m_engine->waitUntilProcessingIsActive();

        QSignalSpy loRes(m_engine.get(), &ProcessEngineSignals::loResMaskChanged);
        QSignalSpy hiRes(m_engine.get(), &ProcessEngineSignals::hiResMaskChanged);
        m_engine->processHiResMaskImage(QRectF(400, 300, 200, 100));
        m_engine->processLoResMaskImage(index);
        QVERIFY(settle());
        if (!drawn) {
            QCOMPARE(loRes.count(), 0);
            QCOMPARE(hiRes.count(), 0);
            return;
        }
        QCOMPARE(loRes.count(), 1);
        const QImage mask = loRes.at(0).at(0).value<QImage>();
        QCOMPARE(mask.size(), QSize(497, 331));
        QCOMPARE(loRes.at(0).at(1).toSize(), QSize(497, 331));
        // A mask is grey, not the photograph.
        const QImage rgb = mask.convertToFormat(QImage::Format_RGB888);
        const uchar* pixel = rgb.constScanLine(rgb.height() / 2) + 3 * (rgb.width() / 2);
        QCOMPARE(pixel[0], pixel[1]);
        QCOMPARE(pixel[1], pixel[2]);
        QVERIFY(QovTest::meanDifference(mask, m_firstAfter.toImage()) > 5);
        // The luminosity range covers the dark tones only: the mask is white there and black on the
        // light ones.
        int white = 0;
        int black = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const uchar* row = rgb.constScanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                white += row[3 * x] >= 250;
                black += row[3 * x] <= 5;
            }
        }
        QVERIFY2(white > 100 && black > 100, qPrintable(QString("white %1, black %2").arg(white).arg(black)));
        // The full-resolution mask of the stored region is clipped to the picture.
        QCOMPARE(hiRes.count(), 1);
        QCOMPARE(hiRes.at(0).at(1).toSize(), QSize(97, 31));
        QCOMPARE(hiRes.at(0).at(2).toPointF(), QPointF(400, 300));
        QCOMPARE(hiRes.at(0).at(0).value<QImage>().size(), QSize(97, 31));
    }

    // Crop and horizon setters write once and render once.
    void cropAndHorizon()
    {
        openAndWait(kSmallPhoto);
        const Qov::ValueArray crop{Qov::Value(0.1), Qov::Value(0.1), Qov::Value(0.5), Qov::Value(0.5)};
        QVERIFY(m_engine->setCropRect(crop));
        QVERIFY(!m_engine->setCropRect(crop));
        QVERIFY(m_engine->getAfterParameters().GetValueForKey("CropRect").AsValueArray() == crop);
        // A frame without area or with a number that is none is refused; the crop stays.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const Qov::ValueArray& refused :
             {Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(0.0), Qov::Value(0.0)},
              Qov::ValueArray{Qov::Value(0.2), Qov::Value(0.2), Qov::Value(0.5), Qov::Value(-0.1)},
              Qov::ValueArray{Qov::Value(nan), Qov::Value(0.0), Qov::Value(0.5), Qov::Value(0.5)}}) {
            QVERIFY(!m_engine->setCropRect(refused));
            QVERIFY(m_engine->getAfterParameters().GetValueForKey("CropRect").AsValueArray() == crop);
        }
        QVERIFY(m_engine->setCropRect(m_engine->jobsPool()->defaultCropRect()));
        QVERIFY(!m_engine->getAfterParameters().GetValueForKey("CropRect").IsValid());
        // A crop drawn on the turned picture is stored in the image's frame and given back as drawn.
        QSignalSpy completed(m_engine.get(), &CProcessEngine::rotationCompleted);
        QVERIFY(m_engine->rotateImageFromCurrentState(RotateClockwise));
        QVERIFY(completed.wait(kWaitMs));
        const Qov::ValueArray drawn{Qov::Value(0.0), Qov::Value(0.25), Qov::Value(0.5), Qov::Value(0.5)};
        QVERIFY(m_engine->setCropRect(drawn));
        QVERIFY(m_engine->getCropRect(true, false) == drawn);
        QVERIFY(!(m_engine->getAfterParameters().GetValueForKey("CropRect").AsValueArray() == drawn));
        m_engine->setKeystoningHorizon(0.5);
        QCOMPARE(m_engine->getKeystoningHorizon(false), 0.5);
        m_engine->setKeystoningHorizon(0);
        QVERIFY(!m_engine->getAfterParameters().GetValueForKey("KeystoningHorizon").IsValid());
        m_engine->waitUntilProcessingIsActive();
    }

    // Every picture starts with the automatic crop and every render carries it. A square ratio
    // chosen in the crop tool leaves the whole picture on screen while the tool is shown; the
    // frame applied where the tool proposes it (the automatic crop, so no rectangle is stored)
    // renders the square.
    void automaticCropIsRendered()
    {
        m_log.newLines();
        openAndWait(kSmallPhoto);
        QCOMPARE(m_firstAfter.size(), QSize(497, 331));
        QVERIFY(m_engine->getAfterParameters().GetValueForKey("CropAuto").AsBool());
        const auto afterRenderOf = [this](const std::function<void()>& change) {
            QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
            change();
            return settle() ? EngineTest::lastAfterImage(rendered).size() : QSize();
        };
        const QString cropTool = CorrectionToolIds::kCrop.toString();
        QCOMPARE(afterRenderOf([&] {
                     m_engine->onCEPropertyStringChanged("ActiveCorrectionID", cropTool);
                     m_engine->onCEPropertyFloatChanged("CropRatio", 1.0);
                 }),
                 QSize(497, 331));
        QCOMPARE(afterRenderOf([&] {
                     m_engine->setCropRect(m_engine->jobsPool()->defaultCropRect());
                     m_engine->onCEPropertyStringChanged("ActiveCorrectionID", QString());
                 }),
                 QSize(331, 331));
        QVERIFY(!m_engine->getAfterParameters().GetValueForKey("CropRect").IsValid());
        QCOMPARE(m_log.countNew(QStringLiteral("At least auto crop must be always applied")), 0);
    }

    // The lo-res scale keeps the cropped picture at least as large as the target.
    void lowResScale_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<double>("cropWidth");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("scale");
        QTest::newRow("small image") << QSize(480, 320) << 1.0 << QSize(500, 500) << 0;
        QTest::newRow("6000x4000 whole") << QSize(6000, 4000) << 1.0 << QSize(500, 500) << 3;
        QTest::newRow("6000x4000 half crop") << QSize(6000, 4000) << 0.5 << QSize(500, 500) << 2;
        QTest::newRow("empty target") << QSize(6000, 4000) << 1.0 << QSize(0, 500) << 0;
    }
    void lowResScale()
    {
        QFETCH(QSize, full);
        QFETCH(double, cropWidth);
        QFETCH(QSize, target);
        QFETCH(int, scale);
        const Qov::ValueArray whole{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(1.0), Qov::Value(1.0)};
        const Qov::ValueArray current{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(cropWidth), Qov::Value(cropWidth)};
        QCOMPARE(CProcessEngineTask::calculateLowResScale(target, full, whole, current), scale);
    }

private:
    // Waits until the engine is idle and has every result of its work (see settleProcessing()), so
    // that a test can check that no more came.
    bool settle()
    {
        return settleProcessing([this] { return m_engine->isProcessingActive(); });
    }

    void openAndWait(const char* photo)
    {
        QSignalSpy rendered(m_engine.get(), &CProcessEngine::loResImagesRendered);
        QVERIFY(m_engine->openFile(photoPath(photo)));
        QVERIFY(rendered.wait(kWaitMs));
        m_engine->waitUntilProcessingIsActive();
        m_firstAfter = EngineTest::lastAfterImage(rendered);
        QVERIFY(!m_firstAfter.isNull());
    }

    QovTest::CLogCapture m_log{QStringLiteral("tst_processEngine")};
    QTemporaryDir m_dir;
    std::unique_ptr<CProcessEngine> m_engine;
    QPixmap m_firstAfter;
};

QOV_TEST_MAIN(CProcessEngineTest)
#include "tst_processEngine.moc"
