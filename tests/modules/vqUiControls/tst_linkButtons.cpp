// Link and tool buttons: icon files by mode and state, layout, the input
// lock, the balloon menu of their actions, the default action and naming.

#include <balloonMenu/balloonMenu.h>
#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5LinkButton.h>
#include <linkButtons/vq5ToolButton.h>

#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/retinaToolButton.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QAction>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Names "n", "a", "d", "s", "N", "A", "D", "S" for the eight slots, empty where not given.
ButtonIconFiles filesFrom(const QString& given)
{
    static const QString all = QStringLiteral("nadsNADS");
    ButtonIconFiles files;
    for (int i = 0; i < 8; ++i)
        files[i] = given.contains(all.at(i)) ? QString(all.at(i)) : QString();
    return files;
}

// Records the mouse presses that reach it.
class CPressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    // The base class is not called, so the press stays accepted and goes no further up.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestLinkButtons : public QObject
{
    Q_OBJECT

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_linkButtons")};

private slots:
    void initTestCase()
    {
        m_log.start();
        // The style applies to the whole application, so every test here measures and lays out
        // with it. QApplication takes ownership of it.
        QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    }

    // Each row gives the files that are set and the file each of the eight slots must end up with.
    // A blank stands for no file.
    void iconFallbacks_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected"); // for n a d s N A D S
        QTest::newRow("normal only") << "n"
                                     << "nnnnnnnn";
        // There is no disabled file, so both disabled slots use the normal one. The checked half
        // has no files of its own and repeats the unchecked half.
        QTest::newRow("normal, hover, pressed") << "nas"
                                                << "nansnans";
        QTest::newRow("checked normal") << "nN"
                                        << "nnnnNNNN";
        // The checked hover file also serves unchecked hover and checked pressed. Unchecked
        // pressed stays with the normal file, as do both disabled slots.
        QTest::newRow("checked hover only") << "nA"
                                            << "nAnnnAnA";
        // Checked pressed falls back to the unchecked pressed file before the normal one.
        QTest::newRow("selected off only") << "ns"
                                           << "nnnsnnns";
        QTest::newRow("everything") << "nadsNADS"
                                    << "nadsNADS";
        // Without the unchecked normal file nothing is resolved, even for slots whose own file is
        // given.
        QTest::newRow("no normal") << "adsNADS"
                                   << "        ";
    }
    void iconFallbacks()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        const ButtonIconFiles files = filesFrom(given);
        // The modes have to stand in the order n, a, d, s, with off before on, or the resolved
        // string would not line up with the expected one.
        const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected};
        QString resolved;
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (QIcon::Mode mode : modes) {
                const QString name = resolveIconName(mode, state, files);
                resolved += name.isEmpty() ? QStringLiteral(" ") : name;
            }
        }
        QCOMPARE(resolved, expected);
        // The built icon follows the same rule: it is null exactly when the first file is missing.
        QCOMPARE(buttonStateIcon(files).isNull(), files[0].isEmpty());
    }

    void noIconUntilAnIconSizeIsSet()
    {
        CVQ5LinkButton button;
        button.setText(QStringLiteral("Sort by"));
        button.setIconFiles(QStringLiteral(":/icons/settingsPanel/none.svg"));
        QVERIFY(!button.icon().isNull());
        QStyleOptionButton option;
        option.initFrom(&button);
        const QSize text = button.fontMetrics().size(Qt::TextSingleLine | Qt::TextHideMnemonic, button.text());
        const int frame = 2 * button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
        // The button has an icon but no icon size yet, so the hint holds just the text and a frame
        // on each side.
        QCOMPARE(button.sizeHint(), text + QSize(frame, frame));
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());

        button.setHorizontalMargins(3, 7);
        // The margins 3 and 7 add 10 to the width and leave the height alone.
        QCOMPARE(button.sizeHint(), text + QSize(frame + 10, frame));
        button.setIconSize(QSize(16, 16));
        button.setSpacing(6);
        // Once the icon size is set, the icon's 16 and the spacing of 6 join the text, the frame
        // and the margins.
        QCOMPARE(button.sizeHint().width(), 16 + 6 + text.width() + frame + 10);
    }

    // The rectangles are asked for with a hand-filled option, so nothing has to be shown. In a
    // button of 200x40 an icon of 20 sits at (40 - 20) / 2 = 10 from the top.
    void iconAndTextAreOneCentredBlock()
    {
        CVQ5LinkButton button;
        button.setText(QStringLiteral("Browse"));
        button.setIconFiles(QStringLiteral(":/icons/settingsPanel/none.svg"));
        button.setIconSize(QSize(20, 20));
        button.setSpacing(10);
        button.resize(200, 40);
        QStyleOptionButton option;
        option.initFrom(&button);
        option.icon = button.icon();
        option.iconSize = button.iconSize();
        option.text = button.text();
        const QRect icon = button.iconRect(option);
        const QRect text = button.textRect(option);
        QCOMPARE(icon.size(), QSize(20, 20));
        QCOMPARE(icon.top(), 10);
        QCOMPARE(text.left(), icon.left() + 20 + 10);
        const int block = 20 + 10 + text.width();
        // Icon, spacing and text are centred together, so the space left over is halved around the
        // whole block and not around the text.
        QCOMPARE(icon.left(), (200 - block) / 2);

        // The option keeps the direction it was filled with; only the button changes. The text now
        // comes first from the left and the icon follows it, while the block stays in the same
        // place.
        button.setLayoutDirection(Qt::RightToLeft);
        const QRect rtlIcon = button.iconRect(option);
        const QRect rtlText = button.textRect(option);
        QCOMPARE(rtlText.left(), (200 - block) / 2);
        QCOMPARE(rtlIcon.left(), rtlText.left() + text.width() + 10);

        // Without a usable icon the text takes the whole button.
        option.iconSize = QSize(-1, -1);
        QCOMPARE(button.textRect(option), option.rect);
        QVERIFY(button.iconRect(option).isNull());
    }

    // Asking for the text rectangle of a button without text logs one assertion line and returns.
    void emptyTextAssertsInTextRect()
    {
        CVQ5LinkButton button;
        QStyleOptionButton option;
        option.initFrom(&button);
        m_log.newLines();
        button.textRect(option);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QStringLiteral("CVQ5LinkButton::textRect: ASSERT in")));
    }

    // A locked button drops its hover state at once, takes no new one and passes presses on to its
    // parent, which counts them.
    void ignoredInputGoesToTheParent()
    {
        CPressRecorder parent;
        auto* button = new CVQ5LinkButton(&parent);
        button->setText(QStringLiteral("Locked"));
        button->setCheckable(true);
        button->setGeometry(10, 10, 80, 30);
        parent.resize(200, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->isHovered());
        button->setIgnoreInputEvents(true);
        QVERIFY(!button->isHovered());
        QApplication::sendEvent(button, &enter);
        QVERIFY(!button->isHovered());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        // The button ignored the press, so Qt offered it to the parent.
        QCOMPARE(parent.presses, 1);

        button->setIgnoreInputEvents(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        // Unlocked, the button takes the press itself, and the parent's count stays at 1.
        QCOMPARE(parent.presses, 1);
    }

    // A forced look wins over the display state: hover is still set while the button is forced to
    // look disabled or pressed.
    void forcedLooksPickTheIconMode()
    {
        CVQ5LinkButton button;
        QCOMPARE(button.iconMode(), QIcon::Normal);
        button.setDisplayState(CVQ5LinkButton::LookHover);
        QCOMPARE(button.iconMode(), QIcon::Active);
        button.setForcedLook(CVQ5LinkButton::LookDisabled);
        QCOMPARE(button.iconMode(), QIcon::Disabled);
        button.setForcedLook(CVQ5LinkButton::LookPressed);
        QCOMPARE(button.iconMode(), QIcon::Selected);
        button.setForcedLook(CVQ5LinkButton::LookAutomatic);
        // Back on automatic, being disabled wins over the hover state set earlier.
        button.setEnabled(false);
        QCOMPARE(button.iconMode(), QIcon::Disabled);
        QVERIFY(button.property(QOV_ztnv7::CustomQovAppStyle::disableButtonShiftPropertyName()).toBool());
    }

    // Follows one menu from the click that creates it to its deletion, then checks that a click
    // opens none once the mode is off.
    void balloonMenuOfTheButtonsActions()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new CVQ5LinkButton(&window);
        button->setObjectName(QStringLiteral("fileBrowserSortButton"));
        button->setText(QStringLiteral("Sort by"));
        button->setCheckable(true);
        button->setGeometry(150, 20, 100, 30);
        QAction* byName = new QAction(QStringLiteral("Name"), button);
        QAction* byDate = new QAction(QStringLiteral("Date"), button);
        button->addAction(byName);
        button->addAction(byDate);
        button->setAllowBalloonMenuMode(true);
        // If the second call connected again, one click would be handled twice, and the menu would
        // not simply open once.
        button->setAllowBalloonMenuMode(true); // connects once
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy created(button, &CVQ5LinkButton::menuWasCreated);
        QSignalSpy triggered(button, &CVQ5LinkButton::menuTriggered);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(created.size(), 1);
        // The pointer turns null when the menu is destroyed, which is how the end of the menu is
        // noticed further down.
        QPointer<CBalloonMenu> menu = button->menu();
        QVERIFY(menu);
        QVERIFY(button->isMenuVisible());
        QCOMPARE(menu->objectName(), QStringLiteral("fileBrowserSortButton_menu"));
        QCOMPARE(menu->actions(), (QList<QAction*>{byName, byDate}));
        // Below the button, centred on it, the arrow pointing up at it.
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        QCOMPARE(menu->arrowType(), Qt::UpArrow);
        // QRect::bottom() is the last row inside the button, so one more makes the menu start
        // directly below it, without a gap.
        QCOMPARE(menu->geometry().top(), buttonRect.bottom() + 1);
        // Widths can be even or odd, so the two centres may differ by one pixel from rounding.
        QVERIFY(qAbs(menu->geometry().center().x() - buttonRect.center().x()) <= 1);

        // The action is triggered directly, without a click on the menu; the button has to report
        // it all the same.
        menu->actions().first()->trigger();
        QCOMPARE(triggered.size(), 1);
        button->hideMenu();
        QVERIFY(!button->isChecked());
        // The button is unchecked as soon as hideMenu returns, but the menu object may live on
        // until the event loop has run, so its end is waited for.
        QTRY_VERIFY(!menu);
        QVERIFY(!button->isMenuVisible());

        // Switching the mode off: clicks only check the button.
        button->setAllowBalloonMenuMode(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(created.size(), 1);
        QVERIFY(!button->menu());
    }

    // The second click must close the menu and not open a new one. The count of created menus
    // stays at 1 and the button ends up unchecked.
    void clickOnTheButtonOfAnOpenMenuOnlyClosesIt()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new CVQ5LinkButton(&window);
        button->setText(QStringLiteral("Sort by"));
        button->setCheckable(true);
        button->setGeometry(150, 20, 100, 30);
        button->addAction(new QAction(QStringLiteral("Name"), button));
        button->setAllowBalloonMenuMode(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy created(button, &CVQ5LinkButton::menuWasCreated);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isMenuVisible());
        QVERIFY(button->isChecked());

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!button->menu());
        QVERIFY(!button->isChecked());
        QCOMPARE(created.size(), 1);
    }

    // The button moves from (50, 20) to (130, 60), so the menu has to move by (80, 40) as well.
    void anOpenMenuFollowsItsButton()
    {
        QWidget window;
        window.resize(400, 300);
        auto* button = new CVQ5LinkButton(&window);
        button->setText(QStringLiteral("Sort by"));
        button->setCheckable(true);
        button->setGeometry(50, 20, 100, 30);
        button->addAction(new QAction(QStringLiteral("Name"), button));
        button->setAllowBalloonMenuMode(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->showMenu();
        // Guarded, so that the check below fails instead of using a menu that is gone.
        QPointer<CBalloonMenu> menu = button->menu();
        QVERIFY(menu && menu->isVisible());
        const QPoint before = menu->pos();
        button->move(130, 60);
        // Re-aligned after the move has been handled.
        QCOMPARE(menu->pos(), before);
        QTRY_COMPARE(menu->pos(), before + QPoint(80, 40));
        button->hideMenu();
    }

    // The default action is among the button's actions but is not offered in the menu. With no
    // other action, toggling creates no menu, even though the button is checked.
    void noMenuWithoutActionsToShow()
    {
        CVQ5ToolButton button;
        QAction action(QStringLiteral("Only the default"));
        button.setDefaultAction(&action);
        QSignalSpy created(&button, &CVQ5LinkButton::menuWasCreated);
        button.setCheckable(true);
        button.setChecked(true);
        button.togglePopupMenu();
        QCOMPARE(created.size(), 0);
        QVERIFY(!button.menu());
        QVERIFY(!button.acceptsMenuAction(&action));
        QVERIFY(!button.acceptsMenuAction(nullptr));
    }

    void toolButtonsShareTheNameCounter()
    {
        // Asking for a name uses up a number. If it returns 17, the next three buttons are 18, 19
        // and 20 in the order they are declared, whichever of the two classes they belong to.
        const int first = nextRetinaToolButtonName().mid(QStringLiteral("CRetinaToolButton").size()).toInt();
        CVQ5ToolButton plain;
        CVQ5ToolButton withIcons(QStringLiteral(":/a-default.svg"), QStringLiteral(":/a-hover.svg"),
                                 QStringLiteral(":/a-onpressed.svg"));
        CRetinaToolButton retina;
        QCOMPARE(plain.objectName(), QStringLiteral("CRetinaToolButton%1").arg(first + 1));
        QCOMPARE(withIcons.objectName(), QStringLiteral("CRetinaToolButton%1").arg(first + 2));
        QCOMPARE(retina.objectName(), QStringLiteral("CRetinaToolButton%1").arg(first + 3));
        QCOMPARE(plain.iconSize(), QSize(44, 44));
        QCOMPARE(plain.spacing(), 4);
        QCOMPARE(plain.focusPolicy(), Qt::TabFocus);
        // Unlike the link button, the tool button does not take on the input lock.
        plain.setIgnoreInputEvents(true);
        QVERIFY(!plain.ignoreInputEvents());
    }

    // Button and action pass on each other's clicks and check state. Both kinds of action run
    // through the same steps, to show that no signal comes back a second time.
    void oneClickedPerClick_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::newRow("plain action") << false;
        QTest::newRow("checkable action") << true;
    }
    void oneClickedPerClick()
    {
        QFETCH(bool, checkable);
        QWidget window;
        auto* button = new CVQ5ToolButton(&window);
        QAction action(QStringLiteral("Compare"));
        action.setCheckable(checkable);
        button->setDefaultAction(&action);
        button->setGeometry(0, 0, 44, 44);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QSignalSpy triggered(&action, &QAction::triggered);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(clicked.size(), 1);
        // The button takes over whether the action can be checked: after one click both are
        // checked for a checkable action, and neither for a plain one.
        QCOMPARE(button->isChecked(), checkable);
        QCOMPARE(action.isChecked(), checkable);

        // Triggered elsewhere (a menu, a shortcut): one click, no second trigger.
        action.trigger();
        // Triggering the action counts as a click on the button, so both counts go from 1 to 2. A
        // checkable action is unchecked again by this second trigger.
        QCOMPARE(triggered.size(), 2);
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(button->isChecked(), action.isChecked());
        QVERIFY(!action.isChecked());
    }

    void mirrorsTheDefaultAction()
    {
        CVQ5ToolButton button;
        QAction action(QIcon(QStringLiteral(":/icons/settingsPanel/none.svg")), QStringLiteral("Zoom"));
        action.setToolTip(QStringLiteral("Zoom in"));
        action.setStatusTip(QStringLiteral("Zooms the picture"));
        action.setCheckable(true);
        button.setDefaultAction(&action);
        QCOMPARE(button.toolTip(), QStringLiteral("Zoom in"));
        QCOMPARE(button.statusTip(), QStringLiteral("Zooms the picture"));
        QVERIFY(button.isCheckable());
        QVERIFY(button.icon().isNull()); // content mode 0 copies no icon
        // Changes made to the action after it became the default reach the button too, both the
        // check state and being disabled.
        action.setChecked(true);
        QVERIFY(button.isChecked());
        action.setEnabled(false);
        QVERIFY(!button.isEnabled());
        // The new mode takes effect at once on the current default action, with no need to set it
        // again.
        button.setContentMode(CVQ5ToolButton::ContentIconAndText);
        QVERIFY(!button.icon().isNull());
        QCOMPARE(button.text(), QStringLiteral("Zoom"));
        QCOMPARE(button.actions(), QList<QAction*>{&action});

        QAction other(QStringLiteral("Other"));
        // A new default action replaces the old one among the button's actions, and later changes
        // to the old one no longer reach the button.
        button.setDefaultAction(&other);
        QCOMPARE(button.actions(), QList<QAction*>{&other});
        action.setToolTip(QStringLiteral("no longer followed"));
        QVERIFY(button.toolTip() != QStringLiteral("no longer followed"));
    }

    // The first file is the normal icon. Setting only the second gives a null icon, which also
    // removes the one set before.
    void setButtonStateIconsOnAnyButton()
    {
        CVQ5LinkButton button;
        setButtonStateIcons(&button, QStringLiteral(":/icons/settingsPanel/none.svg"), QString(), QString(), QString());
        QVERIFY(!button.icon().isNull());
        setButtonStateIcons(&button, QString(), QStringLiteral(":/icons/settingsPanel/none.svg"), QString(), QString());
        QVERIFY(button.icon().isNull());
    }
};

QOV_TEST_MAIN(TestLinkButtons)
#include "tst_linkButtons.moc"
