// Large TIFFs in the real window, on the real engine: the browser's thumbnails of scans of
// 16384 x 16384 pixels (8-bit) and 16384 x 6144 (16-bit) take memory far below their pictures'
// size; a 24-megapixel photo stored as one LZW strip opens while the window's thread keeps
// running (a timer keeps firing through the read), in the memory a JPEG of the same photo takes,
// and so does the same photo as a 16-bit scan. The pictures are made here, band by band, from a
// real photo or a smooth scan-like pattern.

#include "testApplication.h"
#include <processUsage.h>
#include <programWindow.h>
#include <tiffFixtures.h>

#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <mainWindow/FileBrowserPage.h>

#include <QImage>
#include <QStandardPaths>
#include <QTimer>

#include <future>

#include <unistd.h>

namespace {

constexpr quint64 kMiB = quint64(1) << 20;
// A thumbnail may cost its decode's working memory, never its picture (768 MiB of 8-bit samples,
// 576 MiB of 16-bit ones).
constexpr quint64 kThumbnailGrowthBound = 128 * kMiB;

const QString kScan8 = QStringLiteral("scan16384.tif");
const QString kScan16 = QStringLiteral("scan16bit.tif");

// A scan of bands that change from row to row only, which deflate keeps to a few MiB on disk.
QovTest::CTiffRowFunction scanRows(const QovTest::CTiffFormat& tiffFormat)
{
    return [tiffFormat](uint32_t y, std::vector<uint16_t>& row) {
        const uint32_t top = tiffFormat.bits == 16 ? 65535u : 255u;
        const uint16_t red = uint16_t(uint64_t(y) * top / tiffFormat.height);
        const uint16_t blue = (y / 512) % 2 ? uint16_t(top) : uint16_t(top / 4);
        for (uint32_t x = 0; x < tiffFormat.width; ++x) {
            row[size_t(x) * 3] = red;
            row[size_t(x) * 3 + 1] = uint16_t(top / 2);
            row[size_t(x) * 3 + 2] = blue;
        }
    };
}

QovTest::CTiffFormat scanSpec(uint32_t width, uint32_t height, uint16_t bits)
{
    QovTest::CTiffFormat tiffFormat;
    tiffFormat.width = width;
    tiffFormat.height = height;
    tiffFormat.bits = bits;
    tiffFormat.compression = COMPRESSION_ADOBE_DEFLATE;
    tiffFormat.rowsPerStrip = 64;
    return tiffFormat;
}

// The rows of a real photo (8- or 16-bit samples of its RGB888 pixels).
QovTest::CTiffRowFunction photoRows(const QImage& photo, uint16_t bits)
{
    return [photo, bits](uint32_t y, std::vector<uint16_t>& row) {
        const uchar* line = photo.constScanLine(int(y));
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = bits == 16 ? uint16_t(line[i] * 257) : line[i];
    };
}

QModelIndex rowNamed(const CFileBrowserView& view, const QString& name)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(FileBrowser::FileNameRole).toString() == name)
            return index;
    }
    return {};
}

} // namespace

class CLargeTiffsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_session.stop(); }
    void hugeScansGetThumbnailsInBoundedMemory();
    void oneStripPhotoOpensWhileTheWindowRuns();
    void openingTakesTheMemoryOfAJpeg_data();
    void openingTakesTheMemoryOfAJpeg();

private:
    // The peak memory that opening the photo in the window adds to what the program held.
    quint64 peakGrowthOfOpening(const QString& path);

    QovTest::CProgramSession m_session;
    CFileBrowserPage* m_page = nullptr;
    QString m_pictures;
    QString m_photos;
};

void CLargeTiffsTest::initTestCase()
{
    m_pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(m_pictures));
    m_photos = QovTest::scratchFolder(QStringLiteral("photos"));
    // The scans are written beside each other, the photo's files from one 24-megapixel picture.
    const QImage photo = QImage(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg"))
                             .scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    QVERIFY(!photo.isNull());
    QovTest::CTiffFormat oneStrip;
    oneStrip.width = 6000;
    oneStrip.height = 4000;
    oneStrip.compression = COMPRESSION_LZW;
    oneStrip.rowsPerStrip = 0;
    QovTest::CTiffFormat scan16 = oneStrip;
    scan16.bits = 16;
    scan16.rowsPerStrip = 16;
    const QovTest::CTiffFormat big8 = scanSpec(16384, 16384, 8);
    const QovTest::CTiffFormat big16 = scanSpec(16384, 6144, 16);
    std::vector<std::future<bool>> written;
    written.push_back(std::async(std::launch::async,
                                 [&] { return QovTest::writeTiff(m_pictures + "/" + kScan8, big8, scanRows(big8)); }));
    written.push_back(std::async(
        std::launch::async, [&] { return QovTest::writeTiff(m_pictures + "/" + kScan16, big16, scanRows(big16)); }));
    written.push_back(std::async(std::launch::async, [&] {
        return QovTest::writeTiff(m_photos + "/oneStrip.tif", oneStrip, photoRows(photo, 8));
    }));
    written.push_back(std::async(std::launch::async, [&] {
        return QovTest::writeTiff(m_photos + "/scan16.tif", scan16, photoRows(photo, 16));
    }));
    QVERIFY(photo.save(m_photos + "/photo.jpg", "JPEG", 90));
    for (std::future<bool>& file : written)
        QVERIFY(file.get());

    CMainWindowOptions options;
    options.showFileBrowser = true;
    auto page = std::make_unique<CFileBrowserPage>();
    m_page = page.get();
    QSignalSpy scanned(m_page->folderView(), &CFileBrowserView::dirScanFinished);
    m_session.fileBrowserPage = std::move(page);
    m_session.start(options);
    QVERIFY(scanned.size() > 0 || scanned.wait(QovTest::CProgramSession::kWaitMs));
}

