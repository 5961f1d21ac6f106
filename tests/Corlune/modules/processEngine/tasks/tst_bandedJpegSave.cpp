// A JPEG save renders in bands straight into the encoder; it must write the file that saving the
// whole render writes: same pixels, same EXIF, ICC profile and software tag, byte for byte.

#include "../engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/tasks/SaveTasks.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>
#include <Qov/Progress.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Compares the JPEG that CProcessEngineSaveToFileTask writes with one built from a whole render of
// the same edits, then stops that task at different moments to see what stays on disk. The
// comparison sends its saves through a job pool that reports to CSaveReceiver, whose counters tell
// success from failure. The cancel test runs the task directly and watches its signals instead.
// Both rely on one shared CProgramSession, whose render engine is started before the first test
// and stopped after the last.
class CSaveReceiver : public QObject, public IOutputResultReceiver
{
    Q_OBJECT
public:
    int failures = 0;
    int saved = 0;
    void onSaveFailed(const QovImageProxyWeakPtr&) override { ++failures; }
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr&, Qov::FileFormat) override { ++saved; }
    void onImageForSnapshotCreated(const QovImageProxyWeakPtr&, const QUuid&, const QImage&) override {}
    void onThumbnailCreated(const QovImageProxyWeakPtr&, const QString&, const QImage&, quint64) override {}
    void onPrintImageCreated(const QovImageProxyWeakPtr&, const PixelDataPtr&) override {}
};

Qov::ValueArray rect(double x, double y, double w, double h)
{
    Qov::ValueArray values;
    for (double v : {x, y, w, h})
        values.Append(Qov::Value(v));
    return values;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller
// comparing two files must also check that there is content.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CBandedJpegSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.startRenderEngine(); }
    void cleanupTestCase() { m_session.stop(); }

    void bandedSaveWritesTheWholeSavesFile_data();
    void bandedSaveWritesTheWholeSavesFile();
    void cancelledSaveKeepsTheOldFile_data();
    void cancelledSaveKeepsTheOldFile();

private:
    // Saves the open photo with `after` through the engine's save task; true when it reported success.
    bool saveThroughTask(const QovImageProxyPtr& image, const Qov::Dictionary& after, const QString& path);

    // Its folder holds the output of the comparison test; each row uses the same three file names
    // there.
    QovTest::CProgramSession m_session;
};

bool CBandedJpegSaveTest::saveThroughTask(const QovImageProxyPtr& image, const Qov::Dictionary& after,
                                          const QString& path)
{
    // Declared outside the inner block so that it outlives the pool, which holds a pointer to it.
    CSaveReceiver receiver;
    {
        CProcessEngineJobsPool pool(image, &receiver, nullptr, after);
        // The values 90, false and true are also passed to savePixelDataToDisk() for the reference
        // file; the two calls have to stay alike or the bytes will differ.
        pool.addTask(new CProcessEngineSaveToFileTask(&pool, path, 90, false, true, -1));
        // Either outcome ends the wait, so a failed save is reported at once and not after the
        // full minute.
        if (!QTest::qWaitFor([&receiver] { return receiver.failures + receiver.saved > 0; }, 60000))
            return false;
    }
    // Read after the pool is gone. Exactly one success is required, so a save that reported twice,
    // or both ways, does not pass.
    return receiver.saved == 1 && receiver.failures == 0;
}

// The edit column is a list of words the test searches for; "none" matches none of them and leaves
// only the output orientation set.
void CBandedJpegSaveTest::bandedSaveWritesTheWholeSavesFile_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("edit");
    QTest::newRow("wide-gamut profile, no edit") << "canon_eos_6d_adobergb_small.jpg"
                                                 << "none";
    QTest::newRow("exposure and grain") << "canon_eos_6d_adobergb_small.jpg"
                                        << "exposure grain";
    QTest::newRow("crop and tilted horizon") << "canon_eos_6d_adobergb_small.jpg"
                                             << "crop horizon";
    QTest::newRow("turned by orientation 8") << "canon_powershot_a85_orient8.jpg"
                                             << "exposure grain";
    QTest::newRow("raw") << "canon_eos_6d_linear.dng"
                         << "exposure grain";
}

