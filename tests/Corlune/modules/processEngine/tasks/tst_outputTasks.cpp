/*
 * Runs the tasks that produce output from an opened image: saving to a file, handing pixels to a
 * host, snapshots, preset thumbnails and prints. A test usually builds a jobs pool with a
 * recording receiver, adds a task and waits until the receiver has counted its result, then
 * compares the record or the written file with what the photo should give. Rules that need no
 * rendering are read straight from a task that is never queued. Where the order of tasks matters,
 * a blocking task holds the processing thread until the queue is set up. The log and the session
 * are shared by all tests.
 */
#include "../dummyTasks.h"
#include "../engineTestSupport.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/tasks/PhotoshopSaveTask.h>
#include <processEngine/tasks/PrintTask.h>
#include <processEngine/tasks/SaveTasks.h>
#include <processEngine/tasks/SnapshotTasks.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <vqPresets/presetUtils.h>

#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/ImageLoading.h>
#include <Qov/Metadata.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// Full path of a test photo, for tests that copy the file itself instead of opening it through the
// session.
QString photoPath(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

// The document engine's side of the tasks: records every result.
class CRecordingReceiver : public QObject,
                           public IProcessingStateReceiver,
                           public ISaveResultReceiver,
                           public IOutputResultReceiver
{
    Q_OBJECT
public:
    // The processing signals are counted apart from the results, since some tasks deliver a result
    // without sending any of them.
    int started = 0;
    int errors = 0;
    int finished = 0;
    int saveFailures = 0;
    QList<Qov::FileFormat> savedFormats;
    // Each entry pairs the id the task was created with and the size of the image that arrived, so
    // a test can check both what was rendered and for whom.
    QList<QPair<QUuid, QSize>> snapshots;
    QList<QPair<QString, QSize>> thumbnails;
    QList<QImage> thumbnailImages;
    // Filled in step with thumbnails and thumbnailImages, so the same index means the same
    // thumbnail in all three lists.
    QList<quint64> thumbnailVersions;
    QList<PixelDataPtr> prints;
    // Snapshot images and thumbnails that arrived on another thread than the receiver's.
    int imagesOffReceiverThread = 0;

    // The number the tests wait on: failures and deliveries of every kind, so a wait ends on a
    // failed save too and need not run into its timeout. One failed save and two thumbnails give
    // 3. Processing errors are not included, so an error alone does not end a wait.
    int results() const
    {
        return saveFailures + int(savedFormats.size() + snapshots.size() + thumbnails.size() + prints.size());
    }

    void onProcessingStarted(const QovImageProxyWeakPtr&) override { ++started; }
    void onProcessingError(const QovImageProxyWeakPtr&, int) override { ++errors; }
    void onProcessingFinished(const QovImageProxyWeakPtr&) override { ++finished; }
    void onSaveFailed(const QovImageProxyWeakPtr&) override { ++saveFailures; }
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr&, Qov::FileFormat format) override
    {
        savedFormats.append(format);
    }
    void onImageForSnapshotCreated(const QovImageProxyWeakPtr&, const QUuid& id, const QImage& snapshot) override
    {
        // thread() is the thread the receiver lives in. A directly called slot would run on the
        // emitter's thread instead and be counted here.
        imagesOffReceiverThread += QThread::currentThread() == thread() ? 0 : 1;
        snapshots.append({id, snapshot.size()});
    }
    void onThumbnailCreated(const QovImageProxyWeakPtr&, const QString& id, const QImage& thumbnail,
                            quint64 version) override
    {
        imagesOffReceiverThread += QThread::currentThread() == thread() ? 0 : 1;
        thumbnails.append({id, thumbnail.size()});
        thumbnailImages.append(thumbnail);
        thumbnailVersions.append(version);
    }
    void onPrintImageCreated(const QovImageProxyWeakPtr&, const PixelDataPtr& pixels) override
    {
        // Keeps the shared pointer to the pixels, so a test can still read the print after the
        // handler has returned.
        prints.append(pixels);
    }
};

// An open image of a given size and crop, for the scale rule.
class CSizedImageProvider : public IImageProcessingDataProvider
{
public:
    QSize size;
    // Crops are fractions of the picture, left, top, width and height; the default covers all of
    // it.
    QRectF defaultCrop{0, 0, 1, 1};
    QRectF crop{0, 0, 1, 1};

