// A JPEG or TIFF save decodes, renders and encodes in bands at once; it must write the file that
// saving the whole render writes: same pixels, same EXIF, ICC profile and software tag, byte for
// byte, for a photo turned by its EXIF orientation, a cropped one and a 16-bit TIFF. Every save
// reaches the disk before it is reported saved, a new file as a replaced one: seen through the
// file calls of the writer the save goes through. A stopped or failed save leaves nothing behind
// and says so, in the render's own words: a thread the system cannot start, memory running out in
// a band, a JPEG found corrupt half-way, the saving thread running out of memory while the others
// run; and memory that stays short for the thread that ran out does not end the process.

#include "../engineTestSupport.h"

#include <fileSizeLimit.h>
#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/tasks/SaveTasks.h>
#include <processEngine/tasks/StreamingSave.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>
#include <Qov/Progress.h>
#include <Qov/StreamingRenderCalls.h>
#include <QovCodecs/fileCalls.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Memory that runs out for one thread: every allocation it makes fails, for good or while an
// exception unwinds it (until a handler has it).
enum class EShortage
{
    None,
    Always,
    WhileUnwinding,
};

thread_local EShortage t_shortage = EShortage::None;

} // namespace

// ThreadSanitizer links its own operator new, which a program cannot replace.
#if defined(__SANITIZE_THREAD__)
#define QOV_TEST_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QOV_TEST_OWN_ALLOCATOR 0
#endif
#endif
#ifndef QOV_TEST_OWN_ALLOCATOR
#define QOV_TEST_OWN_ALLOCATOR 1
#endif

#if QOV_TEST_OWN_ALLOCATOR
// The test's allocations, so that one thread's memory can run out (new and delete as a pair).
void* operator new(std::size_t size)
{
    if (t_shortage == EShortage::Always || (t_shortage == EShortage::WhileUnwinding && std::uncaught_exceptions() > 0))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#endif

namespace {

class CSaveReceiver : public QObject, public ISaveResultReceiver
{
    Q_OBJECT
public:
    int failures = 0;
    int saved = 0;
    void onSaveFailed(const QovImageProxyWeakPtr&) override { ++failures; }
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr&, Qov::FileFormat) override { ++saved; }
};

// The save of the reference: the same task, but the whole picture rendered at once and written by
// savePixelDataToDisk, as every save was written before saves streamed.
class CWholeRenderSaveTask final : public CProcessEngineSaveToFileTask
{
public:
    using CProcessEngineSaveToFileTask::CProcessEngineSaveToFileTask;

protected:
    bool runProcessing(IQovAgentProvider* agents, Qov::Target* target, Qov::Progress* progress) override
    {
        return CProcessEngineSaveTask::runProcessing(agents, target, progress);
    }
};

Qov::ValueArray rect(double x, double y, double w, double h)
{
    Qov::ValueArray values;
    for (double v : {x, y, w, h})
        values.Append(Qov::Value(v));
    return values;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of a JPEG whose EXIF orientation tag says `orientation` (the tag's value rewritten in
// place, so nothing else of the file changes).
bool copyWithOrientation(const QString& from, const QString& to, int orientation)
{
    QByteArray bytes = bytesOf(from);
    const int tiff = bytes.indexOf(QByteArray("Exif\0\0", 6));
    if (tiff < 0)
        return false;
    const bool little = bytes.at(tiff + 6) == 'I';
    const QByteArray entry = little ? QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8)
                                    : QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
    const int at = bytes.indexOf(entry, tiff);
    if (at < 0)
        return false;
    bytes[at + 8] = char(little ? orientation : 0);
    bytes[at + 9] = char(little ? 0 : orientation);
    QFile file(to);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The calls of the save's writer that put a file on the disk, in order: "sync" of the saved file,
// its "rename" into place, "sync folder" of a folder. The save runs on the engine's thread.
class CSyncWatch final : public Qov::Codecs::CSystemFileCalls
{
public:
    int fsync(int fd) override
    {
        struct stat info;
        const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        note(folder ? QStringLiteral("sync folder") : QStringLiteral("sync"));
        return CSystemFileCalls::fsync(fd);
    }
    int rename(const char* from, const char* to) override
    {
        note(QStringLiteral("rename"));
        return CSystemFileCalls::rename(from, to);
    }
    QStringList steps() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_steps;
    }

private:
    void note(const QString& step)
    {
        const QMutexLocker lock(&m_mutex);
        m_steps << step;
    }
    mutable QMutex m_mutex;
    QStringList m_steps;
};

// What a loaded system does to a render: this start of a run's threads (0 the first) finds no
// thread to be had; this band throws std::bad_alloc on its thread; the calling thread throws it
// before it hands this band on. With `lasting`, memory stays short for the thread that ran out.
class CFaultyRenderCalls final : public Qov::CSystemStreamingRenderCalls
{
public:
    int failingStart = -1;
    int throwingBand = -1;
    int throwingHandOn = -1;
    bool lasting = false;

    std::thread startThread(std::function<void()> body) override
    {
        if (m_starts++ == failingStart)
            throw std::system_error(EAGAIN, std::generic_category(), "no thread to be had");
        return CSystemStreamingRenderCalls::startThread(std::move(body));
    }
    void beforeBand(int band) override
    {
        if (band == throwingBand)
            runOutOfMemory(EShortage::Always);
    }
    void beforeHandOn(int band) override
    {
        if (band == throwingHandOn)
            runOutOfMemory(EShortage::WhileUnwinding);
    }

private:
    void runOutOfMemory(EShortage shortage)
    {
        if (lasting)
            t_shortage = shortage;
        throw std::bad_alloc();
    }

    std::atomic<int> m_starts{0};
};

// The calling thread's memory comes back when it goes, whatever the test did meanwhile.
struct CShortageEnds
{
    ~CShortageEnds() { t_shortage = EShortage::None; }
};

} // namespace

class CStreamingSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.startRenderEngine(); }
    void cleanupTestCase() { m_session.stop(); }

    void streamedSaveWritesTheWholeRendersFile_data();
    void streamedSaveWritesTheWholeRendersFile();
    void cancelledSaveLeavesNothing_data();
    void cancelledSaveLeavesNothing();
    void everySaveReachesTheDisk_data();
    void everySaveReachesTheDisk();
    void fullDiskIsReported();
    void failedRenderIsReportedInItsOwnWords_data();
    void failedRenderIsReportedInItsOwnWords();

