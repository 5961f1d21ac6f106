/*
 * Renders catalogue presets through the engine and compares each picture with one of the same
 * preset in which a single effect is switched off. Setup starts the engine, loads one photo,
 * creates one render target and collects the preset ids. Each test then picks the presets that
 * hold a certain key, builds two dictionaries for each and renders both through the shared target.
 * Because the target is reused, every render first replaces its parameters. Comparisons use
 * tolerances rather than exact pixels.
 */
#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <correctionEngine/CEutils.h>
#include <correctionEngine/qovimageproxy.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetUtils.h>
#include <vqPresets/presetEnvironment.h>

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/PixelData.h>
#include <Qov/Target.h>

#include <QDir>
#include <QtTest>

#include <memory>

// Catalogue presets rendered as the program renders them: the preset over
// "default", made ready with enableVQCorrections for the photo's description.

namespace {
constexpr int kScale = 1; // 248 x 165 of the 497 x 331 photo

// A finished render without row padding: pixel (x, y) starts at (y * width + x) * 3, so at width
// 248 pixel (2, 1) starts at 750. A width of 0 means that rendering failed.
struct CRender
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // packed RGB

    // Mean of the three channels over a square of `side` pixels at (x0, y0).
    double mean(int x0, int y0, int side) const
    {
        // The square must lie wholly inside the picture, as nothing is checked here. A side of 12
        // averages 3 * 12 * 12 = 432 samples.
        double sum = 0;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += rgb[(size_t(y) * width + x) * 3 + c];
        return sum / (3.0 * side * side);
    }
};
} // namespace

class CPresetRenderingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void vignettesDarkenTheCorners();
    void framesLeaveThePictureVisible();

private:
    // The render dictionary of a catalogue preset, with `changes` written over it.
    Qov::Dictionary renderDictionary(const QString& id, const Qov::Dictionary& changes = {}) const;
    // Returns an empty CRender when any engine step fails, so callers check the width before they
    // touch pixels.
    CRender render(const Qov::Dictionary& params);
    // Ids of the catalogue presets whose render dictionary holds `key`.
    QStringList presetsWith(const char* key) const;

    // The proxy and the agent are both built on the same loaded image. The target comes from the
    // agent and is not deleted here.
    std::unique_ptr<CQovImageProxy> m_proxy;
    std::unique_ptr<Qov::Agent> m_agent;
    Qov::Target* m_target = nullptr;
    QStringList m_ids;
};

void CPresetRenderingTest::initTestCase()
{
    // The data directory and the language are set before the preset library is first used further
    // down.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    PresetEnvironment::setLanguageAbbreviation(QStringLiteral("en"));
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/lsn.gpa";
    configuration.texturesPackPath = QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/Resources/Textures.lua";
    configuration.defectsPackPath = QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/Resources/Defects.lua";
    configuration.framesPackPath = QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/Resources/Frames.lua";
    QCOMPARE(Qov::Engine::Initialize(configuration), int(Qov::Engine::kStarted));

    const QString path = QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_6d_adobergb_small.jpg");
    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadFullImage(path.toStdString(), Qov::Dictionary(), status);
    QVERIFY(image);
    // The proxy must exist before the target is added, because renderDictionary reads the photo's
    // description from it.
    m_proxy = std::make_unique<CQovImageProxy>(image, path);
    m_agent = std::make_unique<Qov::Agent>(image);
    m_target = m_agent->AddTarget(1, renderDictionary(QStringLiteral("default")));
    QVERIFY(m_target);

    StandardFilmItemsCollector collector;
    CFilmsReader(QString()).read(&collector);
    for (const FilmItem& item : collector.items())
        m_ids << item.id;
    // Guards the tests below, which loop over these ids and would otherwise have little or nothing
    // to check.
    QVERIFY(m_ids.size() > 100);
}

void CPresetRenderingTest::cleanupTestCase()
{
    // The agent is released before the proxy, in the reverse order of their creation.
    m_agent.reset();
    m_proxy.reset();
}

Qov::Dictionary CPresetRenderingTest::renderDictionary(const QString& id, const Qov::Dictionary& changes) const
{
    Qov::Dictionary params = enableVQCorrections(CPresetUtils::presetLibrary().dictionaryForPreset(id),
                                                 m_proxy->description());
    // The changes go in last, so they win over both the preset and what enableVQCorrections has
    // set.
    params.AddEntriesFromDictionary(changes);
    return params;
}