    QSize imageSize() const override { return size; }
    // The pointer is never set, so a task on this provider has a size and a crop but no picture.
    // That is enough for the scale arithmetic, not for rendering.
    const QovImageProxyPtr& initialImage() const override { return m_image; }
    Qov::Dictionary beforeDictionary() const override { return {}; }
    Qov::Dictionary afterDictionary() const override { return {}; }
    const Qov::CalibrationModule* cafModule() const override { return nullptr; }
    Qov::ValueArray defaultCropRect() const override { return CeUtils::qRectFToQovCrop(defaultCrop); }
    // Both arguments are ignored: the same crop is returned whatever the caller asks for.
    Qov::ValueArray getCropRect(bool, bool) const override { return CeUtils::qRectFToQovCrop(crop); }
    int currentOrientation() const override { return 1; }
    int imageOrientation() const override { return 1; }
    int processingOptions() const override { return 0; }
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override { isRaw = isPocketa = isKind2 = false; }
    double zoomFactor() const override { return 1; }
    double keystoningHorizon(bool) const override { return 0; }
    Qov::Dictionary removeDefaultParameters(const Qov::Dictionary& parameters) const override { return parameters; }

private:
    QovImageProxyPtr m_image;
};

// What a saved file holds.
struct SavedFile
{
    // The defaults are values no good file has (an invalid size, orientation 0, 0 bits), so a file
    // that could not be read fails the comparisons.
    QSize size;
    int orientation = 0;
    int bitsPerSample = 0;
    std::string software;
    std::vector<uint8_t> icc;
};

// Reads back only the metadata, not the pixels. If it cannot be loaded, the result keeps its
// defaults and the caller's checks report the failure.
SavedFile readSavedFile(const QString& path)
{
    SavedFile saved;
    Qov::ImageStatus status;
    const auto metadata = Qov::Metadata::LoadMetadata(path.toStdString(), status);
    if (!metadata)
        return saved;
    const Qov::Size size = metadata->GetRGBImageSize();
    saved.size = QSize(size.Width(), size.Height());
    saved.orientation = metadata->GetExifOrientation();
    saved.bitsPerSample = metadata->GetBitsPerSample();
    // A tag value can be of several types; the text is taken only if the tag really holds a
    // string, otherwise software stays empty.
    if (const auto software = metadata->GetTagItem(Qov::Metadata::kTagSoftware))
        if (const auto* text = std::get_if<std::string>(&*software))
            saved.software = *text;
    if (const auto exif = metadata->GetExifRepresentation())
        saved.icc = exif->GetICCProfileBytes();
    return saved;
}

// The embedded profile of an opened image, or an empty vector if it has no Exif data. The save
// test reads an empty result as a photo without a profile.
std::vector<uint8_t> iccOf(const QovImageProxyPtr& image)
{
    const auto exif = image->image()->GetMetadata()->GetExifRepresentation();
    return exif ? exif->GetICCProfileBytes() : std::vector<uint8_t>();
}

} // namespace

