/*
 * Checks how LocalParametersBuilder turns a list of masks into the value tree for the engine, a
 * hash and undo steps, and how masks, ranges and strokes convert to variants and back.
 * CMaskTestEngine records the two properties the builder sends, while CMaskListState hands the
 * undo history a snapshot of the masks. Both are registered once with the shared undo controller
 * in initTestCase(); init() then empties the masks and the stack and records a baseline before
 * each test. Undo tests must therefore change m_state.masks before they make a command. Expected
 * trees are written as Lua text, parsed, and compared in text form.
 */
#include <qovTestSupport.h>

#include <interfaces/serializableInterface.h>
#include <luminosityMask/LocalParametersBuilder.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

#include <Qov/LuaSerializer.h>

#include <QDataStream>
#include <QtTest>

namespace {

// Keeps what the builder sends, and takes part in the undo history.
class CMaskTestEngine : public IProcessEngine
{
public:
    // The engine's own state is constantly empty, so two snapshots of it are equal and a
    // difference between undo steps has to come from CMaskListState.
    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("engine"); }
    bool isPictureLoaded() const override { return true; }
    bool isImageProcessingNeeded(const QByteArray&, const QByteArray&) const override { return false; }
    void onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value) override
    {
        // Other array properties are dropped, so localParameters keeps its old value unless this
        // key was really sent.
        if (key == "LocalParameters")
            localParameters = value;
    }
    void onCEPropertyBoolChanged(const std::string& key, bool value) override
    {
        if (key == "LocalParametersActive")
            active = value;
    }

    // Starts with one element, not empty: a test that finds it empty afterwards knows the builder
    // has sent an empty array.
    Qov::ValueArray localParameters{Qov::Value(1)};
    // Without a value until the builder sends the switch, which keeps "not sent" apart from "sent
    // as false".
    std::optional<bool> active;
};

// The masks as the undo history sees them.
class CMaskListState : public ISerializableInterface
{
public:
    QByteArray serialize() const override
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // toMap() leaves out the id, so two lists that differ only in mask ids give the same bytes
        // and count as equal.
        for (const LuminosityMaskItem& mask : masks)
            stream << mask.toMap();
        return bytes;
    }
    // Does nothing, so an undo would not bring masks back here; the tests look at the number and
    // text of the steps only.
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("masks"); }

    QList<LuminosityMaskItem> masks;
};

LuminosityMaskItem mask(int id)
{
    LuminosityMaskItem item;
    item.id = id;
    return item;
}

BrushStroke stroke(BrushType type, QList<QPointF> points, int size = 30)
{
    // Feather 40 and opacity 80 reappear as literals in the expected trees and stroke rows, so
    // changing them here means changing those too.
    BrushStroke s;
    s.type = type;
    s.points = std::move(points);
    s.size = size;
    s.feather = 40;
    s.opacity = 80;
    return s;
}

Qov::ValueArray lua(const QString& text)
{
    Qov::LuaSerializer serializer;
    // The text is turned into an assignment to v and read back under that name. Malformed expected
    // text ends the run through qFatal(), so a typing error in a table is not mistaken for a wrong
    // tree.
    const std::unique_ptr<Qov::Value> value = serializer.Read("v", "v = " + text.toStdString());
    if (!value)
        qFatal("bad Lua text: %s", serializer.LastError().c_str());
    return value->AsValueArray();
}

// A default range written as the builder writes it.
QString defaultRangeText()
{
    const TrapezoidPoints r = TrapezoidPoints::defaultRange();
    // 17 significant digits are enough to bring a double back unchanged, so the parsed range
    // equals the one the builder takes from the same default.
    return QString("FadeInStart = %1, FadeInEnd = %2, FadeOutStart = %3, FadeOutEnd = %4, Type = \"LuminosityMask\"")
        .arg(r.l1, 0, 'g', 17)
        .arg(r.l2, 0, 'g', 17)
        .arg(r.r1, 0, 'g', 17)
        .arg(r.r2, 0, 'g', 17);
}

