#include "engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/QovImageLoaderTask.h>

#include <Qov/Agent.h>
#include <Qov/Image.h>
#include <Qov/Progress.h>

#include <QSignalSpy>

namespace {

// A loader that keeps what it was sent.
class CKeepingLoader : public CQovImageLoaderTask
{
public:
    using CQovImageLoaderTask::CQovImageLoaderTask;
    int type() const override { return HiResImageLoaderTaskType; }
    void sendResult(const PixelDataPtr& pixels, uint32_t width, uint32_t height) override
    {
        result = pixels;
        fullSize = QSize(int(width), int(height));
    }
    PixelDataPtr result;
    QSize fullSize;
};

QString photo(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

} // namespace

class CQovImageLoaderTaskTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_dir.path()));
    }

    void cleanupTestCase() { CeUtils::releaseQovEngine(); }

    void loadsAndRendersFileWithItsOrientation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("outputSize");
        QTest::addColumn<bool>("orientationKey");
        QTest::newRow("upright") << photo("canon_eos_6d_adobergb_small.jpg") << QSize(497, 331) << false;
        // Turned a quarter by its orientation: the output swaps the sides.
        QTest::newRow("orientation 8") << photo("canon_powershot_a85_orient8.jpg") << QSize(-1, -1) << true;
    }

    void loadsAndRendersFileWithItsOrientation()
    {
        // The task decodes the file on its own provider and renders it in the file's orientation.
        QFETCH(QString, path);
        QFETCH(QSize, outputSize);
        QFETCH(bool, orientationKey);
        CKeepingLoader task(path, CeUtils::LoadFull, true);
        QVERIFY(!task.agent());
        Qov::Progress progress(&task.cancelable());
        QVERIFY(task.run(task.agentProvider(), progress));
        QVERIFY(task.result);
        QVERIFY(task.errorText().isEmpty());
        QCOMPARE(task.getDictionaryParameters().GetValueForKey("OutputOrientation").IsValid(), orientationKey);
        QVERIFY(task.getDictionaryParameters().GetValueForKey("CropAuto").AsBool());
        if (outputSize.isValid()) {
            QCOMPARE(task.fullSize, outputSize);
        } else {
            const Qov::Size stored = task.image()->Size();
            QCOMPARE(task.fullSize, QSize(stored.Height(), stored.Width()));
        }
        QCOMPARE(task.result->Width(), task.fullSize.width());
        // The agent was made on first need, for the render.
        QVERIFY(task.agent());
    }

    void unreadableFileFailsWithReason_data()
    {
        QTest::addColumn<int>("loadType");
        QTest::addColumn<bool>("checkSupport");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("full, missing") << 5 << false << QStringLiteral("user can't read the file");
        QTest::newRow("embedded, missing") << 2 << false << QStringLiteral("user can't read the file");
        QTest::newRow("support checked") << 5 << true << QStringLiteral("unsupported image");
    }

    void unreadableFileFailsWithReason()
    {
        // A file that cannot be read ends the run with a reason, no signal, and no second decode attempt.
        QFETCH(int, loadType);
        QFETCH(bool, checkSupport);
        QFETCH(QString, errorText);
        CKeepingLoader task(m_dir.filePath(QStringLiteral("missing.jpg")), loadType, checkSupport);
        QSignalSpy started(&task, &CBaseQovImageTask::processingStarted);
        Qov::Progress progress;
        QVERIFY(!task.run(task.agentProvider(), progress));
        QCOMPARE(task.errorText(), errorText);
        QCOMPARE(started.count(), 0);
        QVERIFY(!task.image());
        QVERIFY(!task.agentProvider()->addTarget(3, Qov::Dictionary()));
    }

    void cancelledLoadSaysSo()
    {
        // A load cancelled before it starts reports the cancellation, not a read error.
        CKeepingLoader task(photo("canon_eos_6d_adobergb_small.jpg"), CeUtils::LoadFull, false);
        task.setCancelFlag(true);
        Qov::Progress progress(&task.cancelable());
        QVERIFY(!task.run(task.agentProvider(), progress));
        QVERIFY(!task.result);
        QCOMPARE(task.errorText(), QStringLiteral("Processing was cancelled"));
    }

    void sameTaskIsSameFileAndLoadType()
    {
        // Loaders of one file and one load type are the same task; another load type is not.
        const QString path = photo("canon_eos_6d_adobergb_small.jpg");
        CKeepingLoader a(path, 5, false);
        CKeepingLoader b(path, 5, true);
        CKeepingLoader c(path, 2, false);
        CKeepingLoader d(photo("olympus_c7070wz_rgb8.tif"), 5, false);
        QVERIFY(a.isSameTask(&b));
        QVERIFY(!a.isSameTask(&c));
        QVERIFY(!a.isSameTask(&d));

        // Files that are gone are told apart by their paths; one gone file named two ways is one task.
        CKeepingLoader gone(m_dir.filePath(QStringLiteral("gone.jpg")), 5, false);
        CKeepingLoader otherGone(m_dir.filePath(QStringLiteral("also gone.jpg")), 5, false);
        CKeepingLoader goneByAnotherName(m_dir.path() + QStringLiteral("/./gone.jpg"), 5, false);
        QVERIFY(!gone.isSameTask(&otherGone));
        QVERIFY(gone.isSameTask(&goneByAnotherName));
    }

private:
    QTemporaryDir m_dir;
};

QOV_TEST_MAIN(CQovImageLoaderTaskTest)
#include "tst_qovImageLoaderTask.moc"
