/*
 * Checks how animation settings are read from an ini file beside the executable and applied to a
 * Qt animation. A group named after the widget maps each animation to a profile, and the profile's
 * own group holds the duration, curve type and amplitude. The tests write the file before they
 * create the parameters object, apply it to an animation that already has values and see which of
 * them changed. The file path is shared by all the tests, so cleanup() deletes the file after each
 * one.
 */
#include <qovTestSupport.h>

#include <uiControls/AnimationParameters.h>

#include <storageLocation/storageLocation.h>

#include <QFile>
#include <QVariantAnimation>

namespace {

// The folder of the test program itself, so the program needs write access there.
QString iniPath()
{
    return QOV_ztnv7::CStorageLocation::getExecutableDir() + QStringLiteral("/AnimationParameters.ini");
}

// Returns false when the file could not be written. Callers check this, since a missing file would
// look like settings that were ignored.
bool writeIni(const QByteArray& text)
{
    return QovTest::writeFile(iniPath(), text);
}

// The fold widget's show animation as its widget sets it up.
void setUpShowAnimation(QVariantAnimation& animation)
{
    // The tests expect 300 ms and InOutQuad wherever a setting is missing or refused, so a change
    // here has to be made there as well.
    animation.setDuration(300);
    animation.setEasingCurve(QEasingCurve::InOutQuad);
}

} // namespace

class CAnimationParametersTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void withoutFileAnimationsKeepTheirValues();
    void profileSetsDurationAndCurve();
    void invalidValuesAreIgnored_data();
    void invalidValuesAreIgnored();
    void easingNamesAreTheFortyFive();
};

void CAnimationParametersTest::cleanup()
{
    // Runs after a failed test too, so its file cannot reach the next one.
    QFile::remove(iniPath());
}

void CAnimationParametersTest::withoutFileAnimationsKeepTheirValues()
{
    // No file: the show animation keeps 300 ms and its curve.
    QFile::remove(iniPath());
    CAnimationParameters parameters(QStringLiteral("AnimatedFoldWidget"));
    // A missing file is no error: the object can still be used, and applying it changes nothing.
    QVERIFY(!parameters.isValid());
    QVariantAnimation animation;
    setUpShowAnimation(animation);
    parameters.applyToAnimation(&animation, QStringLiteral("showAnimation"));
    QCOMPARE(animation.duration(), 300);
    QCOMPARE(animation.easingCurve().type(), QEasingCurve::InOutQuad);
    // An empty group name gives an invalid value and not a default.
    QVERIFY(!parameters.value(QString(), QStringLiteral("x")).isValid());
}

void CAnimationParametersTest::profileSetsDurationAndCurve()
{
    // [AnimatedFoldWidget] showAnimation=P with P: 500 ms, OutBounce, amplitude 0.4; other animations unchanged.
    QVERIFY(writeIni("[AnimatedFoldWidget]\nshowAnimation=P\n[P]\nduration=500\ntype=OutBounce\namplitude=0.4\n"));
    // The lookup takes two steps: showAnimation in the widget's group gives the name P, and the
    // group [P] gives the values. Several animations can share one profile this way.
    CAnimationParameters parameters(QStringLiteral("AnimatedFoldWidget"));
    QVERIFY(parameters.isValid());

    QVariantAnimation show;
    setUpShowAnimation(show);
    parameters.applyToAnimation(&show, QStringLiteral("showAnimation"));
    QCOMPARE(show.duration(), 500);
    QCOMPARE(show.easingCurve().type(), QEasingCurve::OutBounce);
    QCOMPARE(show.easingCurve().amplitude(), 0.4);

    QVariantAnimation opacity;
    setUpShowAnimation(opacity);
    // The widget's group has no opacityAnimation key, so no profile is found and the animation
    // keeps its values.
    parameters.applyToAnimation(&opacity, QStringLiteral("opacityAnimation"));
    QCOMPARE(opacity.duration(), 300);
    QCOMPARE(opacity.easingCurve().type(), QEasingCurve::InOutQuad);
}

void CAnimationParametersTest::invalidValuesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("amplitude");
    // Names are matched with their case: "outbounce" is not OutBounce. The 1.0 in these rows is
    // the amplitude a QEasingCurve has by default.
    QTest::newRow("type in wrong case") << QByteArray("type=outbounce") << 300 << int(QEasingCurve::InOutQuad) << 1.0;
    QTest::newRow("spline type has no name")
        << QByteArray("type=BezierSpline") << 300 << int(QEasingCurve::InOutQuad) << 1.0;
    // Zero counts as no duration. The text in the next row cannot be read as a number and is
    // ignored as well.
    QTest::newRow("zero duration") << QByteArray("duration=0") << 300 << int(QEasingCurve::InOutQuad) << 1.0;
    QTest::newRow("text duration") << QByteArray("duration=abc") << 300 << int(QEasingCurve::InOutQuad) << 1.0;
    // Amplitude has no such check, so text that converts to 0 replaces the default of 1.0.
    QTest::newRow("text amplitude reads as 0")
        << QByteArray("amplitude=abc") << 300 << int(QEasingCurve::InOutQuad) << 0.0;
}

void CAnimationParametersTest::invalidValuesAreIgnored()
{
    // Unknown names and non-positive durations change nothing; a text amplitude becomes 0.
    QFETCH(QByteArray, profile);
    QFETCH(int, duration);
    QFETCH(int, type);
    QFETCH(double, amplitude);
    QVERIFY(writeIni("[Fold]\nanimation=P\n[P]\n" + profile + "\n"));
    CAnimationParameters parameters(QStringLiteral("Fold"));
    QVariantAnimation animation;
    setUpShowAnimation(animation);
    // Without a name the key "animation" is looked up, which is why the file above uses it.
    parameters.applyToAnimation(&animation);
    QCOMPARE(animation.duration(), duration);
    QCOMPARE(int(animation.easingCurve().type()), type);
    QCOMPARE(animation.easingCurve().amplitude(), amplitude);
}

void CAnimationParametersTest::easingNamesAreTheFortyFive()
{
    // The table holds exactly the 45 named curves, from Linear to CosineCurve.
    const auto& table = CAnimationParameters::easingTypeByName();
    QCOMPARE(table.size(), 45);
    // Custom is the fallback for a missing name, so getting Linear proves that the entry exists.
    QCOMPARE(table.value(QStringLiteral("Linear"), QEasingCurve::Custom), QEasingCurve::Linear);
    QCOMPARE(table.value(QStringLiteral("CosineCurve"), QEasingCurve::Custom), QEasingCurve::CosineCurve);
    // Spline curves need control points, which a name alone cannot give.
    QVERIFY(!table.contains(QStringLiteral("TCBSpline")));
}

QOV_TEST_GUILESS_MAIN(CAnimationParametersTest)
#include "tst_animationParameters.moc"
