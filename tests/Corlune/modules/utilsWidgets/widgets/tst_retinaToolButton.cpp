#include <qovTestSupport.h>

#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/retinaToolButton.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QTemporaryDir>

namespace {

const QRgb kNormal = qRgb(10, 10, 10);
const QRgb kHover = qRgb(100, 100, 100);
const QRgb kPressed = qRgb(200, 200, 200);

// Counts the icon updates.
class CCountingButton : public CRetinaToolButton
{
public:
    using CRetinaToolButton::CRetinaToolButton;
    int updates = 0;

protected:
    void updateIcon() override
    {
        ++updates;
        CRetinaToolButton::updateIcon();
    }
};

QRgb shownColour(const QToolButton& button)
{
    return button.icon().pixmap(QSize(4, 4)).toImage().pixel(1, 1);
}

void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

class CRetinaToolButtonTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QList<std::pair<QString, QRgb>> files{{"normal", kNormal}, {"hover", kHover}, {"pressed", kPressed}};
        for (const auto& [name, colour] : files) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(file(name)));
        }
    }

    // Buttons are named by a process-wide counter from 1, and ask the application style for no shift.
    void namesAndStyle()
    {
        auto* style = new QOV_ztnv7::CustomQovAppStyle;
        QApplication::setStyle(style);
        CRetinaToolButton first;
        CRetinaToolButton second(file("normal"), file("hover"), file("pressed"));
        CRetinaToolButton third;
        QCOMPARE(first.objectName(), QStringLiteral("CRetinaToolButton1"));
        QCOMPARE(second.objectName(), QStringLiteral("CRetinaToolButton2"));
        QCOMPARE(third.objectName(), QStringLiteral("CRetinaToolButton3"));
        QCOMPARE(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, &second), 0);
        QCOMPARE(second.iconSize(), QSize(44, 44));
        QCOMPARE(CRetinaToolButton::defaultIconSize(), QSize(44, 44));
    }

    // Enter, press, release and leave swap the three looks.
    void pointerLooks()
    {
        CRetinaToolButton button(file("normal"), file("hover"), file("pressed"));
        button.resize(20, 20);
        button.show();
        QCOMPARE(shownColour(button), kNormal);
        enter(button);
        QCOMPARE(shownColour(button), kHover);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shownColour(button), kPressed);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shownColour(button), kHover);
        leave(button);
        QCOMPARE(shownColour(button), kNormal);
    }

    // A shown button that moves under a still pointer takes the hover look, and loses it when it moves away.
    void moveUnderStillPointer()
    {
        QWidget window;
        window.resize(200, 100);
        CRetinaToolButton button(file("normal"), file("hover"), file("pressed"), &window);
        button.setGeometry(0, 0, 40, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The offscreen platform reports no pointer events of its own: start from a button the pointer left.
        QCursor::setPos(window.mapToGlobal(QPoint(150, 20)));
        leave(button);
        QCOMPARE(shownColour(button), kNormal);
        button.move(130, 0);
        QCOMPARE(shownColour(button), kHover);
        button.move(0, 0);
        QCOMPARE(shownColour(button), kNormal);
    }

    // A held button keeps the pressed look through pointer events until released by code.
    void heldLook()
    {
        CRetinaToolButton button(file("normal"), file("hover"), file("pressed"));
        button.show();
        button.markAsPressed();
        enter(button);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        leave(button);
        QCOMPARE(shownColour(button), kPressed);
        button.markAsUnpressed();
        QCOMPARE(shownColour(button), kNormal);
        button.forcePress(true);
        QCOMPARE(shownColour(button), kPressed);
    }

    // setPressState updates only on a change.
    void pressStateUpdatesOnce()
    {
        CCountingButton button;
        button.changeIcons(file("normal"), file("hover"), file("pressed"));
        const int before = button.updates;
        button.setPressState(true);
        button.setPressState(true);
        QCOMPARE(button.updates, before + 1);
        QCOMPARE(shownColour(button), kPressed);
    }

    // A disabled default action shows the normal look whatever the flags, also when disabled after the first show.
    void disabledDefaultAction()
    {
        CRetinaToolButton button(file("normal"), file("hover"), file("pressed"));
        QAction action;
        button.setDefaultAction(&action);
        button.show();
        button.markAsPressed();
        QCOMPARE(shownColour(button), kPressed);
        action.setEnabled(false);
        QCOMPARE(shownColour(button), kNormal);
        action.setEnabled(true);
        QCOMPARE(shownColour(button), kPressed);
    }

    // forceDisable keeps the icon choice but paints the resting image without press or hover.
    void forcedInactivePainting()
    {
        CRetinaToolButton button(file("normal"), file("hover"), file("pressed"));
        button.resize(60, 60);
        button.show();
        button.markAsPressed();
        const QPoint centre(30, 30);
        QCOMPARE(button.grab().toImage().pixel(centre), kPressed);
        button.forceDisable(true);
        QCOMPARE(shownColour(button), kPressed);
        QCOMPARE(button.grab().toImage().pixel(centre), kNormal);
    }

private:
    QString file(const QString& name) const { return m_folder.filePath(name + QStringLiteral(".png")); }

    QTemporaryDir m_folder;
};

QOV_TEST_MAIN(CRetinaToolButtonTest)
#include "tst_retinaToolButton.moc"
