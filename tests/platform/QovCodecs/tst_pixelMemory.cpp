// Pixel blocks: every block starts as zeros, what a decoder writes into a fresh block stays as
// written while the block's pages are still being mapped behind it, and a block given up at once
// (a decode that fails on a header claiming a huge picture) does not take its memory.

#include <qovTestSupport.h>

#include <QovCodecs/codecTypes.h>

#include <QTest>
#include <QThread>

#include <fstream>
#include <string>

using namespace Qov::Codecs;

class TestPixelMemory : public QObject
{
    Q_OBJECT

private slots:
    void freshBlockHoldsZerosThenWhatIsWritten_data()
    {
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<bool>("mappedOnWrite");
        QTest::newRow("small block, in the heap") << qulonglong(1000) << false;
        QTest::newRow("smallest mapped block") << qulonglong(2u << 20) << false;
        QTest::newRow("1 MP RGB picture, pages mapped on write") << qulonglong(1224u * 816u * 3u) << true;
        QTest::newRow("24 MP RGB picture") << qulonglong(6000ull * 4000ull * 3ull) << false;
        QTest::newRow("24 MP RGB picture, pages mapped on write") << qulonglong(6000ull * 4000ull * 3ull) << true;
    }

    void freshBlockHoldsZerosThenWhatIsWritten()
    {
        QFETCH(qulonglong, bytes);
        QFETCH(bool, mappedOnWrite);
        const CPixelStorage block = CPixelMemory::allocate(
            size_t(bytes), mappedOnWrite ? CPixelMemory::EPages::MappedOnWrite : CPixelMemory::EPages::MappedAhead);
        QVERIFY(block);
        QCOMPARE(qulonglong(block->size()), bytes);
        uint8_t* data = block->data();
        // Written row by row from the top at once, as a decoder does, while the pages may still be
        // mapped from another thread.
        constexpr size_t kRow = 18000;
        size_t firstNonZero = bytes;
        for (size_t start = 0; start < bytes; start += kRow) {
            const size_t end = std::min<size_t>(bytes, start + kRow);
            for (size_t i = start; i < end; ++i) {
                if (data[i] != 0 && firstNonZero == bytes)
                    firstNonZero = i;
                data[i] = uint8_t(i * 131 + 7);
            }
        }
        QCOMPARE(firstNonZero, size_t(bytes));
        size_t firstWrong = bytes;
        for (size_t i = 0; i < bytes && firstWrong == bytes; ++i) {
            if (data[i] != uint8_t(i * 131 + 7))
                firstWrong = i;
        }
        QCOMPARE(firstWrong, size_t(bytes));
    }

    void blockGivenUpAtOnceTakesNoMemory()
    {
        const long before = peakResidentBytes();
        QVERIFY(before > 0);
        constexpr size_t kClaimed = size_t(1) << 30;
        CPixelStorage block = CPixelMemory::allocate(kClaimed);
        QVERIFY(block);
        block.reset();
        // Long enough for a thread that went on mapping the gigabyte to get well into it.
        QThread::msleep(400);
        const long grown = peakResidentBytes() - before;
        QVERIFY2(grown < long(64) << 20,
                 qPrintable(QStringLiteral("peak resident memory grew by %1 MB").arg(grown >> 20)));
    }

private:
    // The most memory the process has held at once (VmHWM), in bytes; 0 when unknown.
    static long peakResidentBytes()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stol(line.substr(6)) * 1024;
        }
        return 0;
    }
};

QOV_TEST_GUILESS_MAIN(TestPixelMemory)
#include "tst_pixelMemory.moc"