CRender CPresetRenderingTest::render(const Qov::Dictionary& params)
{
    CRender result;
    Qov::Size size;
    // The size is asked for only after the parameters are set, since it depends on them: a frame
    // outside the picture enlarges the output.
    if (!m_target->SetParameters(params) || !m_target->ComputeScaledOutputSize(kScale, size))
        return result;
    Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, size.Width(), size.Height());
    if (!m_target->ComputeScaledOutputImage(pixels, kScale))
        return result;
    result.width = size.Width();
    result.height = size.Height();
    result.rgb.resize(size_t(result.width) * result.height * 3);
    // Rows are copied one at a time because the engine's stride may be longer than the pixels of a
    // row. At width 248 each copy takes 744 bytes.
    for (int y = 0; y < result.height; ++y)
        std::copy_n(pixels.Buffer(0) + size_t(y) * pixels.Stride(), size_t(result.width) * 3,
                    result.rgb.data() + size_t(y) * result.width * 3);
    return result;
}

QStringList CPresetRenderingTest::presetsWith(const char* key) const
{
    QStringList ids;
    // The key is looked up in the finished dictionary, not in the preset's own entries, so a value
    // that comes from "default" counts as well. A value of false also counts, as only its presence
    // is tested.
    for (const QString& id : m_ids)
        if (renderDictionary(id).GetValueForKey(key).IsValid())
            ids << id;
    return ids;
}

void CPresetRenderingTest::vignettesDarkenTheCorners()
{
    // Every unframed catalogue preset with a corner vignette renders darker corners than without it.
    Qov::Dictionary noVignette;
    noVignette.SetValueForKey("ArtisticVignettingActive", Qov::Value(false));
    int checked = 0;
    for (const QString& id : presetsWith("ArtisticVignettingCornerAttenuation")) {
        // A frame can cover the corners and hide the effect being measured.
        if (renderDictionary(id).GetValueForKey("FrameID").IsValid())
            continue;
        const CRender with = render(renderDictionary(id));
        const CRender without = render(renderDictionary(id, noVignette));
        // Must come before the means are taken, because a failed render has no pixels to index.
        QVERIFY2(with.width > 0 && without.width > 0, qPrintable(id));
        const int side = 12;
        // Adds the means of the top left and bottom right squares, so the margin of 2.0 below
        // applies to the sum, about one level per corner. Corners of 80 and 84 against 82 and 85
        // give 164 < 167 - 2 and pass. Both renders are read at the same positions, which relies
        // on the vignette leaving the size alone.
        const double corners = with.mean(0, 0, side) + with.mean(with.width - side, with.height - side, side);
        const double plain = without.mean(0, 0, side) + without.mean(with.width - side, with.height - side, side);
        QVERIFY2(
            corners < plain - 2.0,
            qPrintable(QStringLiteral("%1: corners %2 with the vignette, %3 without").arg(id).arg(corners).arg(plain)));
        ++checked;
    }
    // Without a minimum count the test would pass with nothing checked if the key vanished from
    // the catalogue.
    QVERIFY(checked >= 20);
}

void CPresetRenderingTest::framesLeaveThePictureVisible()
{
    // A frame over the picture leaves at least a fifth of it as rendered without the frame; a frame
    // outside it makes the output larger on both sides.
    Qov::Dictionary noFrame;
    // Both switches are turned off so that the plain render has neither the frame nor the extra
    // room around the picture.
    noFrame.SetValueForKey("FramingActive", Qov::Value(false));
    noFrame.SetValueForKey("FramingOutside", Qov::Value(false));
    int checked = 0;
    for (const QString& id : presetsWith("FrameID")) {
        const CRender framed = render(renderDictionary(id));
        const CRender plain = render(renderDictionary(id, noFrame));
        QVERIFY2(framed.width > 0 && plain.width > 0, qPrintable(id));
        if (renderDictionary(id).GetValueForKey("FramingOutside").AsBool()) {
            QVERIFY2(framed.width > plain.width && framed.height > plain.height, qPrintable(id));
        } else {
            // Equal sizes are required before the loop, which uses one index for both pixel
            // buffers.
            QCOMPARE(framed.width, plain.width);
            QCOMPARE(framed.height, plain.height);
            size_t same = 0;
            // A pixel counts as unchanged when each channel differs by at most 2: 120, 64, 30
            // matches 122, 65, 30 but not 123, 65, 30. The whole condition adds 0 or 1.
            for (size_t i = 0; i < framed.rgb.size(); i += 3)
                same += std::abs(int(framed.rgb[i]) - int(plain.rgb[i])) <= 2
                        && std::abs(int(framed.rgb[i + 1]) - int(plain.rgb[i + 1])) <= 2
                        && std::abs(int(framed.rgb[i + 2]) - int(plain.rgb[i + 2])) <= 2;
            // The buffer size divided by 3 is the pixel count. For 248 x 165 that is 40920, so at
            // least 8184 pixels must match.
            const double share = double(same) / (framed.rgb.size() / 3);
            QVERIFY2(share >= 0.2, qPrintable(QStringLiteral("%1: %2 of the picture visible").arg(id).arg(share)));
        }
        ++checked;
    }
    QVERIFY(checked >= 20);
}

QOV_TEST_GUILESS_MAIN(CPresetRenderingTest)
#include "tst_presetRendering.moc"
