// The colour / black-and-white switch: geometry, clicks, drags and the mode
// that the settings panel reads from it.

#include <switchButton/animatedSwitchButton.h>
#include <switchButton/switchGeometry.h>

#include <qovTestSupport.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// The x of the knob's left edge at both ends of the track, valid for a width of 300. The right end
// follows from the track: 127 + 43 - 1 - 16 = 153, for a track 43 wide and a knob of 16.
constexpr int kLeftEnd = 127;
constexpr int kRightEnd = 153;

// A switch as the settings panel makes it, at 300 x 70 with margin 10.
struct SSwitchFixture
{
    SSwitchFixture()
    {
        button.setMargin(10);
        button.setColorText(QStringLiteral("Color"));
        button.setBlackAndWhiteText(QStringLiteral("B&W"));
        button.resize(300, 70);
        button.show();
    }
    bool moving() const
    {
        // animation() cannot be called on a const button, so the cast lets moving() stay const; it
        // only reads the state.
        return const_cast<AnimatedSwitchButton&>(button).animation()->state() == QAbstractAnimation::Running;
    }

    // Has to stay declared before the spy. Members are made in the order of declaration, and the
    // spy connects to the button at once.
    AnimatedSwitchButton button;
    QSignalSpy switched{&button, &AnimatedSwitchButton::switched};
};

// QRect::center() rounds down for an even size: the knob at 127, 24 with 16 x 16 has its centre at
// 134, 31.
QPoint knobCentre(const AnimatedSwitchButton& button)
{
    return button.knobRect().center();
}

} // namespace

class TestSwitchButton : public QObject
{
    Q_OBJECT

private slots:
    void geometryAt300By70()
    {
        // Computes the layout from sizes alone, without a widget, using the default image sizes.
        const SSwitchGeometry g = switchGeometry(QSize(300, 70), 10, SSwitchImageSizes());
        // A QRect made from two points includes both corners, so the track is 169 - 127 + 1 = 43
        // wide.
        QCOMPARE(g.trackRect, QRect(QPoint(127, 5), QPoint(169, 69)));
        QCOMPARE(g.colorKnobX, kLeftEnd);
        QCOMPARE(g.bwKnobX, kRightEnd);
        QCOMPARE(g.knobY, 24);
        QCOMPARE(g.trackImagePos, QPoint(127, 23));
        QCOMPARE(g.colorSpectrum, QRect(QPoint(80, 18), QPoint(111, 47)));
        QCOMPARE(g.bwSpectrumPos, QPoint(185, 18));
        QCOMPARE(g.colorCaptionCenter, QPoint(96, 58));
        QCOMPARE(g.bwCaptionCenter, QPoint(201, 58));
    }

    void widgetUsesTheShippedImages()
    {
        SSwitchFixture f;
        QCOMPARE(f.button.knobRect(), QRect(kLeftEnd, 24, 16, 16));
        QCOMPARE(f.button.geometryOfParts().trackRect.right(), 169);
        QCOMPARE(f.button.animation()->duration(), 250);
        QVERIFY(f.button.isColor());
        QVERIFY(f.button.isColorSide());
    }

