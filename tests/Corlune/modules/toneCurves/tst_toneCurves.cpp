/*
 * Tests the tone-curve correction through its own interface, without a window: its saved bytes,
 * presets, engine values, anchor limits, undo steps and the interpolator that gives the drawn
 * curve. Each test starts from a new correction registered with the shared undo controller, with a
 * baseline step recorded and the engine's record empty. Edits go through the correction to a
 * channel's layer, and from there the tests follow them to the undo stack, the signals and the
 * engine. The last part compares the drawn curve with the table and the picture operation that use
 * the same numbers.
 */
#include <qovTestSupport.h>

#include "toneCurveTestEngine.h"

#include <toneCurves/ToneCurvesAreaLayer.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <toneCurves/ToneCurvesScene.h>
#include <toneCurves/ToneCurvesSplineInterpolator.h>
#include <undo/UndoController.h>

#include <QovPixelOperation/operationRegistry.h>
#include <QovPixelOperation/pixelOperation.h>

#include <Qov/LuaSerializer.h>
#include <Qov/ToneCurve.h>

#include <QDataStream>
#include <QtTest>

#include <cmath>

namespace {

CUndoController& undo()
{
    return CUndoController::instance();
}

// Joins points as "x,y x,y". arg() prints a double with six significant digits, so 0.3 * 255 reads
// as 76.5 whatever its last bits are, and a failed comparison shows the points in plain text.
QString pointsText(const ToneCurvesPoints& points)
{
    QStringList parts;
    for (const QPointF& p : points)
        parts << QString("%1,%2").arg(p.x()).arg(p.y());
    return parts.join(' ');
}

} // namespace

class CToneCurvesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStateBytes();
    void stateRoundTrip();
    void presetArrays_data();
    void presetArrays();
    void presetWithAnotherIdActivatesRgb();
    void engineParamsRoundTrip();
    void untouchedCurvesSendFourIdentities();
    void nothingSentWithoutPicture();
    void layerKeepsAtMost256Anchors();
    void interfaceAddRefusals_data();
    void interfaceAddRefusals();
    void endAnchorsAreNeverRemoved();
    void undoSteps_data();
    void undoSteps();
    void resetWhenAtDefaultDoesNothing();
    void editorSamplesEqualOperationTable_data();
    void editorSamplesEqualOperationTable();
    void interpolatorEdges();

private:
    // Shared by all the tests, so init() has to put back both its flag and its record.
    CCurveTestEngine m_engine;
    std::unique_ptr<CToneCurvesCorrection> m_curves;
};

void CToneCurvesTest::initTestCase()
{
    undo().setProcessEngine(&m_engine);
}

void CToneCurvesTest::init()
{
    m_curves = std::make_unique<CToneCurvesCorrection>(&m_engine, nullptr);
    // Registered before the reset and the baseline, so that the baseline state includes this
    // correction and the first edit can be undone.
    undo().addSerializableInterface(m_curves.get());
    undo().resetUndoStack();
    undo().createUndoCommand(QStringLiteral("Image is opened")); // baseline
    // Set again for each test because nothingSentWithoutPicture() turns it off on the shared
    // engine.
    m_engine.pictureLoaded = true;
    m_engine.sent.clear();
}

void CToneCurvesTest::cleanup()
{
    // Unregister before deleting: the controller holds a plain pointer to the correction.
    undo().removeSerializableInterface(m_curves.get());
    m_curves.reset();
}

void CToneCurvesTest::freshStateBytes()
{
    // RGB active, four identity channels in channel order, preset "default".
    QByteArray expected;
    // Pins the stored layout: the active channel, the number of channels, then for each one its
    // id, its anchor count and its points, and the preset id last. A changed integer width or
    // order would make older saved states unreadable. No stream version is set, so the default one
    // of the Qt in use applies.
    QDataStream stream(&expected, QIODevice::WriteOnly);
    stream << qint32(1) << quint32(4);
    for (int channel : {1, 2, 4, 8})
        stream << qint32(channel) << qint32(2) << QPointF(0, 0) << QPointF(255, 255);
    stream << QStringLiteral("default");
    QCOMPARE(m_curves->serialize(), expected);
    QCOMPARE(m_curves->id(), QStringLiteral("{124EBF9A-4CF8-40CB-94A8-A9836ABF1633}"));
}