// Groups the tests by kind of output: file saves, the host hand-back, snapshots and thumbnails,
// the scale rule and prints. The last slot checks the log of all those before it, so a new test
// belongs above that slot.
class COutputTasksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The capture starts before the engine, so the lines logged while the engine starts are
        // checked by the last slot as well.
        m_log.start();
        m_session.startRenderEngine();
        // Preset thumbnails take their settings from the catalogue.
        CPresetUtils::installPresetLibraryLookup();
    }

    void cleanupTestCase() { m_session.stop(); }

    void savesJpegAndTiffWithMetadata_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("eightBit");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::newRow("jpeg") << "canon_eos_6d_adobergb_small.jpg"
                              << "out.jpg" << true << int(Qov::kFileFormatJPEG) << 8;
        QTest::newRow("tiff 8") << "canon_eos_6d_adobergb_small.jpg"
                                << "out.tif" << true << int(Qov::kFileFormatTIFF) << 8;
        // The two spellings .tif and .tiff both appear among the rows, and eight and sixteen bits
        // are asked for with the same source photo.
        QTest::newRow("tiff 16") << "canon_eos_6d_adobergb_small.jpg"
                                 << "out.tiff" << false << int(Qov::kFileFormatTIFF) << 16;
        // An 8-bit source saved with 16 bits: the depth of the file follows the request and not
        // the source.
        QTest::newRow("tiff 16 from tiff") << "olympus_c7070wz_rgb8.tif"
                                           << "olympus.tif" << false << int(Qov::kFileFormatTIFF) << 16;
        QTest::newRow("jpeg from raw") << "canon_eos_6d_linear.dng"
                                       << "raw.jpg" << true << int(Qov::kFileFormatJPEG) << 8;
        // The only row whose saved width and height are swapped against the source.
        QTest::newRow("jpeg turned by orientation 8") << "canon_powershot_a85_orient8.jpg"
                                                      << "turned.jpg" << true << int(Qov::kFileFormatJPEG) << 8;
    }

    void savesJpegAndTiffWithMetadata()
    {
        // Saving the opened photo writes the file with orientation 1, the photo's profile and our software tag.
        QFETCH(QString, photo);
        QFETCH(QString, file);
        QFETCH(bool, eightBit);
        QFETCH(int, format);
        QFETCH(int, bits);
        const QovImageProxyPtr image = QovTest::CProgramSession::loadPhoto(photo.toLatin1().constData());
        QVERIFY(image);
        CRecordingReceiver receiver;
        const QString path = m_session.dir.filePath(file);
        {
            // The document engine keeps the photo's own orientation in the after parameters.
            Qov::Dictionary after;
            // Without this entry the pool would get no orientation for a turned photo, and the
            // swapped size expected below would not be asked for.
            CeUtils::setOutputOrientation(after, ImageOrientation(image->metadata()->GetExifOrientation()));
            CProcessEngineJobsPool pool(image, &receiver, nullptr, after);
            // The last argument is -1 where no format is requested; the format then follows the
            // extension of the path, as the rows expect.
            pool.addTask(new CProcessEngineSaveToFileTask(&pool, path, 92, true, eightBit, -1));
            // The wait stays inside the block because the pool is destroyed at its end, and the
            // task works through a pointer to that pool.
            QTRY_COMPARE_WITH_TIMEOUT(receiver.results(), 1, 30000);
        }
        QCOMPARE(receiver.saveFailures, 0);
        QCOMPARE(receiver.savedFormats, QList<Qov::FileFormat>{Qov::FileFormat(format)});
        QCOMPARE(receiver.started, 1);
        // The end of processing is posted after the result.
        QTRY_COMPARE(receiver.finished, 1);

        const SavedFile saved = readSavedFile(path);
        const Qov::Size source = image->metadata()->GetRGBImageSize();
        const int sourceOrientation = image->metadata()->GetExifOrientation();
        // Exif orientations 5 to 8 include a quarter turn, so width and height change places. The
        // saved pixels are already turned, which is why the file must say orientation 1: keeping 8
        // would make a viewer turn the picture again.
        const bool turned = sourceOrientation >= 5;
        QCOMPARE(saved.size, turned ? QSize(source.Height(), source.Width()) : QSize(source.Width(), source.Height()));
        QCOMPARE(saved.orientation, 1);
        // Read from the file, so it shows the depth really written and not the one requested.
        QCOMPARE(saved.bitsPerSample, bits);
        QCOMPARE(saved.software, std::string("Qov Tintora 7"));
        // The photo's own profile; sRGB for a photo without one.
        const std::vector<uint8_t> sourceIcc = iccOf(image);
        const QString expectedProfile = sourceIcc.empty() ? QStringLiteral("sRGB")
                                                          : QovTest::profileDescription(sourceIcc);
        QVERIFY2(QovTest::profileDescription(saved.icc).contains(expectedProfile),
                 qPrintable(QovTest::profileDescription(saved.icc)));
    }

    void givenFormatIsReportedAsWritten()
    {
        // A format that disagrees with the extension is reported as the format really written.
        CRecordingReceiver receiver;
        const QString path = m_session.dir.filePath(QStringLiteral("asked-tiff.jpg"));
        {
            CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
            // Asks for TIFF with a .jpg path. The extension decides, so the receiver must be told
            // JPEG.
            pool.addTask(new CProcessEngineSaveToFileTask(&pool, path, 90, false, true, Qov::kFileFormatTIFF));
            QTRY_COMPARE_WITH_TIMEOUT(receiver.results(), 1, 30000);
        }
        QCOMPARE(receiver.savedFormats, QList<Qov::FileFormat>{Qov::kFileFormatJPEG});
        // Looks at the file itself, so the reported format is compared with the content and not
        // just with the request.
        QCOMPARE(Qov::GetFileFormat(path.toStdString()), Qov::kFileFormatJPEG);
    }

    void refusedWriteFailsAndKeepsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("empty path") << QString();
        // The parent folders do not exist and the save must not create them.
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/out.jpg");
        QTest::newRow("unknown extension") << QStringLiteral("out.bmp");
    }

    void refusedWriteFailsAndKeepsNothing()
    {
        // A save the framework refuses ends in one saveFailed and no completion.
        QFETCH(QString, file);
        CRecordingReceiver receiver;
        // An empty name has to stay an empty path; joined to the session's folder it would no
        // longer test the empty case.
        const QString path = file.isEmpty() ? QString() : m_session.dir.filePath(file);
        {
            CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
            pool.addTask(new CProcessEngineSaveToFileTask(&pool, path, 90, false, true, -1));
            QTRY_COMPARE_WITH_TIMEOUT(receiver.results(), 1, 30000);
        }
        // Lets the processing thread finish what it still has, so a late second result would be in
        // the counts checked below.
        QVERIFY(drainProcessingThread());
        QCOMPARE(receiver.saveFailures, 1);
        QVERIFY(receiver.savedFormats.isEmpty());
        // A refused save must not leave a partial file behind. With an empty path there is no file
        // to look for.
        if (!path.isEmpty())
            QVERIFY(!QFile::exists(path));
    }

    void externalSaveCountsOnlyAFreshImageFile_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::addColumn<QString>("whatTheSaverDid");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file written") << false << "write photo" << true;
        // The file is there both before and after, so its mere existence cannot be the answer; the
        // watch has to notice that it was replaced.
        QTest::newRow("existing file rewritten") << true << "write photo" << true;
        QTest::newRow("nothing written") << false << "nothing" << false;
        // A good image is there, but it is the old one, so it must not count as a save.
        QTest::newRow("existing file left alone") << true << "nothing" << false;
        QTest::newRow("no image written") << false << "write text" << false;
        QTest::newRow("empty file written") << false << "write empty" << false;
    }

    void externalSaveCountsOnlyAFreshImageFile()
    {
        // A save by the saver program counts only when a fresh, readable image file is there.
        QFETCH(bool, existsBefore);
        QFETCH(QString, whatTheSaverDid);
        QFETCH(bool, written);
        // The row's name is part of the file name, so a file left by one row cannot be taken for
        // the result of another.
        const QString path = m_session.dir.filePath(QStringLiteral("external-%1.jpg").arg(QTest::currentDataTag()));
        const QString photo = photoPath("canon_eos_6d_adobergb_small.jpg");
        if (existsBefore) {
            // Another photo than the one written later, so a rewritten file differs in content
            // from the old one.
            QVERIFY(QFile::copy(photoPath("canon_powershot_a85_orient8.jpg"), path));
            // QFile::copy also copies the permissions. If the test photo is read-only, the copy
            // would be too, and replacing it could fail.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Has to be created before the saver's step: writtenSince() answers for what happened to
        // the path after this point.
        const CSaveTargetWatch watch(path);
        if (whatTheSaverDid == QLatin1String("write photo")) {
            // QFile::copy does not overwrite, so an existing target is removed first. On a fresh
            // path the removal fails without harm, and its result is ignored.
            QFile::remove(path);
            QVERIFY(QFile::copy(photo, path));
        } else if (whatTheSaverDid != QLatin1String("nothing")) {
            // Opening for writing creates the file, so "write empty" needs nothing more and leaves
            // 0 bytes. The file is closed at the end of this block, before the watch reads the
            // path, so the text is on disk by then.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (whatTheSaverDid == QLatin1String("write text"))
                file.write("not an image");
        }
        QCOMPARE(watch.writtenSince(), written);
        // A watch on an empty path never reports a save.
        QVERIFY(!CSaveTargetWatch(QString()).writtenSince());
    }

    void photoshopWaiterGetsThePixels_data()
    {
        QTest::addColumn<bool>("eightBit");
        QTest::addColumn<int>("sampleType");
        // The sample type follows the flag given to the task and not the photo, which is the same
        // in both rows.
        QTest::newRow("8-bit source") << true << int(Qov::kSampleTypeUInt8);
        QTest::newRow("16-bit source") << false << int(Qov::kSampleTypeHost16);
    }

    void photoshopWaiterGetsThePixels()
    {
        // The host hand-back waits for the full-size pixels of the host's sample type.
        QFETCH(bool, eightBit);
        QFETCH(int, sampleType);
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        auto* task = new CProcessEngineSavePSImageTask(&pool, eightBit);
        // The waiter is attached before the task is queued; the other way round the task could
        // finish before anyone listened.
        CProcessEngineSavePSImageWaiter waiter(task);
        pool.addTask(task);
        // Blocks until the task has ended. Only after true does result() hold pixels.
        QVERIFY(waiter.wait());
        QVERIFY(waiter.result());
        QCOMPARE(int(waiter.result()->GetSampleType()), sampleType);
        QCOMPARE(QSize(waiter.result()->Width(), waiter.result()->Height()), QSize(497, 331));
    }

    void photoshopWaiterEndsWhenItsTaskIsDropped()
    {
        // A host save dropped unrun (its job stopped) ends the wait with failure instead of hanging.
        // The processing thread is held until the job is stopped, so the save cannot run first.
        CTaskJournal journal;
        CProcessEngineJob blockerJob(QSharedPointer<IQovAgentProvider>(), nullptr);
        // The blocker runs in a job of its own, so stopping the pool's output job below does not
        // touch it.
        startBlockingTask(blockerJob, journal, QStringLiteral("blocker"));
        // Waits until the blocker is really running; before that the processing thread could still
        // pick the save first.
        QTRY_VERIFY(CDummyTask::started.load());
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        auto* task = new CProcessEngineSavePSImageTask(&pool, true);
        CProcessEngineSavePSImageWaiter waiter(task);
        pool.addTask(task);
        // Must come before the release: once the thread is free the save could run and the wait
        // would succeed.
        pool.outputJob().stop(false);
        CDummyTask::released.store(true);
        QVERIFY(!waiter.wait());
        // A failed wait leaves no pixels, so a caller cannot mistake old data for a result.
        QVERIFY(!waiter.result());
    }

    void photoshopWaiterEndsWhenReplacedByAnotherSave()
    {
        // A newer save (same id) replaces the queued host save; the host's wait ends with failure.
        CTaskJournal journal;
        CProcessEngineJob blockerJob(QSharedPointer<IQovAgentProvider>(), nullptr);
        startBlockingTask(blockerJob, journal, QStringLiteral("blocker"));
        QTRY_VERIFY(CDummyTask::started.load());

        CRecordingReceiver receiver;
        CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
        auto* task = new CProcessEngineSavePSImageTask(&pool, true);
        CProcessEngineSavePSImageWaiter waiter(task);
        // Both saves are put on the output job directly, so the second meets the first in the same
        // queue while the blocker still holds the thread.
        pool.outputJob().addTask(task, QVariant(), true);
        const QString path = m_session.dir.filePath(QStringLiteral("replacing.jpg"));
        pool.outputJob().addTask(new CProcessEngineSaveToFileTask(&pool, path, 90, false, true, -1), QVariant(), true);
        // Released only when both saves are queued, since a save that has already begun would no
        // longer be a queued one to replace.
        CDummyTask::released.store(true);
        QVERIFY(!waiter.wait());
        // The replacing save must still run to its end: dropping the first one may not take the
        // second along.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.savedFormats.size(), 1, 30000);
    }

    void photoshopFailureReachesOnlyTheWaiter()
    {
        // A failed host render ends the wait with false and is not reported to the engine as a failed file save.
        CRecordingReceiver receiver;
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        // This task lives on the stack and is never queued; the test emits its failure signal by
        // hand.
        CProcessEngineSavePSImageTask task(&pool, true);
        CProcessEngineSavePSImageWaiter waiter(&task);
        task.connectResultSignals(&receiver);
        // The emission is posted and not made at once, so it happens when this thread next handles
        // events, after the receiver and the waiter are both connected.
        QMetaObject::invokeMethod(
            &task, [&task] { emit task.saveFailed(task.initialImage()); }, Qt::QueuedConnection);
        QVERIFY(!waiter.wait());
        // Gives a queued delivery to the receiver the chance to arrive, so that the zero below is
        // not just a matter of timing.
        QCoreApplication::processEvents();
        QCOMPARE(receiver.saveFailures, 0);
    }

    void photoshopWaiterWithoutTaskAnswersFalse()
    {
        // A waiter built without a task does not wait.
        CProcessEngineSavePSImageWaiter waiter(nullptr);
        // There is no task whose end could wake the waiter, so waiting here would never finish.
        QVERIFY(!waiter.wait());
    }

    void snapshotAndThumbnailRenderAtTheirSizes_data()
    {
        QTest::addColumn<QSize>("thumbnailSize");
        QTest::addColumn<QSize>("expected");
        // 497 x 331 for at least 100 x 100: ratio 4.97 -> 5 -> n 3, 62 < 100 -> n 2.
        QTest::newRow("100 x 100") << QSize(100, 100) << QSize(124, 83);
        QTest::newRow("size 0 is full scale") << QSize(0, 0) << QSize(497, 331);
        // A target larger than the photo does not enlarge it; the result stays at full size.
        QTest::newRow("larger than the photo") << QSize(800, 800) << QSize(497, 331);
    }

    void snapshotAndThumbnailRenderAtTheirSizes()
    {
        // A snapshot renders at least 500 px (the whole small photo); a thumbnail at its reduction.
        QFETCH(QSize, thumbnailSize);
        QFETCH(QSize, expected);
        CRecordingReceiver receiver;
        const QUuid snapshot = QUuid::createUuid();
        CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEngineSnapshotTask(&pool, snapshot, Qov::Dictionary()));
        // The 42 is a version the caller picks; it must come back unchanged with the thumbnail so
        // the caller can match the two.
        pool.addTask(new CProcessEnginePresetThumbnailTask(&pool, QStringLiteral("MagentaFringe"), thumbnailSize, 42));
        // Two results are expected, the snapshot and the thumbnail. They are kept in separate
        // lists, so their order of arrival does not matter.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.results(), 2, 30000);
        QCOMPARE(receiver.snapshots.value(0).first, snapshot);
        QCOMPARE(receiver.snapshots.value(0).second, QSize(497, 331));
        QCOMPARE(receiver.thumbnails.value(0).first, QStringLiteral("MagentaFringe"));
        const QSize got = receiver.thumbnails.value(0).second;
        // One pixel of leeway on each side allows for rounding when the picture is reduced.
        QVERIFY2(qAbs(got.width() - expected.width()) <= 1 && qAbs(got.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
        QCOMPARE(receiver.thumbnailVersions, QList<quint64>{42});
        // The images made on the processing thread are handed over on the receiver's.
        QCOMPARE(receiver.imagesOffReceiverThread, 0);
        // Neither emits the processing signals.
        QCOMPARE(receiver.started, 0);
    }

    void workerThumbnailEqualsTheProcessingThreadRender_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSize>("size");
        QTest::newRow("colour film, light leak, grain") << "MagentaFringe" << QSize(100, 100);
        // The presets and sizes vary so that film, texture, leak, grain, frame and vignette are
        // each compared between the two ways of rendering.
        QTest::newRow("black and white film") << "KodakTriX400" << QSize(160, 100);
        QTest::newRow("texture, leak and grain") << "1917 - Light" << QSize(120, 80);
        QTest::newRow("frame, texture and vignette") << "SilentMovie" << QSize(170, 112);
    }

    void workerThumbnailEqualsTheProcessingThreadRender()
    {
        // A thumbnail of an opened image renders on the thumbnail workers, with agents of their own; it must
        // equal the same task run on the processing thread with the image's render agent.
        QFETCH(QString, preset);
        QFETCH(QSize, size);
        CRecordingReceiver receiver;
        CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEnginePresetThumbnailTask(&pool, preset, size, 1));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.thumbnailImages.size(), 1, 30000);
        // The output job is idle at this point, so the next task starts on the processing thread
        // with nothing else in its queue.
        QVERIFY(!pool.outputJob().isExecuting());
        // Adding the task to the output job directly goes round the pool's own choice of thread,
        // which would send it to the thumbnail workers again.
        pool.outputJob().addTask(new CProcessEnginePresetThumbnailTask(&pool, preset, size, 2), QVariant(), true);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.thumbnailImages.size(), 2, 30000);
        // Version 1 is the worker's render and 2 the one from the processing thread. The order
        // matters, as the images are picked by index below.
        QCOMPARE(receiver.thumbnailVersions, (QList<quint64>{1, 2}));
        QCOMPARE(receiver.imagesOffReceiverThread, 0);
        // One common format with three bytes per pixel lets the bytes be compared directly,
        // whatever format each render came in.
        const QImage worker = receiver.thumbnailImages.at(0).convertToFormat(QImage::Format_RGB888);
        const QImage ordinary = receiver.thumbnailImages.at(1).convertToFormat(QImage::Format_RGB888);
        QVERIFY(!ordinary.isNull());
        QCOMPARE(worker.size(), ordinary.size());
        int largest = 0;
        for (int y = 0; y < worker.height(); ++y) {
            // Compared row by row, because QImage may pad the end of a row and the padding bytes
            // carry no picture.
            const uchar* a = worker.constScanLine(y);
            const uchar* b = ordinary.constScanLine(y);
            for (int i = 0; i < worker.width() * 3; ++i)
                largest = qMax(largest, qAbs(int(a[i]) - int(b[i])));
        }
        // A difference of one step out of 255 in a channel is accepted as rounding; anything
        // larger means the two renders are not the same.
        QVERIFY2(largest <= 1, qPrintable(QStringLiteral("largest difference %1").arg(largest)));
    }

    void defaultThumbnailSignalsAndUnknownPresetRendersNothing()
    {
        // "default" announces its processing; a preset found nowhere gives no thumbnail at all,
        // and is not taken for a render whose settings lost their crop.
        m_log.newLines();
        CRecordingReceiver receiver;
        CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
        auto* unknown = new CProcessEnginePresetThumbnailTask(&pool, QStringLiteral("no-such-preset"), QSize(50, 50),
                                                              1);
        QCOMPARE(unknown->type(), int(PresetThumbnailTaskType));
        pool.addTask(unknown);
        auto* priority = new CProcessEnginePresetThumbnailTask(&pool, QStringLiteral("default"), QSize(50, 50), 2);
        // The name "default" alone gives the task its priority type; both tasks are built with the
        // same constructor and size.
        QCOMPARE(priority->type(), int(PriorityPresetThumbnailTaskType));
        pool.addTask(priority);
        // The unknown preset sends no result that could be waited for, so the test waits until
        // neither of the pool's jobs is busy.
        QVERIFY(settleProcessing([&pool] { return pool.isOutputJobBusy() || pool.isImageJobBusy(); }));
        QCOMPARE(receiver.thumbnails.size(), 1);
        QCOMPARE(receiver.thumbnails.value(0).first, QStringLiteral("default"));
        // One start and one finish, both from "default"; the unknown preset announces nothing.
        QCOMPARE(receiver.started, 1);
        QCOMPARE(receiver.finished, 1);
        const QStringList logged = m_log.newLines();
        // The refusal is logged exactly once and names the preset, the only trace such a task
        // leaves.
        QCOMPARE(logged.filter(QStringLiteral("no-such-preset: no thumbnail is rendered")).size(), 1);
        QCOMPARE(logged.filter(QStringLiteral("At least auto crop must be always applied")).size(), 0);
    }

    void thumbnailFollowsTheOpenImageFraming()
    {
        // A thumbnail carries the image's orientation, crop, horizon and ratio; its leak stays on the preset's
        // side, which the engine lays on the picture as it stands after the orientation.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary after;
        Qov::ValueArray crop;
        for (double v : {0.1, 0.1, 0.5, 0.5})
            crop.Append(Qov::Value(v));
        after.SetValueForKey("CropRect", Qov::Value(crop));
        after.SetValueForKey("CropRatio", Qov::Value("3:2"));
        after.SetValueForKey("KeystoningHorizon", Qov::Value(2.5));
        // The framing is put into the render state before the task is created, and the task must
        // take it from there and not from its preset.
        pool.renderState().afterSide().setParameters(after);
        pool.renderState().setCurrentOrientation(6);

        // Never queued: the settings it would render with are read directly.
        CProcessEnginePresetThumbnailTask task(&pool, QStringLiteral("MagentaFringe"), QSize(100, 100), 1);
        const Qov::Dictionary dictionary = task.getDictionaryParameters();
        QCOMPARE(dictionary.GetValueForKey("EdgeTexturingPosition").AsString(), std::string("Right"));
        QVERIFY(dictionary.GetValueForKey("OutputOrientation").IsValid());
        QCOMPARE(dictionary.GetValueForKey("CropActive").AsBool(), true);
        // The four values must arrive as a whole, and the third one, the width of 0.5, shows that
        // they are the image's and not a full crop.
        QCOMPARE(dictionary.GetValueForKey("CropRect").AsValueArray().Count(), 4u);
        QCOMPARE(dictionary.GetValueForKey("CropRect").AsValueArray()[2].AsDouble(), 0.5);
        QCOMPARE(dictionary.GetValueForKey("KeystoningHorizon").AsDouble(), 2.5);
        QCOMPARE(dictionary.GetValueForKey("CropRatio").AsString(), std::string("3:2"));
        // Noise reduction is switched off in a thumbnail's settings.
        QCOMPARE(dictionary.GetValueForKey("NoiseActive").AsBool(), false);

        // With the crop tool active, option 4 is cleared.
        after.SetValueForKey("ActiveCorrectionID", Qov::Value(CorrectionToolIds::kCrop.toString().toStdString()));
        // The dictionary was changed after it had been handed over, so it is set again and a
        // second task is built on the new state.
        pool.renderState().afterSide().setParameters(after);
        CProcessEnginePresetThumbnailTask cropping(&pool, QStringLiteral("MagentaFringe"), QSize(100, 100), 1);
        QCOMPARE(cropping.processingOptions() & 4, 0);
    }

    void lowResScaleKeepsTheCroppedPictureLargeEnough_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("scale");
        // 480 is already below the target of 500, so any halving would make it worse and the scale
        // stays 0.
        QTest::newRow("small picture") << QSize(480, 320) << QRectF(0, 0, 1, 1) << QSize(500, 500) << 0;
        // Ratio 12 gives 4 halvings, 6000 / 16 = 375 < 500, so 3.
        QTest::newRow("6000 x 4000 whole") << QSize(6000, 4000) << QRectF(0, 0, 1, 1) << QSize(500, 500) << 3;
        // The crop leaves 3000 x 2000. A quarter is 750 x 500, which still fills the target; an
        // eighth is 375 x 250, which does not, so 2.
        QTest::newRow("6000 x 4000, half crop")
            << QSize(6000, 4000) << QRectF(0.25, 0.25, 0.5, 0.5) << QSize(500, 500) << 2;
        // A target without a width gives no ratio to work with, so the picture stays at full
        // scale.
        QTest::newRow("target without width") << QSize(6000, 4000) << QRectF(0, 0, 1, 1) << QSize(0, 500) << 0;
        // The height decides here: 100 / 2 = 50 is still at least 32, 100 / 4 = 25 is not, so one
        // halving, although the width would allow many more.
        QTest::newRow("thin picture keeps 32 px") << QSize(40000, 100) << QRectF(0, 0, 1, 1) << QSize(100, 10) << 1;
    }

    void lowResScaleKeepsTheCroppedPictureLargeEnough()
    {
        // The reduction keeps the cropped picture at least the target and 32 px a side.
        QFETCH(QSize, image);
        QFETCH(QRectF, crop);
        QFETCH(QSize, target);
        QFETCH(int, scale);
        CSizedImageProvider provider;
        provider.size = image;
        // Only the current crop changes; the default crop stays the whole picture, so the result
        // shows which of the two the rule uses.
        provider.crop = crop;
        const CProcessEngineSnapshotTask task(&provider, QUuid::createUuid(), Qov::Dictionary());
        // The scale is a number of halvings: 3 stands for an eighth of the width and height.
        QCOMPARE(task.calculateLowResScale(target), scale);
    }

    void sameSnapshotReplacesOnlyItsOwn()
    {
        // Snapshot tasks replace each other only for the same snapshot.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        const QUuid a = QUuid::createUuid();
        CProcessEngineSnapshotTask first(&pool, a, Qov::Dictionary());
        CProcessEngineSnapshotTask same(&pool, a, Qov::Dictionary());
        CProcessEngineSnapshotTask other(&pool, QUuid::createUuid(), Qov::Dictionary());
        // Compared by the snapshot's id and not by type alone; otherwise a queue holding two
        // snapshots would lose one of them.
        QVERIFY(first.hasSameId(&same));
        QVERIFY(!first.hasSameId(&other));
        QCOMPARE(first.type(), int(SnapshotTaskType));
    }

    void printParameters_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("outputSize");
        QTest::newRow("8 x 10") << 8.0 << 10.0 << 10.0;
        QTest::newRow("12 x 12") << 12.0 << 12.0 << 12.0;
        // The same two sides as the first row, swapped: the size is the longer one in either
        // order.
        QTest::newRow("landscape 10 x 8") << 10.0 << 8.0 << 10.0;
    }

    void printParameters()
    {
        // The print size becomes the long side at the resolution, cropped, bicubic.
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, outputSize);
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary after;
        // Switched off on purpose, so the check for true below proves that the print task turns
        // cropping on itself.
        after.SetValueForKey("CropActive", Qov::Value(false));
        pool.renderState().afterSide().setParameters(after);
        CProcessEnginePrintTask task(&pool, width, height, QStringLiteral("in"), 300);
        // The settings are read without rendering, so the print size need not match the small
        // photo.
        const Qov::Dictionary dictionary = task.getDictionaryParameters();
        QCOMPARE(dictionary.GetValueForKey("OutputSize").AsDouble(), outputSize);
        QCOMPARE(dictionary.GetValueForKey("OutputResolution").AsInt(), 300);
        QCOMPARE(dictionary.GetValueForKey("OutputResolutionUnit").AsString(), std::string("dpi"));
        QCOMPARE(dictionary.GetValueForKey("OutputInterpolation").AsString(), std::string("Bicubic"));
        QCOMPARE(dictionary.GetValueForKey("OutputSizeUnit").AsString(), std::string("in"));
        QCOMPARE(dictionary.GetValueForKey("CropActive").AsBool(), true);
        QCOMPARE(task.type(), int(PrintTaskType));
    }

    void printRendersThePrintSize()
    {
        // A 4 x 6 in print at 100 dpi renders 600 px on the long side.
        CRecordingReceiver receiver;
        CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
        pool.addTask(new CProcessEnginePrintTask(&pool, 4, 6, QStringLiteral("in"), 100));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.prints.size(), 1, 30000);
        const PixelDataPtr pixels = receiver.prints.value(0);
        QVERIFY(pixels);
        // The long side is 6 in * 100 dpi = 600 px. The photo is landscape, so this is the width,
        // although the print was given as 4 wide and 6 high; 600 * 331 / 497 is about 400.
        QCOMPARE(QSize(pixels->Width(), pixels->Height()), QSize(600, 400));
    }

    // Every line logged on the way names its function once: the logging
    // macro names it, so no message repeats the name.
    void noLineNamesItsFunctionTwice()
    {
        // Qt Test runs the slots in the order they are declared, so from the last place this check
        // sees the lines of all the tests above.
        const QStringList twice = m_log.linesNamingTheirFunctionTwice();
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
    }

private:
    // Declared before the session, so it is constructed first and destroyed last, and the capture
    // object exists for the whole life of the session.
    QovTest::CLogCapture m_log{QStringLiteral("tst_outputTasks")};
    QovTest::CProgramSession m_session;
};

// The moc file included below serves both Q_OBJECT classes defined in this source file, the
// receiver and the test class.
QOV_TEST_MAIN(COutputTasksTest)
#include "tst_outputTasks.moc"
