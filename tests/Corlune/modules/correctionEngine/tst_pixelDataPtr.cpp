#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CETypedef.h>

#include <QVariant>

#include <cstring>

namespace {

// Writes distinct values into every byte of the buffer.
void fillPattern(const PixelDataPtr& pixels)
{
    for (int row = 0; row < pixels->Height(); ++row)
        for (size_t column = 0; column < pixels->Stride(); ++column)
            pixels.buffer()[size_t(row) * pixels->Stride() + column] = uint8_t(row * 31 + int(column) * 7);
}

} // namespace

class CPixelDataPtrTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    void newBuffers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("sampleType");
        QTest::addColumn<bool>("usable");

        QTest::newRow("8-bit") << 5 << 3 << int(Qov::kSampleTypeUInt8) << true;
        QTest::newRow("16-bit") << 4 << 2 << int(Qov::kSampleTypeUInt16) << true;
        QTest::newRow("zero width") << 0 << 3 << int(Qov::kSampleTypeUInt8) << false;
        QTest::newRow("negative") << -4 << 3 << int(Qov::kSampleTypeUInt8) << false;
        QTest::newRow("unknown type") << 4 << 3 << 7 << false;
    }

    // New buffers are interleaved RGB without row padding; one the framework cannot make is logged and stays unusable.
    void newBuffers()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, sampleType);
        QFETCH(bool, usable);

        m_log.newLines();
        const PixelDataPtr fromInts(width, height, Qov::SampleType(sampleType));
        const PixelDataPtr fromSize(Qov::Size(width, height), Qov::SampleType(sampleType));
        for (const PixelDataPtr& pixels : {fromInts, fromSize}) {
            QVERIFY(pixels);
            QCOMPARE(pixels->GetStatus() == Qov::PixelData::kStatusOK, usable);
            QCOMPARE(pixels.buffer() != nullptr, usable);
            if (usable) {
                QCOMPARE(pixels->SampleLayout(), int(Qov::kSampleLayoutRGB));
                QCOMPARE(pixels->Width(), width);
                QCOMPARE(pixels->Stride(), size_t(width * 3 * Qov::PixelData::BytesPerSample(sampleType)));
            } else {
                QVERIFY(pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888).isNull());
            }
        }
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in ")), usable ? 0 : 2);
        QVERIFY(PixelDataPtr().toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888).isNull());
    }

    // The image shares the pixels, outlives every handle, and never writes into the buffer.
    void imageOutlivesItsHandles()
    {
        PixelDataPtr pixels(5, 3, Qov::kSampleTypeUInt8);
        fillPattern(pixels);
        QImage image = pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888);
        QCOMPARE(image.size(), QSize(5, 3));
        QCOMPARE(image.bytesPerLine(), qsizetype(15));
        QCOMPARE(image.constBits(), pixels.buffer()); // no copy

        // A later write into the buffer shows in the image.
        pixels.buffer()[15 + 3] = 200;
        QCOMPARE(qRed(image.pixel(1, 1)), 200);

        // Painting on the image detaches it first.
        PixelDataPtr kept = pixels;
        image.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(kept.buffer()[0], uint8_t(0));
        QVERIFY(image.constBits() != kept.buffer());

        // An image made and left alone keeps the buffer alive by itself.
        const QImage shared = kept.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888);
        const QRgb expected = shared.pixel(4, 2);
        const QWeakPointer<Qov::PixelData> watch = kept;
        pixels.reset();
        kept.reset();
        QVERIFY(watch.toStrongRef());
        QCOMPARE(shared.pixel(4, 2), expected);
        QCOMPARE(qGreen(expected), 2 * 31 + (4 * 3 + 1) * 7);
    }

    // The buffer goes when the last handle and the last image made from it go.
    void bufferFreedWithLastUser()
    {
        QWeakPointer<Qov::PixelData> watch;
        {
            PixelDataPtr pixels(3, 3, Qov::kSampleTypeUInt8);
            watch = pixels;
            QImage image = pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888);
            pixels.reset();
            QVERIFY(watch.toStrongRef());
        }
        QVERIFY(!watch.toStrongRef());
    }

    // A buffer of another layout is logged and shown with its own size and stride: only the first rows' bytes.
    void otherLayoutIsLoggedAndShown()
    {
        const PixelDataPtr argb(new Qov::PixelData(Qov::kSampleTypeUInt8, Qov::kSampleLayoutARGB32, 4, 2));
        fillPattern(argb);
        m_log.newLines();
        const QImage image = argb.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888);
        QCOMPARE(m_log.countNew(QStringLiteral("PixelDataPtr::toQImage: ASSERT in ")), 1);
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(image.bytesPerLine(), qsizetype(16));
        QCOMPARE(qBlue(image.pixel(3, 1)), int(argb.buffer()[16 + 11]));

        // The other way round rows are too short for the format: no image instead of a read past the end.
        const PixelDataPtr rgb(4, 2, Qov::kSampleTypeUInt8);
        QVERIFY(rgb.toQImage(Qov::kSampleLayoutARGB32, QImage::Format_ARGB32).isNull());
        QCOMPARE(m_log.countNew(QStringLiteral("too short")), 1);
    }

    // As meta-type values handles are equal and ordered by the buffer they share.
    void metaTypeComparesBuffers()
    {
        const PixelDataPtr a(2, 2, Qov::kSampleTypeUInt8);
        const PixelDataPtr b(2, 2, Qov::kSampleTypeUInt8);
        const PixelDataPtr alsoA = a;
        QCOMPARE(QVariant::fromValue(a), QVariant::fromValue(alsoA));
        QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));
        QCOMPARE(a < b, a.data() < b.data());
        QCOMPARE(QVariant::fromValue(a).value<PixelDataPtr>().buffer(), a.buffer());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_pixelDataPtr")};
};

QOV_TEST_GUILESS_MAIN(CPixelDataPtrTest)
#include "tst_pixelDataPtr.moc"