void CToneCurvesTest::stateRoundTrip()
{
    // The preset comes first, because loading one resets the curves and would wipe out the anchors
    // added below.
    m_curves->setFromPresetParams({}, {}, QStringLiteral("film 7"));
    QVERIFY(m_curves->addNewAnchor(Red, QPointF(100, 140)) == 1);
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(60, 40)) == 1);
    m_curves->activateChannel(Blue);
    const QByteArray state = m_curves->serialize();
    // Needs neither an engine nor a registration to take over a state.
    CToneCurvesCorrection restored(nullptr, nullptr);
    restored.deserialize(state, false, QString());
    QCOMPARE(restored.serialize(), state);
    // The fields are checked one by one as well, since equal bytes alone would not show that a
    // value had reached its place.
    QCOMPARE(restored.activeChannel(), int(Blue));
    QCOMPARE(restored.presetId(), QStringLiteral("film 7"));
    QCOMPARE(pointsText(restored.scene()->layer(RGB)->positions()), QString("0,0 60,40 255,255"));
}

void CToneCurvesTest::presetArrays_data()
{
    QTest::addColumn<QString>("redText");
    QTest::addColumn<QString>("redAnchors");
    // A lone pair counts as a middle point: 0.2 * 255 = 51 and 0.3 * 255 = 76.5, with the default
    // ends added on both sides.
    QTest::newRow("one pair completed") << "{0.2, 0.3}"
                                        << "0,0 51,76.5 255,255";
    // An odd number of values cannot form pairs, so the whole array is dropped for the default
    // curve.
    QTest::newRow("three values reset") << "{0.2, 0.3, 0.4}"
                                        << "0,0 255,255";
    // Two points have x 0.5: the first gives 127.5,153 (0.6 * 255) and stays, the second is
    // dropped.
    QTest::newRow("later duplicate x dropped") << "{0, 0, 0.5, 0.6, 0.5, 0.1, 1, 1}"
                                               << "0,0 127.5,153 255,255";
    // With two pairs the points are themselves the ends, and no default ends are added: 0.2 * 255
    // = 51 and 0.8 * 255 = 204.
    QTest::newRow("ends moved in") << "{0, 0.2, 0.8, 1}"
                                   << "0,51 204,255";
}

void CToneCurvesTest::presetArrays()
{
    // A preset that sets only the red curve resets the other three.
    QFETCH(QString, redText);
    QFETCH(QString, redAnchors);
    // Gives Blue a point of its own, so that the check below can tell a reset from a curve left
    // alone.
    QVERIFY(m_curves->addNewAnchor(Blue, QPointF(100, 140)) >= 0);
    m_engine.sent.clear();
    const int steps = undo().count();
    m_curves->setFromPresetParams({{"ToneCurveRedPoints", "value = " + redText}}, {}, "p");
    QCOMPARE(pointsText(m_curves->scene()->layer(Red)->positions()), redAnchors);
    QCOMPARE(pointsText(m_curves->scene()->layer(Blue)->positions()), QString("0,0 255,255"));
    // Loading a preset changes the curves but neither sends values nor records an undo step.
    QCOMPARE(m_engine.sent.size(), 0);
    QCOMPARE(undo().count(), steps);
}

void CToneCurvesTest::presetWithAnotherIdActivatesRgb()
{
    QSignalSpy activated(m_curves->scene(), &ToneCurvesScene::channelActivated);
    m_curves->setFromPresetParams({}, {}, "p1");
    m_curves->activateChannel(Green);
    // The same id again keeps the channel the user is on; a different id, as below, goes back to
    // RGB.
    m_curves->setFromPresetParams({}, {}, "p1");
    QCOMPARE(m_curves->activeChannel(), int(Green));
    m_curves->setFromPresetParams({}, {}, "p2");
    QCOMPARE(m_curves->activeChannel(), int(RGB));
    // The two signals are the switch to Green and the return to RGB. The first load of "p1" finds
    // RGB active already and emits nothing.
    QCOMPARE(activated.size(), 2);
}

void CToneCurvesTest::engineParamsRoundTrip()
{
    QVERIFY(m_curves->addNewAnchor(Green, QPointF(51, 102)) >= 0);
    // The exported strings have the form a preset has, so they can be fed straight back. The point
    // 51,102 travels as 0.2 and 0.4 and comes back as the same levels.
    const StringsMap params = m_curves->engineParams();
    QCOMPARE(params.size(), 4);
    CToneCurvesCorrection other(nullptr, nullptr);
    other.setFromPresetParams(params, {}, "x");
    QCOMPARE(pointsText(other.scene()->layer(Green)->positions()), QString("0,0 51,102 255,255"));
    QCOMPARE(pointsText(other.scene()->layer(RGB)->positions()), QString("0,0 255,255"));
}