private:
    // Saves the photo with `after` through the engine's save task (or the whole-render one); true
    // when it reported success.
    template <class TTask>
    bool saveThroughTask(const QovImageProxyPtr& image, const Qov::Dictionary& after, const QString& path);

    QovTest::CProgramSession m_session;
};

template <class TTask>
bool CStreamingSaveTest::saveThroughTask(const QovImageProxyPtr& image, const Qov::Dictionary& after,
                                         const QString& path)
{
    CSaveReceiver receiver;
    {
        CProcessEngineJobsPool pool(image, &receiver, nullptr, after);
        const bool eightBit = !path.endsWith(QLatin1String(".tif"));
        pool.addTask(new TTask(&pool, path, 90, false, eightBit, -1));
        if (!QTest::qWaitFor([&receiver] { return receiver.failures + receiver.saved > 0; }, 60000))
            return false;
    }
    return receiver.saved == 1 && receiver.failures == 0;
}

void CStreamingSaveTest::streamedSaveWritesTheWholeRendersFile_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("orientation"); // 0: the file's own
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("output");
    QTest::newRow("upright, wide-gamut profile") << "canon_eos_6d_adobergb_small.jpg" << 0 << "exposure grain"
                                                 << "jpg";
    QTest::newRow("turned by orientation 3") << "canon_powershot_a85_orient8.jpg" << 3 << "exposure grain" << "jpg";
    QTest::newRow("turned by orientation 6") << "canon_eos_1000d_orient6.jpg" << 0 << "exposure grain" << "jpg";
    QTest::newRow("turned by orientation 8") << "canon_powershot_a85_orient8.jpg" << 0 << "exposure grain" << "jpg";
    QTest::newRow("cropped and tilted") << "canon_eos_6d_adobergb_small.jpg" << 0 << "crop horizon grain" << "jpg";
    QTest::newRow("turned and cropped") << "canon_eos_1000d_orient6.jpg" << 0 << "crop grain" << "jpg";
    QTest::newRow("16-bit TIFF of a 16-bit TIFF") << "flower_rgb16_small.tif" << 0 << "exposure grain" << "tif";
    QTest::newRow("16-bit TIFF of a turned JPEG") << "canon_powershot_a85_orient8.jpg" << 0 << "crop grain" << "tif";
    QTest::newRow("raw") << "canon_eos_6d_linear.dng" << 0 << "exposure grain" << "jpg";
}

