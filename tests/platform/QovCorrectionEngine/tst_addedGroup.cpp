// A correction group is its table rows and its operation file: a group that exists only in this
// test (its operation and its table row below) registers itself between exposure and lighting, and
// the engine runs it there, with nothing in the engine naming it.

#include "engineTestUtil.h"
#include "pipeline.h"
#include "renderer.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>
#include <Qov/RenderSource.h>
#include <QovParameterTable/parameterTable.h>
#include <QovPixelOperation/operationRegistry.h>
#include <QovPixelOperation/parameterReader.h>

#include <QtTest>

#include <algorithm>
#include <set>

using namespace EngineTest;

namespace {

// The group's row, as the parameter table would hold it: a level in [0, 1], no default (the group
// is off while the key is missing).
const Qov::CParameterRow kLevelRow{"TestGroupLevel",
                                   Qov::EParameterType::Double,
                                   Qov::ERangeKind::Given,
                                   0.0,
                                   1.0,
                                   Qov::EDefaultKind::NotGiven,
                                   false,
                                   0.0,
                                   {},
                                   {},
                                   {},
                                   "TestGroup",
                                   "Level"};

// The group: every pixel becomes a grey of the row's level (linear light).
class CLevelOperation final : public Qov::IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const Qov::CImageInfo&) override
    {
        m_on = Qov::Parameters::hasValue(params, kLevelRow.key);
        const double level = Qov::Parameters::number(params, kLevelRow.key);
        m_level = float(std::clamp(level, kLevelRow.minimum, kLevelRow.maximum));
        return true;
    }
    bool isNeutral() const override { return !m_on; }
    void process(const Qov::CTileView& in, Qov::CTileView& out) const override
    {
        (void)in;
        for (int y = 0; y < out.height; ++y)
            std::fill_n(out.rgb + y * out.strideFloats, size_t(out.width) * 3, m_level);
    }

private:
    bool m_on = false;
    float m_level = 0.f;
};

// Between exposure (1100) and highlight recovery (1200).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1150, .name = "test level", .make = &Qov::makePlainOperation<CLevelOperation>});

constexpr int kWidth = 16;
constexpr int kHeight = 12;

Qov::CRenderSourcePtr colourfulSource()
{
    return Qov::CRenderSource::fromBuffer(makeBuffer(kWidth, kHeight,
                                                     [](int x, int y, uint8_t* rgb) {
                                                         rgb[0] = uint8_t(x * 15);
                                                         rgb[1] = uint8_t(y * 20);
                                                         rgb[2] = 90;
                                                     }),
                                          {});
}

Qov::CPrepareContext contextOf(const Qov::CRenderSource& source)
{
    Qov::CPrepareContext context;
    context.sourceWidth = source.width();
    context.sourceHeight = source.height();
    context.sourceIcc = &source.iccProfile();
    context.contentId = source.contentId();
    return context;
}

Qov::Dictionary parse(const char* lua)
{
    Qov::LuaSerializer serializer;
    const std::unique_ptr<Qov::Value> value = serializer.Read("params", std::string("params = ") + lua);
    return value ? value->AsDictionary() : Qov::Dictionary();
}

// The 8-bit sRGB output of `pipeline` over the whole source.
std::vector<uint8_t> render(const Qov::CRenderSource& source, const Qov::CPipeline& pipeline)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    Qov::COutputBuffer output{1, 9, kWidth, kHeight, size_t(kWidth) * 3, pixels.data()};
    Qov::CRenderRequest request;
    request.source = &source;
    request.pipeline = &pipeline;
    request.width = kWidth;
    request.height = kHeight;
    request.output = &output;
    if (Qov::render(request) != Qov::ERenderStatus::Ok)
        return {};
    return pixels;
}

QStringList stageNames(const Qov::CPipeline& pipeline)
{
    QStringList names;
    for (const Qov::IOperation* stage : pipeline.pixelStages())
        names << QString::fromUtf8(stage->name());
    return names;
}

} // namespace

class CAddedGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
    }
    void cleanupTestCase() { Qov::Engine::Finalize(); }

    void everyGroupHasItsOwnPlace();
    void runsInItsPlace_data();
    void runsInItsPlace();
};

// Two groups with one order key would run in an order nobody chose.
void CAddedGroupTest::everyGroupHasItsOwnPlace()
{
    const std::vector<Qov::CPixelOperationEntry> entries = Qov::registeredPixelOperations();
    QVERIFY(entries.size() > 20);
    std::set<int> orders;
    std::set<std::string> names;
    for (const Qov::CPixelOperationEntry& entry : entries) {
        QVERIFY2(orders.insert(entry.order).second, entry.name);
        QVERIFY2(names.insert(entry.name).second, entry.name);
        QVERIFY2(entry.make && entry.make({}), entry.name);
    }
}

// The group overwrites what the groups before it made and hands its grey to the groups after it.
void CAddedGroupTest::runsInItsPlace_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("stagesAround");
    QTest::addColumn<bool>("sameAsAlone");
    QTest::newRow("alone") << "{TestGroupLevel = 0.18}" << QStringList{"test level"} << true;
    QTest::newRow("after exposure, which it overwrites")
        << "{TestGroupLevel = 0.18, ExposureBias = 1.5}" << QStringList{"exposure", "test level"} << true;
    QTest::newRow("before the tone curve, which shapes its grey")
        << "{TestGroupLevel = 0.18, ToneCurveMasterPoints = {0, 0, 0.45, 0.7, 1, 1}}"
        << QStringList{"test level", "toneCurve"} << false;
    QTest::newRow("between both")
        << "{TestGroupLevel = 0.18, ExposureBias = -1, ToneCurveMasterPoints = {0, 0, 0.45, 0.7, 1, 1}}"
        << QStringList{"exposure", "test level", "toneCurve"} << false;
}

void CAddedGroupTest::runsInItsPlace()
{
    QFETCH(QString, params);
    QFETCH(QStringList, stagesAround);
    QFETCH(bool, sameAsAlone);
    const Qov::CRenderSourcePtr source = colourfulSource();
    QVERIFY(source);
    const Qov::CPrepareContext context = contextOf(*source);
    const Qov::CPipeline pipeline(parse(params.toUtf8().constData()), context);
    const QStringList names = stageNames(pipeline);
    // The stages switched on, in this order, then the output conversion.
    QCOMPARE(names.mid(0, names.size() - 1), stagesAround);

    const std::vector<uint8_t> pixels = render(*source, pipeline);
    QCOMPARE(pixels.size(), size_t(kWidth) * kHeight * 3);
    // One grey everywhere, whatever the picture was: the group ran on every pixel.
    QVERIFY(std::all_of(pixels.begin(), pixels.end(), [&](uint8_t v) { return v == pixels[0]; }));
    const Qov::CPipeline alone(parse("{TestGroupLevel = 0.18}"), context);
    const std::vector<uint8_t> alonePixels = render(*source, alone);
    // 0.18 linear is 118 in sRGB.
    QVERIFY(std::abs(int(alonePixels[0]) - 118) <= 1);
    QCOMPARE(pixels == alonePixels, sameAsAlone);
}

QOV_TEST_GUILESS_MAIN(CAddedGroupTest)
#include "tst_addedGroup.moc"