void CToneCurvesTest::untouchedCurvesSendFourIdentities()
{
    // A one-channel change sends that channel while the curves are touched,
    // and four identities once they are all back at their default.
    QVERIFY(m_curves->setAnchorPos(Red, 0, 0, 30));
    QCOMPARE(m_engine.sent.size(), 1);
    QCOMPARE(m_engine.sent[0].first, QString("ToneCurveRedPoints"));
    // The list holds x and y of each anchor in turn, divided by 255; the untouched last anchor
    // gives 1, 1.
    QCOMPARE(m_engine.sent[0].second, (QList<double>{0, 30 / 255.0, 1, 1}));
    m_engine.sent.clear();
    QVERIFY(m_curves->setAnchorPos(Red, 0, 0, 0));
    QCOMPARE(m_engine.sent.size(), 4);
    QStringList keys;
    for (const auto& [key, values] : m_engine.sent) {
        keys << key;
        QCOMPARE(values, (QList<double>{0, 0, 1, 1}));
    }
    // Sorted because the order in which the channels are sent is not part of what is tested.
    keys.sort();
    QCOMPARE(keys, (QStringList{"ToneCurveBluePoints", "ToneCurveGreenPoints", "ToneCurveMasterPoints",
                                "ToneCurveRedPoints"}));
}

void CToneCurvesTest::nothingSentWithoutPicture()
{
    m_engine.pictureLoaded = false;
    // The edit itself succeeds without a picture; just the sending is held back, here and in the
    // explicit call below.
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(128, 64)) == 1);
    m_curves->sendDataToProcessEngine();
    QCOMPARE(m_engine.sent.size(), 0);
}

void CToneCurvesTest::layerKeepsAtMost256Anchors()
{
    CToneCurvesAreaLayer* layer = m_curves->scene()->layer(RGB);
    // 300 points from right to left, to test the sorting and the limit together.
    ToneCurvesPoints many;
    for (int i = 299; i >= 0; --i)
        many.append(QPointF(i * 0.8, i * 0.5));
    layer->setAnchors(many);
    QCOMPARE(layer->anchorsCount(), 256);
    QCOMPARE(layer->positions().first(), QPointF(0, 0));
    // The points left are i = 0 to 255, so the last is 204,127.5. The layer therefore sorts before
    // it cuts: cutting first would have kept i = 299 down to 44.
    QCOMPARE(layer->positions().last(), QPointF(255 * 0.8, 255 * 0.5));
    // A full layer answers with a null anchor, which the correction's interface reports as index
    // -1.
    QVERIFY(!layer->addAnchor(QPointF(250, 250), false));
    QCOMPARE(m_curves->addNewAnchor(RGB, QPointF(250, 250)), -1);
}

void CToneCurvesTest::interfaceAddRefusals_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("index");
    QTest::newRow("middle") << QPointF(128, 64) << 1;
    // The limit itself is allowed: 8.5 from the end anchor is accepted, while 8 in the next row is
    // refused although its y is 20 away.
    QTest::newRow("gap edge (half an icon from the end)") << QPointF(8.5, 20) << 1;
    QTest::newRow("over the first anchor's icon") << QPointF(8, 20) << -1;
    // The area ends at 255, so 256 is just outside.
    QTest::newRow("outside the area") << QPointF(128, 256) << -1;
    QTest::newRow("on an anchor") << QPointF(0, 0) << -1;
}

void CToneCurvesTest::interfaceAddRefusals()
{
    QFETCH(QPointF, pos);
    QFETCH(int, index);
    QSignalSpy changed(m_curves.get(), &CToneCurvesCorrection::channelDataChanged);
    QCOMPARE(m_curves->addNewAnchor(RGB, pos), index);
    QCOMPARE(m_curves->anchorsCount(RGB), index < 0 ? 2 : 3);
    // A refused point must not emit a change, or listeners would react to curves that are the same
    // as before.
    QCOMPARE(changed.isEmpty(), index < 0);
}