void CStreamingSaveTest::streamedSaveWritesTheWholeRendersFile()
{
    QFETCH(QString, photo);
    QFETCH(int, orientation);
    QFETCH(QString, edit);
    QFETCH(QString, output);
    QString path = QovTest::CProgramSession::photoPath(photo.toLatin1().constData());
    if (orientation != 0) {
        const QString turned = m_session.dir.filePath(QStringLiteral("turned.jpg"));
        QFile::remove(turned);
        QVERIFY(copyWithOrientation(path, turned, orientation));
        path = turned;
    }
    // Opened to be saved, as the saver and the tools open a file: a JPEG keeps its bytes and the
    // save decodes it band by band. The reference opens it whole.
    Qov::Image* kept = CeUtils::loadQovImage(path, CeUtils::LoadFullForSaving, {});
    Qov::Image* decoded = CeUtils::loadQovImage(path, CeUtils::LoadFullWithSidecar, {});
    QVERIFY(kept && decoded);
    const QovImageProxyPtr streamed(new CQovImageProxy(kept, path));
    const QovImageProxyPtr whole(new CQovImageProxy(decoded, path));
    QCOMPARE(kept->KeepsEncodedPixels(), path.endsWith(QLatin1String(".jpg")));
    const int fileOrientation = whole->metadata()->GetExifOrientation();
    if (orientation != 0)
        QCOMPARE(fileOrientation, orientation);

    Qov::Dictionary after;
    CeUtils::setOutputOrientation(after, ImageOrientation(fileOrientation));
    if (edit.contains(QLatin1String("exposure")))
        after.SetValueForKey("Exposure", Qov::Value(0.5));
    if (edit.contains(QLatin1String("grain")))
        after.SetValueForKey("GrainIntensity", Qov::Value(0.5));
    if (edit.contains(QLatin1String("crop"))) {
        after.SetValueForKey("CropActive", Qov::Value(true));
        after.SetValueForKey("CropRect", Qov::Value(rect(0.1, 0.15, 0.7, 0.6)));
    }
    if (edit.contains(QLatin1String("horizon")))
        after.SetValueForKey("KeystoningHorizon", Qov::Value(2.5));

    const QString streamedFile = m_session.dir.filePath(QStringLiteral("streamed.") + output);
    const QString referenceFile = m_session.dir.filePath(QStringLiteral("reference.") + output);
    QVERIFY(saveThroughTask<CProcessEngineSaveToFileTask>(streamed, after, streamedFile));
    QVERIFY(saveThroughTask<CWholeRenderSaveTask>(whole, after, referenceFile));

    const QByteArray streamedBytes = bytesOf(streamedFile);
    QVERIFY(streamedBytes.size() > 1000);
    QCOMPARE(streamedBytes.size(), bytesOf(referenceFile).size());
    QVERIFY(streamedBytes == bytesOf(referenceFile));
}

void CStreamingSaveTest::cancelledSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("polls");
    QTest::newRow("JPEG, before the first band") << "kept.jpg" << 0;
    QTest::newRow("JPEG, in the first band") << "kept.jpg" << 3;
    QTest::newRow("JPEG, in a later band") << "kept.jpg" << 20;
    QTest::newRow("TIFF, in a later band") << "kept.tif" << 20;
}