void CBandedJpegSaveTest::bandedSaveWritesTheWholeSavesFile()
{
    QFETCH(QString, photo);
    QFETCH(QString, edit);
    const QovImageProxyPtr image = QovTest::CProgramSession::loadPhoto(photo.toLatin1().constData());
    QVERIFY(image);
    Qov::Dictionary after;
    // Set for every row, since the photo's own EXIF orientation has to be applied even when
    // nothing is edited.
    CeUtils::setOutputOrientation(after, ImageOrientation(image->metadata()->GetExifOrientation()));
    if (edit.contains(QLatin1String("exposure")))
        after.SetValueForKey("Exposure", Qov::Value(0.5));
    if (edit.contains(QLatin1String("grain")))
        after.SetValueForKey("GrainIntensity", Qov::Value(0.5));
    if (edit.contains(QLatin1String("crop"))) {
        after.SetValueForKey("CropActive", Qov::Value(true));
        // Left, top, width and height: the crop runs from 0.1 to 0.8 across and from 0.15 to 0.75
        // down.
        after.SetValueForKey("CropRect", Qov::Value(rect(0.1, 0.15, 0.7, 0.6)));
    }
    if (edit.contains(QLatin1String("horizon")))
        after.SetValueForKey("KeystoningHorizon", Qov::Value(2.5));

    // The banded JPEG, and the same save's whole render kept losslessly in an 8-bit TIFF.
    const QString banded = m_session.dir.filePath(QStringLiteral("banded.jpg"));
    const QString whole = m_session.dir.filePath(QStringLiteral("whole.tif"));
    QVERIFY(saveThroughTask(image, after, banded));
    // Only the path differs from the save above, so both files come from the same edits and
    // options.
    QVERIFY(saveThroughTask(image, after, whole));

    // The whole render saved as a JPEG the way a save writes whole pixels.
    Qov::Image* rendered = CeUtils::loadQovImage(whole, CeUtils::LoadFull, {});
    QVERIFY(rendered);
    const PixelDataPtr pixels(rendered->GetPixelDataView().release());
    QVERIFY(pixels);
    const QString reference = m_session.dir.filePath(QStringLiteral("reference.jpg"));
    Qov::ImageStatus status;
    // The metadata comes from the opened photo, not from the TIFF, because the banded save starts
    // from that photo too.
    QVERIFY(savePixelDataToDisk(reference, pixels, 90, false, true, &status, image->image()->GetMetadata()));
    // Released only after the reference is written, so the image outlives the use of its pixels.
    rendered->Release();

    const QByteArray bandedBytes = bytesOf(banded);
    // Keeps two missing or empty files from counting as equal.
    QVERIFY(bandedBytes.size() > 1000);
    // Compared first because a mismatch prints both sizes, while the check of the bytes only says
    // that they differ.
    QCOMPARE(bandedBytes.size(), bytesOf(reference).size());
    QVERIFY(bandedBytes == bytesOf(reference));
}

void CBandedJpegSaveTest::cancelledSaveKeepsTheOldFile_data()
{
    // The number of cancel checks answered with "go on" before one says "stop": 0 stops at the
    // first check, 3 at the fourth and 20 at the twenty-first.
    QTest::addColumn<int>("polls");
    QTest::newRow("before the first band") << 0;
    QTest::newRow("in the first band") << 3;
    QTest::newRow("in a later band") << 20;
}

void CBandedJpegSaveTest::cancelledSaveKeepsTheOldFile()
{
    // A banded save stopped on its way reports one failure and leaves the picture that was there
    // untouched, with no temporary file beside it.
    QFETCH(int, polls);
    // A folder of its own, so that the listing at the end shows nothing but what this save left
    // behind.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(QFile::copy(QovTest::testDataDir() + QStringLiteral("/photos/")
                            + QLatin1String(QovTest::CProgramSession::kSmallPhoto),
                        path));
    const QByteArray before = bytesOf(path);
    // No receiver is given; the spies below listen to the task itself.
    CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
    CProcessEngineSaveToFileTask task(&pool, path, 90, false, true, -1);
    QSignalSpy failed(&task, &CProcessEngineSaveTask::saveFailed);
    QSignalSpy completed(&task, &CProcessEngineSaveToFileTask::saveImageToFileCompleted);
    // Progress is given a pointer to this object, so it is declared first and destroyed last.
    const EngineTest::CCancelAfterPolls cancelLater(polls);
    Qov::Progress progress(&cancelLater);

    // Run on the test's own thread, not through the pool, so the stop depends on the count of
    // checks and not on timing, and the signals are already counted when the call returns.
    QVERIFY(!task.run(task.agentProvider(), progress));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(bytesOf(path), before);
    // Hidden files are listed as well, so a temporary file with a leading dot would also show up.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.jpg")});
}

QOV_TEST_MAIN(CBandedJpegSaveTest)
#include "tst_bandedJpegSave.moc"