void CToneCurvesTest::endAnchorsAreNeverRemoved()
{
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(128, 64)) == 1);
    QVERIFY(!m_curves->removeAnchor(RGB, 0));
    QVERIFY(!m_curves->removeAnchor(RGB, 2));
    // An index past the last anchor is refused in the same way and does no harm.
    QVERIFY(!m_curves->removeAnchor(RGB, 5));
    QCOMPARE(m_curves->anchorsCount(RGB), 3);
    // The anchor a press is placing is refused too.
    CToneCurvesAreaLayer* layer = m_curves->scene()->layer(RGB);
    // Added straight to the layer as a draft, as a mouse press would do. It is sorted in between
    // 128 and 255, so its index is asked for and not assumed.
    CToneCurvesAnchorItem* draft = layer->addAnchor(QPointF(200, 100), true);
    QVERIFY(!m_curves->removeAnchor(RGB, layer->indexOf(draft)));
    QCOMPARE(m_curves->anchorsCount(RGB), 4);
    QVERIFY(m_curves->removeAnchor(RGB, 1));
    QCOMPARE(pointsText(layer->positions()), QString("0,0 255,255")); // the draft went with the release
}

void CToneCurvesTest::undoSteps_data()
{
    // The number selects a case in undoSteps(); a new row needs a case there too.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("add") << 0 << "Add new point to Green tone curve";
    QTest::newRow("move") << 1 << "Green tone curve moved";
    QTest::newRow("remove") << 2 << "Remove point from Green tone curve";
    QTest::newRow("reset channel") << 3 << "Reset Green channel";
    QTest::newRow("reset all") << 4 << "Reset all channels";
    QTest::newRow("activate") << 5 << "Activate Blue channel";
    // Putting the first anchor back is recorded under the same text as a move.
    QTest::newRow("restore first anchor") << 6 << "Green tone curve moved";
}

void CToneCurvesTest::undoSteps()
{
    // Each edit is one step with its text; undo brings back the curves
    // before it and redo the curves after it.
    QFETCH(int, action);
    QFETCH(QString, text);
    QVERIFY(m_curves->addNewAnchor(Green, QPointF(100, 60)) == 1);
    // Green now has 0,40, 100,60 and 255,255. The moved first anchor gives the last action
    // something to restore, and the middle one can be moved or removed.
    QVERIFY(m_curves->setAnchorPos(Green, 0, 0, 40));
    const QByteArray before = m_curves->serialize();
    const int steps = undo().count();
    switch (action) {
    case 0:
        // x 180 lies between 100 and 255, so the new anchor gets index 2.
        QCOMPARE(m_curves->addNewAnchor(Green, QPointF(180, 200)), 2);
        break;
    case 1:
        QVERIFY(m_curves->setAnchorYPos(Green, 1, 90));
        break;
    case 2:
        QVERIFY(m_curves->removeAnchor(Green, 1));
        break;
    case 3:
        m_curves->resetAnchors(Green);
        break;
    case 4:
        m_curves->resetAnchorsNoParams();
        break;
    case 5:
        // The active channel is part of the saved state, so switching it changes the bytes and can
        // be undone like an edit.
        m_curves->activateChannel(Blue);
        break;
    case 6:
        m_curves->restoreDefaultPosOf1stMPoint(Green);
        break;
    }
    const QByteArray after = m_curves->serialize();
    // Without this check an action that did nothing would pass the two state comparisons below.
    QVERIFY(after != before);
    QCOMPARE(undo().count(), steps + 1);
    QCOMPARE(undo().lastActionText(), text);
    undo().undo();
    QCOMPARE(m_curves->serialize(), before);
    undo().redo();
    QCOMPARE(m_curves->serialize(), after);
}

void CToneCurvesTest::resetWhenAtDefaultDoesNothing()
{
    QSignalSpy reset(m_curves.get(), &CToneCurvesCorrection::anchorsStateAreReset);
    const int steps = undo().count();
    m_curves->resetAnchorsNoParams();
    m_curves->resetAnchors(Red);
    // No signal, no step and no send: a reset on untouched curves must not leave an empty step on
    // the undo stack.
    QVERIFY(reset.isEmpty());
    QCOMPARE(undo().count(), steps);
    QCOMPARE(m_engine.sent.size(), 0);
}

void CToneCurvesTest::editorSamplesEqualOperationTable_data()
{
    QTest::addColumn<QString>("array");
    QTest::newRow("darker mid-tones") << "{0, 0, 0.5, 0.25, 1, 1}";
    QTest::newRow("s-curve") << "{0, 0, 0.25, 0.15, 0.75, 0.85, 1, 1}";
    // The ends lie at 25.5,76.5 and 229.5,178.5, so the levels outside them are compared as well.
    QTest::newRow("ends moved in") << "{0.1, 0.3, 0.9, 0.7}";
}