QString entryText(const QString& id, const QString& opacity, const QString& strokes, const QString& options,
                  const QString& corrections)
{
    // The range is the first element of the blend list and the strokes follow it, so the strokes
    // text must begin with its own comma, and the options text must end with one. The
    // multi-argument arg() fills all places in one pass, so text inside an argument is not
    // searched for place markers again.
    return QString("{Geometry = {Type = \"Opacity\", Opacity = %1, Element = {Type = \"BlendList\", Elements = "
                   "{{Element = {%2}, Blend = \"Add\"}%3}}}, %4Corrections = {%5}, Id = \"%6\"}")
        .arg(opacity, defaultRangeText(), strokes, options, corrections, id);
}

CUndoController& undo()
{
    return CUndoController::instance();
}

} // namespace

class CMaskRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void localParametersTree_data();
    void localParametersTree();
    void switchedOffOrEmptyClearsTheEngine();
    void hashIgnoresMasksAtOpacityZero();
    void undoKinds_data();
    void undoKinds();
    void continuousChangesMerge_data();
    void continuousChangesMerge();
    void unknownUndoTypePushesNothing();
    void maskMapRoundTrip();
    void emptyMapGivesZeroFields();
    void trapezoidFromVariant_data();
    void trapezoidFromVariant();
    void strokeMaps_data();
    void strokeMaps();

private:
    // Members, not locals: the controller is given their addresses once and uses them through all
    // tests.
    CMaskTestEngine m_engine;
    CMaskListState m_state;
};

void CMaskRecordsTest::initTestCase()
{
    undo().setProcessEngine(&m_engine);
    undo().addSerializableInterface(&m_state);
}

void CMaskRecordsTest::init()
{
    m_state.masks.clear();
    undo().resetUndoStack();
    // Gives the controller a state with no masks to compare with. The baseline does not add to
    // count(), as unknownUndoTypePushesNothing() still finds 0 after it.
    undo().createUndoCommand(QStringLiteral("Image is opened")); // baseline
}

void CMaskRecordsTest::cleanup()
{
    // Puts the non-empty marker back, so that the next test or data row cannot pass on a value
    // sent before it.
    m_engine.localParameters = Qov::ValueArray{Qov::Value(1)};
    m_engine.active.reset();
}