void CStreamingSaveTest::cancelledSaveLeavesNothing()
{
    // A streaming save stopped on its way reports one failure and leaves the picture that was
    // there untouched, with no temporary file beside it.
    QFETCH(QString, name);
    QFETCH(int, polls);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write("the picture that was there") > 0);
    old.close();
    const QByteArray before = bytesOf(path);
    // A turned photo that keeps its JPEG's bytes: decoded, rendered and held in bands.
    const QString photo = QovTest::CProgramSession::photoPath("canon_eos_1000d_orient6.jpg");
    const QovImageProxyPtr image(new CQovImageProxy(CeUtils::loadQovImage(photo, CeUtils::LoadFullForSaving, {}), photo));
    QVERIFY(image->image());
    Qov::Dictionary after;
    CeUtils::setOutputOrientation(after, ImageOrientation(image->metadata()->GetExifOrientation()));
    CProcessEngineJobsPool pool(image, nullptr, nullptr, after);
    CProcessEngineSaveToFileTask task(&pool, path, 90, false, !name.endsWith(QLatin1String(".tif")), -1);
    QSignalSpy failed(&task, &CProcessEngineSaveTask::saveFailed);
    QSignalSpy completed(&task, &CProcessEngineSaveToFileTask::saveImageToFileCompleted);
    const EngineTest::CCancelAfterPolls cancelLater(polls);
    Qov::Progress progress(&cancelLater);

    QVERIFY(!task.run(task.agentProvider(), progress));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void CStreamingSaveTest::everySaveReachesTheDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new JPEG") << "new.jpg" << false;
    QTest::newRow("JPEG over a picture") << "kept.jpg" << true;
    QTest::newRow("new TIFF") << "new.tif" << false;
    QTest::newRow("TIFF over a picture") << "kept.tif" << true;
}