void CToneCurvesTest::editorSamplesEqualOperationTable()
{
    // The curve the editor draws from a preset's array is the curve the
    // tone-curve operation renders: sample i equals the table's level i,
    // and a grey ramp through the operation lands on it.
    QFETCH(QString, array);
    m_curves->setFromPresetParams({{"ToneCurveMasterPoints", "value = " + array}}, {}, "p");
    ToneCurvesQovSplineInterpolator editor;
    editor.setAnchors(m_curves->scene()->layer(RGB)->positions());

    Qov::LuaSerializer lua;
    // Reads the same text the preset was loaded from, so that both sides start from the same
    // numbers.
    const std::unique_ptr<Qov::Value> parsed = lua.Read("value", ("value = " + array).toStdString());
    QVERIFY(parsed);
    std::vector<double> values;
    const Qov::ValueArray numbers = parsed->AsValueArray();
    for (int i = 0; i < numbers.Count(); ++i)
        values.push_back(numbers[i].AsDouble());
    // One entry for each level from 0 to 255, in the same units as the editor's samples.
    Qov::Lut table(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitIdentity);
    QVERIFY(Qov::CalculateToneCurve(Qov::ToneCurveAnchors(values), 1.f, table));

    auto op = Qov::makeRegisteredOperation("toneCurve");
    QVERIFY(op);
    Qov::Dictionary params;
    params.SetValueForKey("ToneCurveMasterPoints", Qov::Value(numbers));
    // prepare() hands the operation its curve and has to succeed before process() is called.
    QVERIFY(op->prepare(params, Qov::CImageInfo{}));
    // A row of 256 grey pixels with three floats each. Every level is stored as (level / 255) ^
    // 2.2, the scale the operation works in; the loop below reverses this with 1 / 2.2.
    std::vector<float> ramp(256 * 3);
    for (int level = 0; level < 256; ++level)
        std::fill_n(&ramp[std::size_t(level) * 3], 3, float(std::pow(level / 255.0, 2.2)));
    std::vector<float> output(ramp.size());
    Qov::CTileView out{output.data(), 256, 1, 256 * 3, 0, 0, 1.0};
    op->process(Qov::CTileView{ramp.data(), 256, 1, 256 * 3, 0, 0, 1.0}, out);
    for (int level = 0; level < 256; ++level) {
        QCOMPARE(editor.valueAt(level), double(table[unsigned(level)]));
        // Reads the second of the three components; the ramp is grey. Negative output is raised to
        // 0 first, since pow() of a negative number with a fractional exponent gives NaN.
        const double rendered = std::pow(std::max(0.f, output[std::size_t(level) * 3 + 1]), 1 / 2.2) * 255.0;
        // Half a level is allowed, because the way through the power function and back is not
        // exact.
        if (std::abs(rendered - editor.valueAt(level)) > 0.5)
            QFAIL(qPrintable(
                QString("level %1: rendered %2, drawn %3").arg(level).arg(rendered).arg(editor.valueAt(level))));
    }
}

void CToneCurvesTest::interpolatorEdges()
{
    ToneCurvesQovSplineInterpolator curve;
    curve.setAnchors({QPointF(10, 10)});
    QCOMPARE(curve.valueAt(10), 0.0); // one point: nothing calculated
    curve.setAnchors({QPointF(0, 20), QPointF(255, 235)});
    // The argument is rounded to a level before the lookup: -0.4 becomes 0 and gives 20, while
    // -0.6 becomes -1, which is outside the table and gives 0. In the same way 255.6 becomes 256.
    QCOMPARE(curve.valueAt(-0.4), 20.0);
    QCOMPARE(curve.valueAt(-0.6), 0.0);
    QCOMPARE(curve.valueAt(255.6), 0.0);
    QCOMPARE(curve.valueAt(255.0), 235.0);
    // A refused calculation keeps the previous table.
    curve.setAnchors({QPointF(0, 0), QPointF(0.2, 50)});
    // The two points are just 0.2 of a level apart and are refused, so 235 still comes from the
    // line set before them.
    QCOMPARE(curve.valueAt(255.0), 235.0);
}

QOV_TEST_MAIN(CToneCurvesTest)
#include "tst_toneCurves.moc"