    void clickOnTheOtherHalfSwitchesOnceAtTheEnd()
    {
        SSwitchFixture f;
        // A point to the right of the track, on the black-and-white side. The click starts the
        // animation but announces nothing yet.
        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(220, 35));
        QVERIFY(f.moving());
        // Moving towards black and white: colour stays selected until the end.
        QVERIFY(f.button.isColor());
        QCOMPARE(f.switched.size(), 0);
        // Waits in the event loop, without which the animation would not advance.
        QTRY_VERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 1);
        // The argument of switched() is true for black and white and false for colour.
        QCOMPARE(f.switched.at(0).at(0).toBool(), true);
        QVERIFY(f.button.isBlackAndWhite());
        QCOMPARE(f.button.knobRect().x(), kRightEnd);

        // And back: black and white is shown until the knob arrives.
        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(40, 35));
        QVERIFY(f.moving());
        QVERIFY(!f.button.isColor());
        QTRY_VERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 2);
        QCOMPARE(f.switched.at(1).at(0).toBool(), false);
        QVERIFY(f.button.isColor());
        QCOMPARE(f.button.knobRect().x(), kLeftEnd);
    }

    // Covers the side already chosen, the right mouse button and a click during a move. The last
    // must neither turn the knob round nor add a second switched().
    void clicksThatDoNothing()
    {
        SSwitchFixture f;
        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(40, 35));
        QVERIFY(!f.moving());
        QTest::mouseClick(&f.button, Qt::RightButton, {}, QPoint(220, 35));
        QVERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 0);

        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(220, 35));
        QVERIFY(f.moving());
        // A click while the knob moves changes nothing.
        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(40, 35));
        QTRY_VERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 1);
        QVERIFY(f.button.isBlackAndWhite());
    }

    void shortDragCompletesByAnimation()
    {
        SSwitchFixture f;
        const QPoint start = knobCentre(f.button);
        QTest::mousePress(&f.button, Qt::LeftButton, {}, start);
        QTest::mouseMove(&f.button, start + QPoint(5, 0));
        QCOMPARE(f.button.knobRect().x(), kLeftEnd + 5);
        QVERIFY(f.button.isColor()); // dragged in colour mode, short of the far end
        // Released 5 pixels along a way of 26. Any real drag is carried on to the far end; the
        // knob does not fall back.
        QTest::mouseRelease(&f.button, Qt::LeftButton, {}, start + QPoint(5, 0));
        QVERIFY(f.moving());
        QTRY_VERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 1);
        QCOMPARE(f.switched.at(0).at(0).toBool(), true);
        QCOMPARE(f.button.knobRect().x(), kRightEnd);
    }

    void dragToTheFarEndSwitchesAtOnce()
    {
        SSwitchFixture f;
        const QPoint start = knobCentre(f.button);
        QTest::mousePress(&f.button, Qt::LeftButton, {}, start);
        QTest::mouseMove(&f.button, start + QPoint(15, 0));
        QTest::mouseMove(&f.button, start + QPoint(60, 0)); // stops at the end
        // 127 + 60 would be 187, so the position is held at 153. On arrival the mode changes while
        // the mouse button is still down, and the release has nothing left to animate.
        QCOMPARE(f.button.knobRect().x(), kRightEnd);
        QVERIFY(!f.button.isColor());
        QTest::mouseRelease(&f.button, Qt::LeftButton, {}, start + QPoint(60, 0));
        QVERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 1);
        QCOMPARE(f.switched.at(0).at(0).toBool(), true);
        QVERIFY(f.button.isBlackAndWhite());
    }

    // A press and release without movement is neither a drag nor a click on the other half.
    void pressAndReleaseOnTheKnobChangesNothing()
    {
        SSwitchFixture f;
        const QPoint start = knobCentre(f.button);
        QTest::mousePress(&f.button, Qt::LeftButton, {}, start);
        QTest::mouseRelease(&f.button, Qt::LeftButton, {}, start);
        QVERIFY(!f.moving());
        QCOMPARE(f.switched.size(), 0);
        QVERIFY(f.button.isColor());
        QCOMPARE(f.button.knobRect().x(), kLeftEnd);
    }

    void silentSetters()
    {
        SSwitchFixture f;
        f.button.setColor();
        QCOMPARE(f.switched.size(), 0);
        {
            // Blocked signals only keep the change quiet. The knob and the mode still have to
            // move, which the checks after the block confirm.
            const QSignalBlocker blocker(&f.button);
            f.button.setBlackAndWhite();
        }
        QCOMPARE(f.switched.size(), 0);
        QCOMPARE(f.button.knobRect().x(), kRightEnd);
        QVERIFY(f.button.isBlackAndWhite());
        f.button.setColored(true);
        QCOMPARE(f.switched.size(), 1);
        QCOMPARE(f.switched.at(0).at(0).toBool(), false);
        QVERIFY(f.button.isColor());
    }

    void settersStopAMove_data()
    {
        QTest::addColumn<bool>("toColor");
        QTest::newRow("setColor") << true;
        QTest::newRow("setBlackAndWhite") << false;
    }
    void settersStopAMove()
    {
        QFETCH(bool, toColor);
        SSwitchFixture f;
        QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(220, 35));
        QVERIFY(f.moving());
        {
            // The blocker ends with this block, so a switched() from an animation that was not
            // really stopped would still be counted below.
            const QSignalBlocker blocker(&f.button);
            f.button.setColored(toColor);
        }
        // Knob, painted side and mode agree at once, and stay so.
        QVERIFY(!f.moving());
        QCOMPARE(f.button.isColor(), toColor);
        QCOMPARE(f.button.knobRect().x(), toColor ? kLeftEnd : kRightEnd);
        // Longer than the 250 ms of the animation, so a move that went on in secret would have
        // reached its end by now.
        QTest::qWait(300);
        QCOMPARE(f.button.isColor(), toColor);
        QCOMPARE(f.button.knobRect().x(), toColor ? kLeftEnd : kRightEnd);
        QCOMPARE(f.switched.size(), 0);
    }

    void resizeKeepsTheKnobAtItsEnd()
    {
        SSwitchFixture f;
        f.button.setBlackAndWhite();
        f.button.resize(400, 70);
        QCOMPARE(f.button.geometryOfParts().trackRect.left(), 177);
        // The right end again, worked out from the new left edge: 177 + 43 - 1 - 16 = 203. A knob
        // kept at its old x of 153 would lie outside the track.
        QCOMPARE(f.button.knobRect().x(), 177 + 43 - 1 - 16);
        QVERIFY(f.button.isBlackAndWhite());
    }

    void paintsTheSelectedSpectrum()
    {
        SSwitchFixture f;
        // Paints the widget anew on every call, so the two readings show the state before and
        // after the switch.
        auto saturationAt = [&](const QPoint& point) {
            return f.button.grab().toImage().pixelColor(point).hslSaturation();
        };
        // Lies inside the colour spectrum, which spans 80 to 111 across and 18 to 47 down at this
        // size.
        const QPoint colourSpectrum(96, 33);
        const int selected = saturationAt(colourSpectrum);
        f.button.setBlackAndWhite();
        const int notSelected = saturationAt(colourSpectrum);
        // Asks for a clear gap of 40 instead of exact shades, so small differences in drawing do
        // not fail the test.
        QVERIFY2(selected > notSelected + 40, qPrintable(QStringLiteral("%1 vs %2").arg(selected).arg(notSelected)));
        const QImage bw = f.button.grab().toImage();
        QCOMPARE(bw.pixelColor(5, 5), QColor(0x23, 0x23, 0x23));
    }
};

QOV_TEST_MAIN(TestSwitchButton)
#include "tst_switchButton.moc"
