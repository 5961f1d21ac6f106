// Pixel blocks: every block starts as zeros, and what a decoder writes into a fresh block stays as
// written while the block's pages are still being mapped behind it.

#include <QovCodecs/codecTypes.h>

#include <QTest>

using namespace Qov::Codecs;

class TestPixelMemory : public QObject
{
    Q_OBJECT

private slots:
    void freshBlockHoldsZerosThenWhatIsWritten_data()
    {
        QTest::addColumn<qulonglong>("bytes");
        QTest::newRow("small block, in the heap") << qulonglong(1000);
        QTest::newRow("smallest mapped block") << qulonglong(4u << 20);
        QTest::newRow("24 MP RGB picture") << qulonglong(6000ull * 4000ull * 3ull);
    }

    void freshBlockHoldsZerosThenWhatIsWritten()
    {
        QFETCH(qulonglong, bytes);
        const CPixelStorage block = CPixelMemory::allocate(size_t(bytes));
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
};

QTEST_GUILESS_MAIN(TestPixelMemory)
#include "tst_pixelMemory.moc"
