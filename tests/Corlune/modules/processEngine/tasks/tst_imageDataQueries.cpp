/*
 * Checks the read-only questions a jobs pool answers about an image: histogram, colour and gray
 * level at a point, brush stamp and white balance list. The first slots feed hand-made output
 * dictionaries to the histogram reader and need no rendering. The later ones build a pool per test
 * on the session's photo, on a raw file or on a small drawn picture, and compare its answers with
 * values known from the input. The session and one raw photo are shared by all slots, so the
 * render engine is started once before them and stopped once after them.
 */
#include "../engineTestSupport.h"

#include <qovTestSupport.h>

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/tasks/HistogramData.h>

#include <Qov/ByteArray.h>
#include <Qov/Color.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Packs n consecutive 32-bit counts as raw bytes, the form in which a channel is stored in the
// histogram dictionary. counts(10, 5) holds 5 to 14 in 40 bytes.
Qov::Value counts(int n, int first = 1)
{
    std::vector<qint32> values(static_cast<size_t>(n));
    std::iota(values.begin(), values.end(), first);
    return Qov::Value(Qov::ByteArray(values.data(), values.size() * sizeof(qint32)));
}

// The average bin index weighted by the counts, used to tell whether a histogram moved up. Bins
// {0, 1, 3} give (1 * 1 + 2 * 3) / 4 = 1.75; a channel without counts gives 0 instead of dividing
// by zero.
double meanBin(const CHistogramData::Channel& channel)
{
    double weighted = 0, total = 0;
    for (int i = 0; i < channel.size(); ++i) {
        weighted += double(i) * channel[i];
        total += channel[i];
    }
    return total > 0 ? weighted / total : 0;
}

// The start value is a qint64 because std::accumulate sums in the type of its start value,
// whatever the type of the counts.
qint64 total(const CHistogramData::Channel& channel)
{
    return std::accumulate(channel.begin(), channel.end(), qint64(0));
}

// A 64 x 32 picture: black left half, white right half.
QovImageProxyPtr blackAndWhiteImage()
{
    // Three bytes per pixel, so the right half of a row starts 32 * 3 = 96 bytes in and is 96
    // bytes long. Rows are addressed through the stride, which may be larger than 64 * 3.
    Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 64, 32);
    for (int y = 0; y < 32; ++y)
        std::memset(pixels.Buffer(0) + y * pixels.Stride() + 32 * 3, 255, 32 * 3);
    Qov::Image* image = Qov::CreateImageFromPixelData(pixels);
    // A failed creation comes back as a null pointer, which the calling test checks before it
    // builds a pool.
    return image ? QovImageProxyPtr(new CQovImageProxy(image)) : QovImageProxyPtr();
}

} // namespace

class CImageDataQueriesTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots and skips them all if it fails, so they may
    // use m_raw without checking it.
    void initTestCase()
    {
        m_session.startRenderEngine();
        m_raw = QovTest::CProgramSession::loadPhoto("canon_eos_6d_linear.dng");
        QVERIFY(m_raw);
    }

    // The raw photo is let go first, so m_raw no longer holds an image when the session stops.
    void cleanupTestCase()
    {
        m_raw.reset();
        m_session.stop();
    }

    void histogramFromOutputParameters_data()
    {
        QTest::addColumn<int>("redCount");
        QTest::addColumn<int>("greenCount");
        QTest::addColumn<int>("redLength");
        QTest::addColumn<int>("greenLength");
        QTest::newRow("256 each") << 256 << 256 << 256 << 256;
        // Writes the counts 1 to 300 for red; 44 of them must be dropped.
        QTest::newRow("300 kept to 256") << 300 << 256 << 256 << 256;
        QTest::newRow("10 values") << 256 << 10 << 256 << 10;
        // A count of 0 means that the test leaves the "Red" key out, not that it stores an empty
        // array.
        QTest::newRow("missing channel") << 0 << 256 << 0 << 256;
    }

    void histogramFromOutputParameters()
    {
        // Channels keep their stored counts, at most 256; a missing channel is empty.
        QFETCH(int, redCount);
        QFETCH(int, greenCount);
        QFETCH(int, redLength);
        QFETCH(int, greenLength);
        Qov::Dictionary histogram;
        histogram.SetValueForKey("Peak", Qov::Value(77));
        if (redCount > 0)
            histogram.SetValueForKey("Red", counts(redCount));
        // Green starts at 5 and red at 1, so a mix-up of the two channels shows in the values
        // below.
        histogram.SetValueForKey("Green", counts(greenCount, 5));
        Qov::Dictionary output;
        output.SetValueForKey("HistogramData", Qov::Value(histogram));

        const CHistogramDataPtr data = histogramDataFromOutputParameters(output);
        QCOMPARE(data->peak(), 77);
        QCOMPARE(int(data->channel(HistogramChannelRed).size()), redLength);
        QCOMPARE(int(data->channel(HistogramChannelGreen).size()), greenLength);
        // No row sets "Blue", so it must come back empty in each of them.
        QCOMPARE(data->channel(HistogramChannelBlue).size(), 0);
        QCOMPARE(CHistogramData::valueAt(0, data->channel(HistogramChannelGreen)), 5);
        // The value at index i is 5 + i, so the last one is 4 + length: 14 for 10 values, 260 for
        // 256.
        QCOMPARE(CHistogramData::valueAt(greenLength - 1, data->channel(HistogramChannelGreen)), 4 + greenLength);
        // One past the end and -1 both answer 0; a caller may ask for an index outside the
        // channel.
        QCOMPARE(CHistogramData::valueAt(greenLength, data->channel(HistogramChannelGreen)), 0);
        QCOMPARE(CHistogramData::valueAt(-1, data->channel(HistogramChannelGreen)), 0);
        // The peak is a single number without bins: its signature is the number itself and its
        // channel is empty.
        QCOMPARE(data->signature(HistogramChannelPeak), 77);
        QVERIFY(data->channel(HistogramChannelPeak).isEmpty());
        QVERIFY(data->channel(1).isEmpty());
        // For a channel with bins the signature is qChecksum over its raw bytes, 4 per count: 40
        // bytes for 10 counts, 1024 for 256. A change of the element type or of the checksum
        // breaks this comparison.
        QCOMPARE(
            data->signature(HistogramChannelGreen),
            int(qChecksum(QByteArrayView(
                reinterpret_cast<const char*>(data->channel(HistogramChannelGreen).constData()), greenLength * 4))));
    }

    void histogramWithoutDataIsEmpty()
    {
        // Output parameters without "HistogramData" give three empty channels.
        const CHistogramDataPtr data = histogramDataFromOutputParameters(Qov::Dictionary());
        QVERIFY(data->channel(HistogramChannelRed).isEmpty());
        QVERIFY(data->channel(HistogramChannelGreen).isEmpty());
        QVERIFY(data->channel(HistogramChannelBlue).isEmpty());
        // A histogram built directly from a number has all 256 red bins, unlike one read from
        // output without data.
        QCOMPARE(CHistogramData(5).channel(HistogramChannelRed).size(), 256);
    }

    void renderedHistogramCountsAddUpAndFollowExposure()
    {
        // The engine's histogram of the photo counts every pixel once and moves up with exposure.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        Qov::Dictionary parameters;
        parameters.SetValueForKey("HistogramActive", Qov::Value(true));
        const CHistogramDataPtr plain = histogramDataFromOutputParameters(pool.prepareOutputParameters(parameters));
        // The same dictionary is used again with only the exposure added, so a shift between the
        // two histograms comes from that key.
        parameters.SetValueForKey("ExposureBias", Qov::Value(1.0));
        const CHistogramDataPtr brighter = histogramDataFromOutputParameters(pool.prepareOutputParameters(parameters));

        for (int channel : {HistogramChannelRed, HistogramChannelGreen, HistogramChannelBlue}) {
            QCOMPARE(plain->channel(channel).size(), 256);
            // 497 * 331 = 164507 pixels, each counted once per channel. The total must not change
            // with exposure: pixels pushed to the top still have to land in a bin.
            QCOMPARE(total(plain->channel(channel)), qint64(497) * 331);
            QCOMPARE(total(brighter->channel(channel)), qint64(497) * 331);
            // The mean must rise by more than 10 of the 256 bins, so a rounding difference cannot
            // pass as an exposure change.
            QVERIFY2(meanBin(brighter->channel(channel)) > meanBin(plain->channel(channel)) + 10,
                     qPrintable(QStringLiteral("%1 -> %2")
                                    .arg(meanBin(plain->channel(channel)))
                                    .arg(meanBin(brighter->channel(channel)))));
        }
        QVERIFY(plain->peak() > 0);
    }

    void grayLevelAndColourAtPoints()
    {
        // Gray level and colour are read around a point: black on the left half, white on the right.
        const QovImageProxyPtr image = blackAndWhiteImage();
        QVERIFY(image);
        CProcessEngineJobsPool pool(image, nullptr, nullptr, Qov::Dictionary());
        // Both points lie 24 px from the edge between the halves at x = 32 and 8 px from the
        // nearer side of the picture, so an area read around them stays within one tone.
        QVERIFY(pool.getGrayLevelAtPoint(QPointF(8, 16)) < 0.02f);
        QVERIFY(pool.getGrayLevelAtPoint(QPointF(56, 16)) > 0.98f);
        const Qov::Color dark = pool.colorAtPoint(QPointF(8, 16));
        const Qov::Color light = pool.colorAtPoint(QPointF(56, 16));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(dark.GetComponent(i) < 0.02f);
            QVERIFY(light.GetComponent(i) > 0.98f);
        }
        QCOMPARE(pool.imageSize(), QSize(64, 32));
    }

    void grayLevelOnAPhotoMatchesItsColour()
    {
        // On a real photo the gray level and the colour at the same points rank their brightness alike.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        QCOMPARE(pool.imageSize(), QSize(497, 331));
        // The pool hands back the very proxy it was built on, not a new one for the same picture.
        QVERIFY(pool.initialImage() == m_session.photo);
        QList<float> grays;
        QList<float> lumas;
        for (const QPointF point :
             {QPointF(20, 20), QPointF(120, 250), QPointF(250, 160), QPointF(380, 60), QPointF(470, 300)}) {
            const float gray = pool.getGrayLevelAtPoint(point);
            QVERIFY(gray >= 0.f && gray <= 1.f);
            const Qov::Color colour = pool.colorAtPoint(point);
            grays.append(gray);
            // The weights add up to 1, so the luma of a neutral colour equals its components and
            // stays on the same scale as the gray level.
            lumas.append(0.2627f * colour.GetComponent(0) + 0.678f * colour.GetComponent(1)
                         + 0.0593f * colour.GetComponent(2));
        }
        int compared = 0;
        for (int i = 0; i < grays.size(); ++i)
            for (int j = i + 1; j < grays.size(); ++j) {
                // Five points give ten pairs. A pair whose lumas differ by less than 0.03 is left
                // out, because its order could flip through small differences between the two ways
                // of reading.
                if (qAbs(lumas[i] - lumas[j]) < 0.03f)
                    continue;
                ++compared;
                QCOMPARE(grays[i] > grays[j], lumas[i] > lumas[j]);
            }
        // Without this floor the test would pass even if every pair had been skipped as too close.
        QVERIFY(compared >= 3);
    }

    void brushStampSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("size 0") << 0 << 1;
        QTest::newRow("size 10") << 10 << 21;
        // A negative size counts as 0 and gives one pixel; the plain formula would give 2 * -3 + 1
        // = -5.
        QTest::newRow("negative size") << -3 << 1;
    }

    void brushStampSizes()
    {
        // The stamp is (2 size + 1) pixels square, opaque in the middle and clear at the corners.
        QFETCH(int, size);
        QFETCH(int, side);
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        const QImage stamp = pool.getBrushImage(BrushParameters{size, 0, 100});
        QCOMPARE(stamp.size(), QSize(side, side));
        QCOMPARE(stamp.format(), QImage::Format_ARGB32);
        // A stamp of size 0 has one pixel that is both middle and corner, so the opacity checks
        // make sense only for larger ones.
        if (size > 0) {
            QCOMPARE(qAlpha(stamp.pixel(size, size)), 255);
            QCOMPARE(qAlpha(stamp.pixel(0, 0)), 0);
            const QImage half = pool.getBrushImage(BrushParameters{size, 0, 50});
            // Half of 255 is 127.5, so 127, 128 and 129 are accepted.
            QVERIFY(qAbs(qAlpha(half.pixel(size, size)) - 128) <= 1);
        }
    }

    void whiteBalancePresetsOfARawPhoto()
    {
        // A raw photo lists "AsShot", the camera's presets and "ManualTemp" with the as-shot values.
        CProcessEngineJobsPool pool(m_raw, nullptr, nullptr, Qov::Dictionary());
        const auto metadata = m_raw->image()->GetMetadata();
        const auto asShot = metadata->GetWhiteBalanceAsShot();
        QVERIFY(asShot.has_value());
        const auto presets = pool.getWhiteBalancePresets();
        // The two extra entries are "AsShot" at the front and "ManualTemp" at the back; the
        // camera's own presets stand between them.
        QCOMPARE(presets.size(), metadata->GetWhiteBalancePresetsForCurrentImage().size() + 2);
        QCOMPARE(presets.front().name, std::string("AsShot"));
        QCOMPARE(presets.back().name, std::string("ManualTemp"));
        QCOMPARE(presets.front().temperature, asShot->temperature);
        QCOMPARE(presets.back().temperature, asShot->temperature);
        QCOMPARE(presets.back().tint, asShot->tint);

        // isRaw starts as false, so the check below passes only if rawInfo() sets it.
        bool isRaw = false, isPocketa = true, isKind2 = true;
        pool.rawInfo(isRaw, isPocketa, isKind2);
        QVERIFY(isRaw);

        // The balance derived from a picked colour has no exact expected value here; it must exist
        // and fall within a wide temperature range.
        const auto custom = pool.getWhiteBalanceFromColor(pool.colorAtPoint(QPointF(600, 400)));
        QVERIFY(custom.has_value());
        QVERIFY(custom->temperature > 1500.f && custom->temperature < 60000.f);
    }

    void whiteBalancePresetsOfARawWithoutAsShot()
    {
        // A raw whose file records no balance lists "AsShot" at the white
        // its picture as decoded stands for (the renderer's reference), the
        // camera's presets and "ManualTemp" at the same values.
        const QovImageProxyPtr raw = QovTest::CProgramSession::loadPhoto("canon_eos_d30.crw");
        QVERIFY(raw);
        const auto metadata = raw->image()->GetMetadata();
        // This missing value is what sets the file apart from m_raw; with it present the test
        // would cover the ordinary case again.
        QVERIFY(!metadata->GetWhiteBalanceAsShot());
        const auto decoded = metadata->GetWhiteBalanceAsDecoded();
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->temperature, 5200.f);
        QCOMPARE(decoded->tint, 0.f);
        CProcessEngineJobsPool pool(raw, nullptr, nullptr, Qov::Dictionary());
        const auto presets = pool.getWhiteBalancePresets();
        QCOMPARE(presets.size(), metadata->GetWhiteBalancePresetsForCurrentImage().size() + 2);
        QCOMPARE(presets.front().name, std::string("AsShot"));
        // The decoded balance takes the place of the as-shot one at both ends of the list, so the
        // list has the same shape as for a raw that records its balance.
        QCOMPARE(presets.front().temperature, decoded->temperature);
        QCOMPARE(presets.back().name, std::string("ManualTemp"));
        QCOMPARE(presets.back().temperature, decoded->temperature);
    }

    void noWhiteBalancePresetsWithoutAsShot()
    {
        // A JPEG records no as-shot balance: the list is empty.
        CProcessEngineJobsPool pool(m_session.photo, nullptr, nullptr, Qov::Dictionary());
        QVERIFY(pool.getWhiteBalancePresets().empty());
    }

private:
    // Members are destroyed in reverse order, so m_raw, declared later, goes before the session.
    QovTest::CProgramSession m_session;
    QovImageProxyPtr m_raw;
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QOV_TEST_MAIN(CImageDataQueriesTest)
#include "tst_imageDataQueries.moc"
