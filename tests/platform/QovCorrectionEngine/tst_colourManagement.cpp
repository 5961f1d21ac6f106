/*
 * Renders a strip of colour patches and one photo through an Agent and its Targets, and checks
 * which colour profile the output pixels are encoded in. initTestCase writes an Adobe RGB profile
 * to a temporary file, and the tests that need a working custom profile reach it through the path
 * kept in m_adobePath; Qt Test runs that slot first because of its name. Results are compared with
 * the input pixels, with a direct conversion by CColourProfile, or between two targets, with small
 * tolerances for rounding.
 */
#include "engineTestUtil.h"

#include <QovCodecs/colourProfile.h>

#include <QtTest>

#include <random>

using namespace EngineTest;

namespace {

// Patches of random colours, saturated ones included.
Qov::Codecs::CImageBuffer patches()
{
    // The fixed seed gives the same colours on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::array<uint8_t, 3>> colours(64);
    for (auto& colour : colours)
        for (auto& v : colour)
            v = uint8_t(random() % 256);
    // Known colours replace the first five columns so that tests can rely on them: column 0 is
    // pure green, and columns from 5 on stay random.
    colours[0] = {0, 255, 0};
    colours[1] = {255, 0, 0};
    colours[2] = {0, 0, 255};
    colours[3] = {255, 255, 255};
    colours[4] = {0, 0, 0};
    // Each column holds one colour over all 8 rows, so a test may compare a single row and still
    // cover the 64 patches.
    return makeBuffer(64, 8, [&](int x, int, uint8_t* rgb) { std::copy_n(colours[size_t(x)].data(), 3, rgb); });
}

} // namespace

class CColourManagementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void adobeRoundTrip();
    void adobeOutputMatchesReferenceTransform();
    void originalProfileKeepsPixels();
    void unreadableCustomProfileFallsBackToSrgb();
    void displayProfileForPreviews();

private:
    QString m_adobePath;
};

void CColourManagementTest::initTestCase()
{
    m_adobePath = QDir::temp().filePath("colour-test-adobe.icc");
    const std::vector<uint8_t> bytes = Qov::Codecs::CColourProfile::adobeRgb().iccBytes();
    QFile file(m_adobePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short write fails here instead of showing up later as an unreadable profile. The QFile
    // closes when it leaves scope, which flushes the bytes before a test opens the path.
    QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
}

// sRGB colours rendered to Adobe RGB (16-bit, custom profile file), then that result rendered back
// to sRGB, come back within 1/255.
void CColourManagementTest::adobeRoundTrip()
{
    const Qov::Codecs::CImageBuffer input = patches();
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(input, {}));
    Qov::Target* toAdobe = agent.AddTarget(
        1, Qov::Dictionary::FromEntries({{"OutputICCProfile", Qov::Value("Custom")},
                                         {"OutputICCProfilePath", Qov::Value(m_adobePath.toStdString())}}));
    CRendered adobe;
    QVERIFY(renderWhole(toAdobe, 0, adobe, 2));
    // Pure sRGB green is well inside Adobe RGB: its red is far from 0 there.
    QVERIFY(adobe.sample16(0, 0, 0) > 0.3 * 65535);

    // A copy, because the storage is moved into the new image buffer: 64 x 8 pixels with 3
    // channels of 16 bits.
    std::vector<uint8_t> bytes = adobe.bytes;
    const auto back16 = Qov::Codecs::CImageBuffer::fromStorage(64, 8, 3, 16, std::move(bytes));
    // The samples say nothing about their colour space, so the profile has to go in beside them.
    // With {} as above, the Adobe RGB values would be taken for sRGB and the way back would change
    // nothing.
    Qov::Agent backAgent(Qov::CRenderSource::fromBuffer(back16, Qov::Codecs::CColourProfile::adobeRgb().iccBytes()));
    CRendered back;
    QVERIFY(renderWhole(backAgent.AddTarget(1, {}), 0, back));
    int worst = 0;
    for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(back.at(x, 3)[c]) - int(input.row(3)[x * 3 + c])));
    QVERIFY2(worst <= 1, qPrintable(QString("largest difference %1").arg(worst)));
}

