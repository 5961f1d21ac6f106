// Every key an operation looks up while it prepares is a row of the parameter table, with its group:
// the table is the one declaration of the engine's parameters, with the default a missing key
// stands for. The
// pipeline records the keys its stages read (present or not), for every group switched on.

#include "engineTestUtil.h"
#include "pipeline.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>
#include <Qov/RenderSource.h>
#include <QovParameterTable/parameterTable.h>

#include <QtTest>

using namespace EngineTest;

namespace {

// Every group switched on whose keys are parameters of their own: the tone groups (but the HSL
// slices, whose entries are dictionaries), vignetting, vignetted blur, straightening, crop, print size
// and the luminosity map. Groups that read engine data (film renderings, grain, packs) are left out:
// the log records the names read in those files too.
Qov::Dictionary everyGroup()
{
    Qov::Dictionary d = everyToneGroup();
    d.RemoveValueForKey("HSLHueSlices");
    d.RemoveValueForKey("HSLMaster");
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(60)));
    d.SetValueForKey("VignettedBlurRadius", Qov::Value(int32_t(30)));
    d.SetValueForKey("CropActive", Qov::Value(true));
    d.SetValueForKey("KeystoningHorizon", Qov::Value(2.0));
    d.SetValueForKey("OutputSize", Qov::Value(int32_t(40)));
    d.SetValueForKey("LuminosityMapActive", Qov::Value(true));
    return d;
}

} // namespace

class CParametersReadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
    }
    void cleanupTestCase() { Qov::Engine::Finalize(); }

    void everyKeyReadIsInTheTable_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("everything");
        QTest::newRow("picture, at rest") << false << false;
        QTest::newRow("picture, every group") << false << true;
        QTest::newRow("raw, at rest") << true << false;
        QTest::newRow("raw, every group") << true << true;
    }
    void everyKeyReadIsInTheTable()
    {
        QFETCH(bool, raw);
        QFETCH(bool, everything);
        const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(makeBuffer(64, 48,
                                                                                       [](int x, int y, uint8_t* rgb) {
                                                                                           rgb[0] = uint8_t(x * 4);
                                                                                           rgb[1] = uint8_t(y * 5);
                                                                                           rgb[2] = 128;
                                                                                       }),
                                                                            {});
        QVERIFY(source);
        Qov::CRawCamera camera;
        camera.asShotMultipliers = {2.f, 1.f, 1.5f};
        camera.cameraToXyz = {0.41f, 0.36f, 0.18f, 0.21f, 0.72f, 0.07f, 0.02f, 0.12f, 0.95f};
        Qov::CPrepareContext context;
        context.sourceWidth = source->width();
        context.sourceHeight = source->height();
        context.sourceIcc = &source->iccProfile();
        context.contentId = source->contentId();
        context.rawCamera = raw ? &camera : nullptr;
        const Qov::CPipeline pipeline(everything ? everyGroup() : Qov::Dictionary(), context);

        const std::vector<std::string>& keys = pipeline.keysRead();
        // The pipeline records what its stages read: the geometry's keys and the groups' own.
        for (const char* expected : {"KeystoningHorizon", "OutputICCProfile", "ExposureBias", "LocalParameters"})
            QVERIFY2(std::find(keys.begin(), keys.end(), expected) != keys.end(), expected);
        QStringList missing;
        QStringList withoutGroup;
        QStringList badSwitch;
        for (const std::string& key : keys) {
            const Qov::CParameterRow* tableRow = Qov::findParameter(key);
            if (!tableRow) {
                missing << QString::fromStdString(key);
                continue;
            }
            if (tableRow->group.empty()) {
                withoutGroup << QString::fromStdString(key);
                continue;
            }
            // The group's switch, when the table has one, is a switch.
            const Qov::CParameterRow* groupSwitch = Qov::findParameter(std::string(tableRow->group) + "Active");
            if (groupSwitch && groupSwitch->type != Qov::EParameterType::Bool)
                badSwitch << QString::fromStdString(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("read but not in parameterTable.tsv: " + missing.join(", ")));
        QVERIFY2(withoutGroup.isEmpty(), qPrintable("read but without a group: " + withoutGroup.join(", ")));
        QVERIFY2(badSwitch.isEmpty(), qPrintable("group switch is not a bool for: " + badSwitch.join(", ")));
    }
};

QOV_TEST_GUILESS_MAIN(CParametersReadTest)
#include "tst_parametersRead.moc"