void CMaskRecordsTest::localParametersTree_data()
{
    QTest::addColumn<QList<LuminosityMaskItem>>("masks");
    QTest::addColumn<QString>("expected");

    // An untouched mask has opacity 1, sent as 100.0, and its corrections table is present but
    // empty.
    LuminosityMaskItem fresh = mask(3);
    QTest::newRow("fresh mask: no options, no corrections")
        << QList<LuminosityMaskItem>{fresh} << "{" + entryText("3", "100.0", "", "", "") + "}";

    LuminosityMaskItem off = mask(1);
    // The inactive mask leaves no entry at all, so the array holds just mask 2.
    off.active = false;
    QTest::newRow("inactive mask skipped")
        << QList<LuminosityMaskItem>{off, mask(2)} << "{" + entryText("2", "100.0", "", "", "") + "}";

    LuminosityMaskItem inverted = mask(4);
    inverted.inverted = true;
    QTest::newRow("inverted mask complemented")
        << QList<LuminosityMaskItem>{inverted}
        << "{" + entryText("4", "100.0", "", "Options = {Disabled = false, Complement = true}, ", "") + "}";

    LuminosityMaskItem brushed = mask(5);
    // Each stroke becomes a Brush element of its own, in drawing order, with Add blended as "Add"
    // and Erase as "Subtract". Points are flattened into x, y pairs without scaling: (10, 20) and
    // (30, 40) become 10.0, 20.0, 30.0, 40.0.
    brushed.strokes = {stroke(Add, {{10, 20}, {30, 40}}), stroke(Erase, {{0.5, 0.25}}, 12)};
    QTest::newRow("strokes add and subtract")
        << QList<LuminosityMaskItem>{brushed}
        << "{"
               + entryText(
                   "5", "100.0",
                   ", {Element = {Type = \"Brush\", Size = 30, FeatherIntensity = 40, Strokes = {{Opacity = 80, "
                   "Path = {10.0, 20.0, 30.0, 40.0}}}}, Blend = \"Add\"}"
                   ", {Element = {Type = \"Brush\", Size = 12, FeatherIntensity = 40, Strokes = {{Opacity = 80, "
                   "Path = {0.5, 0.25}}}}, Blend = \"Subtract\"}",
                   "", "")
               + "}";

    LuminosityMaskItem adjusted = mask(6);
    // Opacity 0.5 is sent as 50.0 and exposure 50 as a bias of 2.0, while shadows and temperature
    // keep their numbers. Contrast stays an integer, and corrections still at their default get no
    // key.
    adjusted.opacity = 0.5f;
    adjusted.exposure = 50.f;
    adjusted.contrast = -20;
    adjusted.shadows = 100.f;
    adjusted.temperature = 6500.f;
    QTest::newRow("corrections mapped, defaults left out")
        << QList<LuminosityMaskItem>{adjusted}
        << "{"
               + entryText("6", "50.0", "", "",
                           "LocalWhiteBalanceRawTemperature = 6500.0, ColorModeContrast = -20, ExposureBias = 2.0, "
                           "LightingV3Shadows = 100.0")
               + "}";
}

void CMaskRecordsTest::localParametersTree()
{
    QFETCH(QList<LuminosityMaskItem>, masks);
    QFETCH(QString, expected);
    LocalParametersBuilder(true, masks).buildIntoEgine(&m_engine);
    // Both trees are compared as text, so that a failure can print them in full one above the
    // other.
    const std::string sent = m_engine.localParameters.StringRepr();
    const std::string wanted = lua(expected).StringRepr();
    if (sent != wanted)
        QFAIL(qPrintable(
            QString("sent:\n%1\nwanted:\n%2").arg(QString::fromStdString(sent), QString::fromStdString(wanted))));
    // Holds for every row because each list has at least one active mask.
    QCOMPARE(m_engine.active, std::optional<bool>(true));
}

void CMaskRecordsTest::switchedOffOrEmptyClearsTheEngine()
{
    LocalParametersBuilder off(false, {mask(1)});
    off.buildIntoEgine(&m_engine);
    QVERIFY(m_engine.localParameters.IsEmpty());
    QCOMPARE(m_engine.active, std::optional<bool>(false));
    // Zero is the hash of a builder that is switched off; hashIgnoresMasksAtOpacityZero() checks
    // that an acting mask gives another value.
    QCOMPARE(off.hash(), 0u);
    // The call above has emptied the array, so the marker is set again; otherwise the next
    // IsEmpty() would pass even if nothing were sent.
    m_engine.localParameters = Qov::ValueArray{Qov::Value(1)};
    LocalParametersBuilder none(true, {});
    none.buildIntoEgine(&m_engine);
    QVERIFY(m_engine.localParameters.IsEmpty());
    // Only inactive masks: nothing acts either.
    LuminosityMaskItem inactive = mask(1);
    inactive.active = false;
    LocalParametersBuilder idle(true, {inactive});
    idle.buildIntoEgine(&m_engine);
    QCOMPARE(m_engine.active, std::optional<bool>(false));
}