void CLargeTiffsTest::hugeScansGetThumbnailsInBoundedMemory()
{
    // Both scans in view get their full thumbnails, decoded into the thumbnail's size.
    CFileBrowserView* view = m_page->folderView();
    QTRY_VERIFY(rowNamed(*view, kScan8).isValid() && rowNamed(*view, kScan16).isValid());
    QVERIFY(QovTest::resetPeakResident(::getpid()));
    const quint64 before = QovTest::peakResidentBytes();
    for (const QString& name : {kScan8, kScan16}) {
        const QModelIndex index = rowNamed(*view, name);
        view->scrollTo(index);
        QTRY_COMPARE_WITH_TIMEOUT(index.data(FileBrowser::ThumbnailStateRole).toInt(), int(FileBrowser::Full),
                                  QovTest::CProgramSession::kWaitMs);
    }
    const quint64 growth = QovTest::peakResidentBytes() - before;
    qInfo("Both thumbnails: %llu MiB at the peak", growth / kMiB);
    QVERIFY2(growth < kThumbnailGrowthBound, qPrintable(QString::number(growth / kMiB) + " MiB"));
}

void CLargeTiffsTest::oneStripPhotoOpensWhileTheWindowRuns()
{
    // Through the read of the one-strip photo the window's thread runs its timers: the read is
    // not on it, and does not hold it.
    QVERIFY(m_session.window->openFile(m_photos + "/photo.jpg", false)); // the engine is warm
    QVERIFY(m_session.settle());
    int ticksWhileReading = 0;
    QTimer tick;
    tick.setInterval(5);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (m_session.engine->isOpeningFile())
            ++ticksWhileReading;
    });
    tick.start();
    QVERIFY(m_session.window->openFile(m_photos + "/oneStrip.tif", false));
    tick.stop();
    qInfo("Timer ticks while the photo was read: %d", ticksWhileReading);
    QVERIFY2(ticksWhileReading >= 3, qPrintable(QString::number(ticksWhileReading)));
    QVERIFY(m_session.settle());
    QCOMPARE(m_session.window->openedPath(), QDir::toNativeSeparators(m_photos + "/oneStrip.tif"));
    const QImage after = m_session.window->afterPixmap().toImage();
    QVERIFY(!after.isNull());
    QVERIFY(QovTest::pictureFigures(after).largestChannelSpread > 50);
}

quint64 CLargeTiffsTest::peakGrowthOfOpening(const QString& path)
{
    m_session.window->openFile(m_photos + "/photo.jpg", false);
    m_session.settle();
    m_session.window->onClose(QString());
    m_session.settle();
    if (!QovTest::resetPeakResident(::getpid()))
        return ~quint64(0);
    const quint64 before = QovTest::peakResidentBytes();
    if (!m_session.window->openFile(path, false) || !m_session.settle())
        return ~quint64(0);
    return QovTest::peakResidentBytes() - before;
}

void CLargeTiffsTest::openingTakesTheMemoryOfAJpeg_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("8-bit, one strip") << "oneStrip.tif";
    QTest::newRow("16-bit scan") << "scan16.tif";
}

void CLargeTiffsTest::openingTakesTheMemoryOfAJpeg()
{
    // Opening the photo as a TIFF costs about what opening it as a JPEG does (the 16-bit samples
    // themselves aside): the file is read once and never held twice.
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer holds freed blocks in its quarantine and adds its shadow: two opens' peaks do not "
          "compare the program's own memory");
#endif
    QFETCH(QString, file);
    const quint64 jpeg = peakGrowthOfOpening(m_photos + "/photo.jpg");
    const quint64 tiff = peakGrowthOfOpening(m_photos + "/" + file);
    QVERIFY(jpeg != ~quint64(0) && tiff != ~quint64(0));
    qInfo("Opening at the peak: JPEG %llu MiB, TIFF %llu MiB", jpeg / kMiB, tiff / kMiB);
    // 24 megapixels of 16-bit samples take 69 MiB more than 8-bit ones.
    const quint64 samples = file.startsWith(QLatin1String("scan16")) ? 6000ull * 4000 * 3 : 0;
    QVERIFY2(tiff <= jpeg + jpeg / 4 + samples,
             qPrintable(QStringLiteral("TIFF %1 MiB, JPEG %2 MiB").arg(tiff / kMiB).arg(jpeg / kMiB)));
}

QOV_TEST_MAIN_IMPL(CLargeTiffsTest, WindowTest::CTestApplication)
#include "tst_largeTiffs.moc"
