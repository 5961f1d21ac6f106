// Runs of per-pixel tone stages share one split of each row into planes and one join: renders with
// that on equal, bit for bit, renders that run every stage on its own, from fresh targets and from a
// target that starts from its cached stages.

#include "engineTestUtil.h"
#include "renderer.h"

#include <qovBuildTree.h>

#include <Qov/ValueArray.h>

#include <QtTest>

using namespace EngineTest;

namespace {

const char* kPhoto = "olympus_c7070wz_rgb8.tif"; // 640 x 480, no profile

// Every tone and colour group: the per-pixel groups form two runs parted by spatial groups
// (micro-contrast, contrast enhancement) and followed by noise removal, whose padding reaches past
// the frame.
Qov::Dictionary toneGroups(const QString& variant)
{
    Qov::Dictionary d = everyToneGroup();
    if (variant.contains("no spatial")) {
        // One run from white balance to split toning but for the film rendering.
        d.SetValueForKey("LightingV2LocalContrastAmount", Qov::Value(int32_t(0)));
        d.SetValueForKey("ContrastEnhancementActive", Qov::Value(false));
        d.SetValueForKey("NoiseActive", Qov::Value(false));
    }
    if (variant.contains("black and white")) {
        // Black and white joins split toning after the film rendering; the frame lies outside the
        // picture, so the picture is offset in the frame and the frame's border is not picture.
        d.SetValueForKey("BlackAndWhiteActive", Qov::Value(true));
        d.SetValueForKey("ColorRenderingType", Qov::Value("KodakTriX400"));
        d.SetValueForKey("FrameID", Qov::Value("17"));
        d.SetValueForKey("FramingOutside", Qov::Value(true));
        d.SetValueForKey("FramingScaleFactor", Qov::Value(0.3));
    }
    return d;
}

// A 16-bit render of `params` on a fresh target, with or without shared row planes.
bool renderFresh(const Qov::CRenderSourcePtr& photo, const Qov::Dictionary& params, int mode, int scale, bool fusion,
                 CRendered& out)
{
    Qov::setRowPlaneFusion(fusion);
    const bool ok = renderOnNewAgent(photo, mode, params, scale, out, 2);
    Qov::setRowPlaneFusion(true);
    return ok;
}

} // namespace

class CRowPlaneFusionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharedPlanesEqualStageByStage_data();
    void sharedPlanesEqualStageByStage();
    void cachedEditsEqualStageByStage();

private:
    Qov::CRenderSourcePtr m_photo;
};

void CRowPlaneFusionTest::initTestCase()
{
    QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
    m_photo = photoSource(kPhoto);
    QVERIFY(m_photo);
}

void CRowPlaneFusionTest::cleanupTestCase()
{
    Qov::setRowPlaneFusion(true);
    Qov::Engine::Finalize();
}

void CRowPlaneFusionTest::sharedPlanesEqualStageByStage_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scale");
    for (const char* variant : {"colour", "no spatial", "black and white, frame outside"}) {
        QTest::addRow("%s, full size", variant) << QString(variant) << 1 << 0;
        QTest::addRow("%s, preview at half size", variant) << QString(variant) << 2 << 1;
    }
}

void CRowPlaneFusionTest::sharedPlanesEqualStageByStage()
{
    // Every per-pixel tone group on, with and without spatial groups between them, a film and an outside frame: shared planes give the same 16-bit output as stage by stage.
    QFETCH(QString, variant);
    QFETCH(int, mode);
    QFETCH(int, scale);
    const Qov::Dictionary params = toneGroups(variant);
    CRendered shared, alone, untouched;
    QVERIFY(renderFresh(m_photo, params, mode, scale, true, shared));
    QVERIFY(renderFresh(m_photo, params, mode, scale, false, alone));
    QCOMPARE(maxDifference(shared, alone), 0);
    // The groups do change the picture.
    QVERIFY(renderFresh(m_photo, Qov::Dictionary(), mode, scale, true, untouched));
    QVERIFY(maxDifference(shared, untouched) != 0);
}

void CRowPlaneFusionTest::cachedEditsEqualStageByStage()
{
    // The same edits of per-pixel groups (in the middle, at the start and at the end of a run) on two targets that keep and start from their cached stages, one with shared planes and one stage by stage: a stage stored inside a run parts the shared planes, and every render of the two is the same.
    struct CEdit
    {
        const char* key;
        Qov::Value value;
    };
    const std::vector<CEdit> edits = {
        {"VibrancyIntensity", Qov::Value(int32_t(45))},
        {"ChannelMixerRed", Qov::Value(int32_t(-30))},
        {"ChannelMixerRed", Qov::Value(int32_t(25))},
        {"WhiteBalanceRGBTemperature", Qov::Value(int32_t(4800))},
        {"ColorModeContrast", Qov::Value(int32_t(-15))},
        {"ToneCurveBluePoints",
         Qov::Value(Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.1), Qov::Value(1.0), Qov::Value(0.95)})},
        {"ToneCurveBluePoints",
         Qov::Value(Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(1.0), Qov::Value(0.9)})},
    };
    for (const char* variant : {"colour", "no spatial"}) {
        Qov::Dictionary params = toneGroups(variant);
        Qov::Agent sharedAgent(m_photo);
        Qov::Agent aloneAgent(m_photo);
        Qov::Target* sharedTarget = sharedAgent.AddTarget("preview", 2, params);
        Qov::Target* aloneTarget = aloneAgent.AddTarget("preview", 2, params);
        CRendered previous;
        QVERIFY(renderWhole(sharedTarget, 1, previous, 2));
        Qov::setRowPlaneFusion(false);
        QVERIFY(renderWhole(aloneTarget, 1, previous, 2));
        Qov::setRowPlaneFusion(true);
        for (const CEdit& edit : edits) {
            const QString what = QString("%1: %2").arg(variant, edit.key);
            params.SetValueForKey(edit.key, edit.value);
            QVERIFY(sharedAgent.UpdateParameters("preview", params));
            QVERIFY(aloneAgent.UpdateParameters("preview", params));
            CRendered shared, alone;
            QVERIFY(renderWhole(sharedTarget, 1, shared, 2));
            Qov::setRowPlaneFusion(false);
            const bool ok = renderWhole(aloneTarget, 1, alone, 2);
            Qov::setRowPlaneFusion(true);
            QVERIFY(ok);
            QVERIFY2(maxDifference(shared, alone) == 0, qPrintable(what));
            QVERIFY2(maxDifference(shared, previous) != 0, qPrintable(what));
            previous = shared;
        }
    }
}

QOV_TEST_GUILESS_MAIN(CRowPlaneFusionTest)
#include "tst_rowPlaneFusion.moc"