void CMaskRecordsTest::hashIgnoresMasksAtOpacityZero()
{
    LuminosityMaskItem first = mask(1);
    first.exposure = 30.f;
    LuminosityMaskItem silent = mask(2);
    silent.opacity = 0.f;
    // Differs from silent in shadows alone, so equal hashes show that even the corrections of a
    // mask at opacity 0 are left out.
    LuminosityMaskItem otherSilent = silent;
    otherSilent.shadows = 80.f;
    LocalParametersBuilder alone(true, {first});
    LocalParametersBuilder withSilent(true, {first, silent});
    LocalParametersBuilder withOtherSilent(true, {first, otherSilent});
    // Every hash in this test is read after its builder has built.
    alone.build();
    QCOMPARE(withSilent.build().Count(), 2); // sent all the same
    withOtherSilent.build();
    QVERIFY(alone.hash() != 0u);
    QCOMPARE(withSilent.hash(), alone.hash());
    QCOMPARE(withOtherSilent.hash(), alone.hash());
    // The list given to alone holds a copy of first, so this change reaches only the builder made
    // next. A step from 30 to 31 must be enough to alter the hash.
    first.exposure = 31.f;
    LocalParametersBuilder changed(true, {first});
    changed.build();
    QVERIFY(changed.hash() != alone.hash());
}

void CMaskRecordsTest::undoKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("continuous");
    // The number is cast to UndoType in the test, so it has to match the order of the enum. Key
    // and text are compared letter for letter, and a changed spelling in the builder fails its
    // row. Kinds 0 and 5 to 9 are discrete, 1 to 4 and 10 to 16 continuous.
    QTest::newRow("0") << 0 << "fake/LocalMakss enabled"
                       << "Local masks (dis)enabled" << false;
    QTest::newRow("1") << 1 << "fake/LocalParameters opacity"
                       << "Mask opacity changed" << true;
    QTest::newRow("2") << 2 << "fake/LocalParameters trapezoid"
                       << "Mask range changed" << true;
    QTest::newRow("3") << 3 << "fake/LocalParameters contrast"
                       << "Mask contrast changed" << true;
    QTest::newRow("4") << 4 << "fake/LocalParameters microcontrast"
                       << "Mask microcontrast changed" << true;
    QTest::newRow("5") << 5 << "fake/LocalParameters array index"
                       << "Mask count changed" << false;
    QTest::newRow("6") << 6 << "fake/LuminosityMaskItem inverted"
                       << "Mask inverted" << false;
    QTest::newRow("7") << 7 << "fake/LuminosityMaskItem reset"
                       << "Mask reseted" << false;
    QTest::newRow("8") << 8 << "fake/LuminosityMaskItem enabled"
                       << "Mask enabled or disabled" << false;
    QTest::newRow("9") << 9 << "fake/LocalParameters stroke"
                       << "Brush stroke added to mask" << false;
    QTest::newRow("10") << 10 << "fake/LocalParameters Exposure"
                        << "Mask Exposure changed" << true;
    QTest::newRow("11") << 11 << "fake/LocalParameters Highlights"
                        << "Mask Highlights changed" << true;
    QTest::newRow("12") << 12 << "fake/LocalParameters Midtones"
                        << "Mask Midtones changed" << true;
    QTest::newRow("13") << 13 << "fake/LocalParameters Shadows"
                        << "Mask Shadows changed" << true;
    QTest::newRow("14") << 14 << "fake/LocalParameters Blacks"
                        << "Mask Blacks changed" << true;
    QTest::newRow("15") << 15 << "fake/LocalParameters temperature"
                        << "Mask temperature changed" << true;
    QTest::newRow("16") << 16 << "fake/LocalParameters tint"
                        << "Mask tint changed" << true;
}

