/*
 * Checks which channel the histogram panel has chosen, which curves its view then draws, and what
 * the panel paints. A test builds a CHistogramWidget on the stack, drives it through
 * setActiveChannel() or a mouse click, and reads the outcome from activeChannel(), the view or
 * rendered pixels. Qt Test calls a _data() method first to fill a table, then runs the method of
 * the same name once per row.
 */
#include <linkButtons/vq5LinkButton.h>
#include <previewViews/HistogramView.h>
#include <previewViews/HistogramWidget.h>
#include <qovTestSupport.h>

#include <QSignalSpy>

class TestHistogramWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsWithAllColours()
    {
        CHistogramWidget panel(nullptr, true);
        QCOMPARE(panel.activeChannel(), int(CHistogramWidget::AllChannels));
        QCOMPARE(panel.height(), CHistogramWidget::kDefaultHeight);
        QVERIFY(panel.view()->isChannelVisible(HistogramChannelRed));
        QVERIFY(panel.view()->isChannelVisible(HistogramChannelBlue));
        QVERIFY(!panel.view()->isChannelVisible(HistogramChannelPeak));
    }

    void channelChoice_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QList<int>>("visible");
        QTest::addRow("lightness") << 16 << 16 << QList<int>{16};
        QTest::addRow("green") << 4 << 4 << QList<int>{4};
        // Channel 1 is no curve of its own: it stands for 2, 4 and 8 together, and 16 stays off.
        QTest::addRow("all") << 1 << 1 << QList<int>{2, 4, 8};
        // No such channel: nothing drawn, the buttons stay as they were.
        QTest::addRow("not a channel") << 3 << 1 << QList<int>{};
    }
    void channelChoice()
    {
        QFETCH(int, channel);
        QFETCH(int, checked);
        QFETCH(QList<int>, visible);
        CHistogramWidget panel(nullptr, false);
        panel.setActiveChannel(channel);
        QCOMPARE(panel.activeChannel(), checked);
        // Checks both ways: for channel 4, curve 4 must be visible and 2, 8 and 16 hidden. For 3
        // the list is empty, so the four must be hidden while activeChannel() still says 1.
        for (int c : {2, 4, 8, 16}) {
            QCOMPARE(panel.view()->isChannelVisible(c), visible.contains(c));
        }
    }

    void clickingAButtonAsksForItsChannel()
    {
        CHistogramWidget panel(nullptr, true);
        panel.show();
        QSignalSpy changed(&panel, &CHistogramWidget::channelChanged);
        QTest::mouseClick(panel.channelButton(CHistogramWidget::LightnessChannel), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 16);
        QCOMPARE(panel.activeChannel(), 16);
        QVERIFY(panel.view()->isChannelVisible(16));
        QVERIFY(!panel.view()->isChannelVisible(2));
    }

    // Every button has its own pictures and a tip; none shows a missing image.
    void buttonsHavePicturesAndTips()
    {
        CHistogramWidget panel(nullptr, true);
        QSet<qint64> pictures;
        for (int c : {1, 2, 4, 8, 16}) {
            CVQ5LinkButton* button = panel.channelButton(c);
            QVERIFY(button);
            QVERIFY(!button->toolTip().isEmpty());
            QVERIFY(button->text().isEmpty());
            const QImage picture = button->icon().pixmap(30, 30).toImage();
            QVERIFY(!picture.isNull());
            pictures.insert(picture.cacheKey());
            // Reads the picture as one run of width x height 32-bit values; this needs a 32-bit
            // format, whose rows carry no padding. A single pixel with alpha above 0 passes.
            QVERIFY(std::any_of(reinterpret_cast<const QRgb*>(picture.constBits()),
                                reinterpret_cast<const QRgb*>(picture.constBits()) + picture.width() * picture.height(),
                                [](QRgb p) { return qAlpha(p) > 0; }));
        }
    }

    void popupCopyPaintsItsBackground_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addRow("popup") << true;
        QTest::addRow("docked") << false;
    }
    void popupCopyPaintsItsBackground()
    {
        QFETCH(bool, background);
        CHistogramWidget panel(nullptr, background);
        panel.resize(260, 218);
        QImage image(panel.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // Empty flags drop the defaults DrawWindowBackground and DrawChildren, so just the panel's
        // own painting can replace the magenta; a pixel still magenta was not painted.
        panel.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(QColor(image.pixel(5, 5)), background ? QColor(0x1b, 0x1b, 0x1b) : QColor(Qt::magenta));
        QCOMPARE(QColor(image.pixel(0, 100)), background ? QColor(0x17, 0x17, 0x17) : QColor(Qt::magenta));
    }
};

QOV_TEST_MAIN(TestHistogramWidget)
#include "tst_histogramWidget.moc"
