#include <qovTestSupport.h>

#include <utilsWidgets/widgets/verticalLabel.h>
#include <utilsWidgets/widgets/widgetFromHWND.h>

#include <QApplication>
#include <QDialog>

namespace {

// Bounding box of the pixels that differ from the first pixel.
QRect inkBox(const QImage& image)
{
    const QRgb ground = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class CVerticalLabelTest : public QObject
{
    Q_OBJECT
private slots:
    // Size hints are the label's with width and height exchanged.
    void transposedHints()
    {
        CVerticalLabel label(QStringLiteral("Copyright line"));
        QLabel plain(QStringLiteral("Copyright line"));
        QCOMPARE(label.sizeHint(), plain.sizeHint().transposed());
        QCOMPARE(label.minimumSizeHint(), plain.minimumSizeHint().transposed());
    }

    // The text reads upwards from the bottom edge, starting at the left margin, baseline from the pixel size.
    void textRunsUpwards()
    {
        CVerticalLabel label(QStringLiteral("MMMMMMMM"));
        QFont font = label.font();
        font.setPixelSize(10);
        label.setFont(font);
        label.setStyleSheet(QStringLiteral("background: white; color: black"));
        label.resize(20, 200);
        QRect box = inkBox(label.grab().toImage());
        QVERIFY2(box.height() > 2 * box.width(),
                 qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        QVERIFY(box.bottom() >= 190); // starts at the bottom edge
        QVERIFY(box.right() <= 11);   // letters lie left of the baseline at x = 10

        label.setLeftMargin(50);
        label.setTopMargin(4);
        box = inkBox(label.grab().toImage());
        QVERIFY(box.bottom() <= 151 && box.bottom() >= 140);
        QVERIFY(box.right() <= 15 && box.right() >= 10);
    }

    // Rich text and alignment are not honoured: the markup is drawn literally.
    void richTextDrawnLiterally()
    {
        CVerticalLabel rich(QStringLiteral("<b>x</b>"));
        CVerticalLabel literal(QStringLiteral("<b>x</b>"));
        rich.setTextFormat(Qt::RichText);
        rich.setAlignment(Qt::AlignCenter);
        literal.setTextFormat(Qt::PlainText);
        for (CVerticalLabel* label : {&rich, &literal}) {
            label->setStyleSheet(QStringLiteral("background: white; color: black"));
            label->resize(20, 120);
        }
        QCOMPARE(rich.grab().toImage(), literal.grab().toImage());
    }

    // The host-window widget keeps its handle and can parent a dialog.
    void hostWindowWidget()
    {
        CWidgetFromHWND host(WId(0x1234));
        QCOMPARE(host.nativeParent(), WId(0x1234));
        QVERIFY(host.isWindow());
        QDialog dialog(&host);
        QCOMPARE(dialog.parentWidget(), &host);
    }
};

QOV_TEST_MAIN(CVerticalLabelTest)
#include "tst_verticalLabel.moc"