void CMaskRecordsTest::undoKinds()
{
    // Each kind is one step with its text; a continuous kind merges a second
    // change right after it, a discrete kind does not.
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, continuous);
    QCOMPARE(QString::fromLatin1(LocalParametersBuilder::undoKey(type)), key);
    // Times are passed in, not taken from the clock at each call, so the second change lies
    // exactly 100 ms after the first however slow the machine is.
    const QDateTime start = QDateTime::currentDateTime();
    m_state.masks = {mask(1)};
    m_state.masks[0].shadows = 10.f;
    LocalParametersBuilder(true, m_state.masks)
        .buildIntoEgine(&m_engine)
        .makeUndoCommand(LocalParametersBuilder::UndoType(type), start);
    QCOMPARE(undo().count(), 1);
    QCOMPARE(undo().lastActionText(), text);
    // The value has to change again, otherwise the second snapshot would equal the first and the
    // count would say nothing about merging.
    m_state.masks[0].shadows = 20.f;
    LocalParametersBuilder(true, m_state.masks)
        .buildIntoEgine(&m_engine)
        .makeUndoCommand(LocalParametersBuilder::UndoType(type), start.addMSecs(100));
    // For example, kind 1 (opacity) ends with one step, kind 5 (mask count) with two.
    QCOMPARE(undo().count(), continuous ? 1 : 2);
}

void CMaskRecordsTest::continuousChangesMerge_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("steps");
    // The rows fix one gap that merges and one that does not; where between 200 and 800 ms the
    // border lies is left open.
    QTest::newRow("200 ms apart: one step") << 200 << 1;
    QTest::newRow("800 ms apart: two steps") << 800 << 2;
}

void CMaskRecordsTest::continuousChangesMerge()
{
    QFETCH(int, gapMs);
    QFETCH(int, steps);
    const QDateTime start = QDateTime::currentDateTime();
    m_state.masks = {mask(1)};
    // The first pass makes the command at the start time with 0.8, the second one gapMs later with
    // 0.6; the comparison with 0.7 tells the passes apart.
    for (float opacity : {0.8f, 0.6f}) {
        m_state.masks[0].opacity = opacity;
        LocalParametersBuilder(true, m_state.masks)
            .buildIntoEgine(&m_engine)
            .makeUndoCommand(LocalParametersBuilder::MaskOpacity, opacity > 0.7f ? start : start.addMSecs(gapMs));
    }
    QCOMPARE(undo().count(), steps);
    QCOMPARE(undo().lastActionText(), QString("Mask opacity changed"));
}

void CMaskRecordsTest::unknownUndoTypePushesNothing()
{
    m_state.masks = {mask(1)};
    // 17 is one past the highest kind in undoKinds_data(). The tree is still built and sent, but
    // no step is pushed.
    LocalParametersBuilder(true, m_state.masks)
        .buildIntoEgine(&m_engine)
        .makeUndoCommand(LocalParametersBuilder::UndoType(17));
    QCOMPARE(undo().count(), 0);
}

void CMaskRecordsTest::maskMapRoundTrip()
{
    LuminosityMaskItem item = mask(9);
    item.range = TrapezoidPoints(0.1, 0.2, 0.3, 0.4);
    item.inverted = true;
    item.opacity = 0.25f;
    item.microContrast = 7;
    item.tint = -12.5f;
    item.blacks = 3.f;
    item.strokes = {stroke(Add, {{1, 2}, {3, 4}, {5, 6}}), stroke(Erase, {})};
    const QVariantMap map = item.toMap();
    // The type is checked as well as the value, since a plain int would be a different variant
    // type in the streamed map.
    QCOMPARE(map.value("strokesCount").typeId(), QMetaType::LongLong);
    QVERIFY(!map.contains("id"));
    // Strokes are stored under numbered keys from stroke0 up, so two strokes use 0 and 1 and
    // nothing may stand at 2. The second has no points and still gets its key.
    QVERIFY(map.contains("stroke0") && map.contains("stroke1") && !map.contains("stroke2"));
    // Carries another id on purpose: fromMap() must leave 42 alone, as the map has none to offer.
    LuminosityMaskItem back = mask(42);
    back.fromMap(map);
    QCOMPARE(back.id, 42);
    // Made equal by hand, so that the comparison tests what came through the map.
    back.id = item.id;
    QVERIFY(back == item);
    // Reset keeps the id only.
    back.reset();
    QCOMPARE(back.id, 9);
    LuminosityMaskItem fresh;
    fresh.id = 9;
    QVERIFY(back == fresh);
}