// The renderer's Adobe RGB output agrees with lcms2's own sRGB -> Adobe RGB conversion.
void CColourManagementTest::adobeOutputMatchesReferenceTransform()
{
    const Qov::Codecs::CImageBuffer input = patches();
    std::vector<float> linear;
    // The reference is made without an Agent or Target: 8-bit sRGB to linear floats, then from
    // those to 16-bit samples in the file's profile.
    QVERIFY(Qov::Codecs::CColourProfile::srgb().toLinearWorking(input, linear));
    Qov::Codecs::CImageBuffer reference;
    // The profile as read from the file the renderer reads (its colorants rounded to ICC precision).
    const auto fileProfile = Qov::Codecs::CColourProfile::fromIcc(Qov::Codecs::CColourProfile::adobeRgb().iccBytes());
    QVERIFY(fileProfile.fromLinearWorking(linear.data(), 64, 8, 16, reference));

    Qov::Agent agent(Qov::CRenderSource::fromBuffer(input, {}));
    CRendered adobe;
    QVERIFY(renderWhole(agent.AddTarget(1, Qov::Dictionary::FromEntries(
                                               {{"OutputICCProfile", Qov::Value("Custom")},
                                                {"OutputICCProfilePath", Qov::Value(m_adobePath.toStdString())}})),
                        0, adobe, 2));
    const auto* expected = reinterpret_cast<const uint16_t*>(reference.row(0));
    int worst = 0;
    // i runs over the 192 samples of row 0: i / 3 is the column and i % 3 the channel, so i = 7 is
    // the green of column 2.
    for (int i = 0; i < 64 * 3; ++i) {
        worst = std::max(worst, std::abs(int(expected[i]) - int(adobe.sample16(i / 3, 0, i % 3))));
    }
    // 257 is 65535 / 255, one step of an 8-bit sample.
    QVERIFY2(worst <= 257, qPrintable(QString("largest difference %1 of 65535").arg(worst)));
}

// "Original" encodes the output in the source's own profile, so a neutral render keeps the pixels.
void CColourManagementTest::originalProfileKeepsPixels()
{
    Qov::Codecs::CMetadata metadata;
    Qov::Codecs::CImageBuffer buffer;
    const std::string path = (QovTest::testDataDir() + "/photos/canon_eos_6d_adobergb_small.jpg").toStdString();
    QVERIFY(Qov::Codecs::loadFull(path, {}, buffer, metadata).ok());
    // A photo without an embedded profile would make this test pass even if "Original" had no
    // effect.
    QVERIFY(!metadata.iccProfile.empty());
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(buffer, metadata.iccProfile));
    CRendered original;
    QVERIFY(renderWhole(
        agent.AddTarget(1, Qov::Dictionary::FromEntries({{"OutputICCProfile", Qov::Value("Original")}})), 0, original));
    int worst = 0;
    // Input rows are reached through row(), while the output is indexed as packed rows of width *
    // 3 bytes.
    for (uint32_t y = 0; y < buffer.height; ++y)
        for (uint32_t i = 0; i < buffer.width * 3; ++i)
            worst = std::max(worst, std::abs(int(buffer.row(y)[i]) - int(original.bytes[y * buffer.width * 3 + i])));
    QVERIFY2(worst <= 1, qPrintable(QString("largest difference %1").arg(worst)));
    // The same picture in sRGB is different: the profile was really applied.
    CRendered srgb;
    QVERIFY(renderWhole(agent.AddTarget(1, {}), 0, srgb));
    QVERIFY(maxDifference(srgb, original) > 5);
}

// A custom profile that cannot be read gives an sRGB render and a false SetParameters.
void CColourManagementTest::unreadableCustomProfileFallsBackToSrgb()
{
    const QString junk = QDir::temp().filePath("colour-test-junk.icc");
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a profile at all");
    // Closing flushes the text, so the renderer meets a file with content that is no profile, not
    // an empty one.
    file.close();
    const Qov::Codecs::CImageBuffer input = patches();
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(input, {}));
    Qov::Target* target = agent.AddTarget(1, {});
    // Two ways to fail, tried on the same target: a file that exists but holds no profile, and a
    // path this test does not create. The target has to stay usable after each refusal.
    for (const QString& path : {junk, QDir::temp().filePath("missing.icc")}) {
        QVERIFY(!target->SetParameters(Qov::Dictionary::FromEntries(
            {{"OutputICCProfile", Qov::Value("Custom")}, {"OutputICCProfilePath", Qov::Value(path.toStdString())}})));
        CRendered out;
        QVERIFY(renderWhole(target, 0, out));
        QCOMPARE(int(out.at(0, 0)[1]), 255);
        // Sample 15 of the row is 5 * 3, the red of column 5, which is the first random patch.
        QVERIFY(std::abs(int(out.at(5, 0)[0]) - int(input.row(0)[15])) <= 1);
    }
}

// Preview targets (mode 2) encode for the display profile; full-size targets ignore it.
void CColourManagementTest::displayProfileForPreviews()
{
    const Qov::Codecs::CImageBuffer input = patches();
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(input, {}));
    const Qov::Dictionary params =
        Qov::Dictionary::FromEntries({{"DisplayICCProfile", Qov::Value("Custom")},
                                      {"DisplayICCProfilePath", Qov::Value(m_adobePath.toStdString())}});
    CRendered preview;
    CRendered full;
    QVERIFY(renderWhole(agent.AddTarget(2, params), 0, preview));
    QVERIFY(renderWhole(agent.AddTarget(1, params), 0, full));
    // Column 0 is pure sRGB green. Its red is 0 in sRGB but about 144 in Adobe RGB, so these two
    // limits tell the encodings apart.
    QCOMPARE(int(full.at(0, 0)[0]), 0);
    QVERIFY(preview.at(0, 0)[0] > 70);
}

QOV_TEST_GUILESS_MAIN(CColourManagementTest)
#include "tst_colourManagement.moc"