void CStreamingSaveTest::everySaveReachesTheDisk()
{
    // The engine's save (what Save, Save As and the saver run) syncs the file before it renames it
    // into place and the folder after, whether or not a picture was there: a batch into a new
    // folder, or a Save As whose original is deleted next, is not left empty by a power loss.
    QFETCH(QString, name);
    QFETCH(bool, replacing);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (replacing)
        QVERIFY(QovTest::writeFile(path, "the picture that was there"));
    CSyncWatch watch;
    bool saved = false;
    {
        const Qov::Codecs::CFileCallsOverride watching(watch);
        saved = saveThroughTask<CProcessEngineSaveToFileTask>(m_session.photo, Qov::Dictionary(), path);
    }
    QVERIFY(saved);
    QCOMPARE(watch.steps(), (QStringList{"sync", "rename", "sync folder"}));
    QVERIFY(bytesOf(path).size() > 1000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void CStreamingSaveTest::fullDiskIsReported()
{
    // A disk that runs out of room half-way through a streamed file: the save reports its failure
    // once, the file is not there and no temporary file stays.
    QTemporaryDir folder;
    for (const QString& name : {QStringLiteral("full.jpg"), QStringLiteral("full.tif")}) {
        const QString path = folder.filePath(name);
        CSaveReceiver receiver;
        {
            const QovTest::CFileSizeLimit fullDisk(16 * 1024);
            QVERIFY(fullDisk.isActive());
            CProcessEngineJobsPool pool(m_session.photo, &receiver, nullptr, Qov::Dictionary());
            pool.addTask(new CProcessEngineSaveToFileTask(&pool, path, 90, false, name.endsWith(QLatin1String(".jpg")),
                                                          -1));
            QVERIFY(QTest::qWaitFor([&receiver] { return receiver.failures + receiver.saved > 0; }, 60000));
        }
        QCOMPARE(receiver.failures, 1);
        QCOMPARE(receiver.saved, 0);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

void CStreamingSaveTest::failedRenderIsReportedInItsOwnWords_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("cutAt");       // per cent of the photo's bytes kept; 100: whole
    QTest::addColumn<int>("failingStart"); // the run's threads start: decode, conversion, two renders
    QTest::addColumn<int>("throwingBand");
    QTest::addColumn<int>("throwingHandOn");
    QTest::addColumn<bool>("lasting");
    QTest::addColumn<QString>("reason");
    const QString upright = QStringLiteral("canon_eos_6d_adobergb_small.jpg");
    const QString turned = QStringLiteral("canon_eos_1000d_orient6.jpg");
    const QString outOfMemory = QStringLiteral("the render failed: out of memory");
    QTest::newRow("upright, no thread for the decode")
        << upright << 100 << 0 << -1 << -1 << false << "cannot start the thread of the decode: no thread to be had";
    QTest::newRow("upright, no thread for the second render")
        << upright << 100 << 3 << -1 << -1 << false << "cannot start the thread of the render: no thread to be had";
    QTest::newRow("turned, no thread for the conversion")
        << turned << 100 << 1 << -1 << -1 << false << "cannot start the thread of the conversion: no thread to be had";
    QTest::newRow("upright, first band out of memory") << upright << 100 << -1 << 0 << -1 << false << outOfMemory;
    QTest::newRow("turned, later band out of memory") << turned << 100 << -1 << 5 << -1 << false << outOfMemory;
    // The thread that handles the failure has no memory left to put it in words.
    QTest::newRow("upright, a band's thread out of memory for good") << upright << 100 << -1 << 1 << -1 << true
                                                                     << outOfMemory;
    // The run's other threads are stopped and joined while the saving thread unwinds without memory.
    QTest::newRow("turned, the saving thread out of memory while the others run")
        << turned << 100 << -1 << -1 << 2 << true << outOfMemory;
    QTest::newRow("upright, the saving thread throws while the others run")
        << upright << 100 << -1 << -1 << 1 << false << outOfMemory;
    QTest::newRow("JPEG cut short half-way") << upright << 60 << -1 << -1 << -1 << false
                                             << "the picture is corrupt: JPEG data is corrupt: the file ends before "
                                                "its image data is whole";
}

void CStreamingSaveTest::failedRenderIsReportedInItsOwnWords()
{
    // The save fails with the render's reason, the picture that was there stays as it was, and
    // the process goes on: the same target saves once the fault is gone.
    QFETCH(QString, photo);
    QFETCH(int, cutAt);
    QFETCH(int, failingStart);
    QFETCH(int, throwingBand);
    QFETCH(int, throwingHandOn);
    QFETCH(bool, lasting);
    QFETCH(QString, reason);
    if (lasting && !QOV_TEST_OWN_ALLOCATOR)
        QSKIP("Under ThreadSanitizer a thread's memory cannot be made to run out");
    QTemporaryDir folder;
    QString source = QovTest::CProgramSession::photoPath(photo.toLatin1().constData());
    if (cutAt < 100) {
        const QByteArray bytes = bytesOf(source);
        source = folder.filePath(QStringLiteral("cut.jpg"));
        QFile cut(source);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        QVERIFY(cut.write(bytes.left(bytes.size() * cutAt / 100)) > 0);
    }
    const QString path = folder.filePath(QStringLiteral("kept.jpg"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write("the picture that was there") > 0);
    old.close();
    const QByteArray before = bytesOf(path);
    // Opened to be saved: the JPEG's bytes are kept and decoded band by band.
    const QovImageProxyPtr image(new CQovImageProxy(CeUtils::loadQovImage(source, CeUtils::LoadFullForSaving, {}), source));
    QVERIFY(image->image());
    Qov::Dictionary after;
    CeUtils::setOutputOrientation(after, ImageOrientation(image->metadata()->GetExifOrientation()));
    CProcessEngineJobsPool pool(image, nullptr, nullptr, after);
    CProcessEngineSaveToFileTask task(&pool, path, 90, false, true, -1);
    Qov::Target* target = task.createTarget(task.getDictionaryParameters(), task.agentProvider());
    QVERIFY(target);
    const auto save = [&](Qov::ImageStatus& status) {
        return saveTargetInBands(*target, path, 90, false, true, image->image()->GetMetadata(), nullptr,
                                 [] { return false; }, status);
    };

    CFaultyRenderCalls faults;
    faults.failingStart = failingStart;
    faults.throwingBand = throwingBand;
    faults.throwingHandOn = throwingHandOn;
    faults.lasting = lasting;
    Qov::ImageStatus status;
    bool saved = true;
    {
        const CShortageEnds shortageEnds;
        const Qov::CStreamingRenderCallsOverride faulty(faults);
        saved = save(status);
    }
    QVERIFY(!saved);
    QCOMPARE(QString::fromStdString(status.GetMessage()).left(reason.size()), reason);
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kept")),
             QStringList{QStringLiteral("kept.jpg")});

    Qov::ImageStatus again;
    if (cutAt == 100) {
        QVERIFY2(save(again), again.GetMessage().c_str());
        QVERIFY(bytesOf(path) != before);
    }
}

QOV_TEST_MAIN(CStreamingSaveTest)
#include "tst_streamingSave.moc"