void CMaskRecordsTest::emptyMapGivesZeroFields()
{
    LuminosityMaskItem item = mask(2);
    item.strokes = {stroke(Add, {{1, 1}})};
    // Missing keys read as zero or false, not as the defaults of a new mask: opacity becomes 0
    // where a fresh mask has 1. The stroke set before is removed, because a missing stroke count
    // means none.
    item.fromMap({});
    QVERIFY(!item.active);
    QCOMPARE(item.opacity, 0.f);
    QCOMPARE(item.temperature, 0.f);
    QVERIFY(item.strokes.isEmpty());
    QCOMPARE(item.range, TrapezoidPoints(0.0, 0.0, 0.0, 0.0));
}

void CMaskRecordsTest::trapezoidFromVariant_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<bool>("read");
    QTest::newRow("four doubles") << TrapezoidPoints(0.1, 0.2, 0.7, 0.9).toVariant() << true;
    QTest::newRow("three doubles") << QVariant(QVariantList{0.1, 0.2, 0.3}) << false;
    // The literal 1 makes an int variant. It could be converted to double, but the list is refused
    // as a whole.
    QTest::newRow("an int among them") << QVariant(QVariantList{0.1, 0.2, 1, 0.9}) << false;
    QTest::newRow("not a list") << QVariant(0.5) << false;
}

void CMaskRecordsTest::trapezoidFromVariant()
{
    QFETCH(QVariant, variant);
    QFETCH(bool, read);
    const TrapezoidPoints range = TrapezoidPoints::fromVariant(variant);
    // A refused variant gives the all-zero range, neither the default range nor the part that
    // could be read.
    QCOMPARE(range, read ? TrapezoidPoints(0.1, 0.2, 0.7, 0.9) : TrapezoidPoints(0.0, 0.0, 0.0, 0.0));
}

void CMaskRecordsTest::strokeMaps_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("feather");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pointCount");
    // The next rows copy this map and spoil one key at a time, so a wrong result points at that
    // key.
    const QVariantMap erase = stroke(Erase, {{0.1, 0.2}, {0.3, 0.4}}).toVariantMap();
    QTest::newRow("erase round trip") << erase << 40 << 1 << 2;
    QVariantMap noFeather = erase;
    noFeather.remove("feather");
    QTest::newRow("missing feather reads 0") << noFeather << 0 << 1 << 2;
    QVariantMap badPoints = erase;
    badPoints.insert("points", QStringLiteral("not points"));
    QTest::newRow("points that are no points") << badPoints << 40 << 1 << 0;
    QTest::newRow("empty path") << stroke(Add, {}).toVariantMap() << 40 << 0 << 0;
}

void CMaskRecordsTest::strokeMaps()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, feather);
    QFETCH(int, type);
    QFETCH(int, pointCount);
    // The "add" entry holds the number of the type, which is 0 for Add and 1 for Erase, so it must
    // not be read as a yes or no.
    QCOMPARE(map.value("add").toInt(), type);
    // Starts with feather 40 and three points, values that the rows with feather 0 or with 0 or 2
    // points contradict. This shows that fromVariantMap() replaces old contents even where a key
    // is missing or unreadable.
    BrushStroke read = stroke(Add, {{9, 9}, {9, 9}, {9, 9}});
    read.fromVariantMap(map);
    QCOMPARE(read.feather, feather);
    QCOMPARE(int(read.type), type);
    QCOMPARE(read.points.size(), pointCount);
    QCOMPARE(read.size, 30);
    if (pointCount == 2)
        QCOMPARE(read.points.last(), QPointF(0.3, 0.4));
}

QOV_TEST_GUILESS_MAIN(CMaskRecordsTest)
#include "tst_maskRecords.moc"
