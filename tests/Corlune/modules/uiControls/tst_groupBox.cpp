/*
 * Checks foldable group boxes with an on/off switch, a reset button and sliders inside, and the
 * mirror header that stands in for such a group. Small helpers build the groups and sliders. The
 * two undo tests place their group in one shared panel registered with the undo controller
 * singleton, set a baseline step, change values and then count the steps a reset produces, so they
 * must delete their group afterwards. The other tests build their own widgets and look at signal
 * order, folding, saved state, highlighting, hover and size notifications, several of which arrive
 * only after a delay.
 */
#include "../undo/undoTestFakes.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <uiControls/AnimationManager.h>
#include <uiControls/GroupBox.h>
#include <uiControls/Slider.h>
#include <uiControls/exclusiveHighlight.h>
#include <undo/UndoController.h>

#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

using namespace UndoTest;

namespace {

// The group needs a layout already, which addGroup() provides. The slider is owned by the group,
// and its name doubles as the GUID property, so names should differ within a test.
CIntegerSlider* addSlider(GroupBox* group, const QString& name, int defaultValue)
{
    auto* slider = new CIntegerSlider(group);
    slider->setObjectNames(name);
    slider->setProperty("GUID", name);
    TSliderParams<int> params;
    // The range is wide enough for the test values, such as 77, to differ from the defaults.
    params.visualFrom = -100;
    params.visualTo = 100;
    params.defaultValue = defaultValue;
    slider->sliderData().init(params);
    group->layout()->addWidget(slider);
    return slider;
}

// Builds a checkable group whose object name and title are the same text, so a test can look for
// that one name in signals, style sheets and undo texts. If the parent has a layout, the group is
// added to it.
template <class TGroup>
TGroup* addGroup(QWidget* parent, const QString& name)
{
    auto* group = new TGroup(parent);
    group->setObjectName(name);
    group->setTitle(name);
    group->setCheckable(true);
    auto* layout = new QVBoxLayout(group);
    // The top margin keeps the content below the header, which takes the clicks for folding and
    // for the switch.
    layout->setContentsMargins(0, GroupBox::kHeaderHeight, 0, 0);
    if (parent && parent->layout())
        parent->layout()->addWidget(group);
    return group;
}

// Turns the log into short marks such as "G1+" for on and "G3-" for off, so order and state are
// compared in one step.
QStringList toggledOrder(const QList<QPair<QString, bool>>& log)
{
    QStringList names;
    for (const auto& entry : log)
        names.append(entry.first + (entry.second ? QStringLiteral("+") : QStringLiteral("-")));
    return names;
}

} // namespace

class CGroupBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        // The controller is a singleton, so engine and panel are registered once for the whole
        // run. Both are members and therefore outlive the single tests.
        CUndoController::instance().setProcessEngine(&m_engine);
        CUndoController::instance().addSerializableInterface(&m_panel);
        new QVBoxLayout(&m_panel);
    }
    // The highlight is shared by the whole process; without this a test would start with the owner
    // left by the one before.
    void cleanup() { setExclusiveHighlight(nullptr, nullptr); }

    // A group reset over a nested group is one undo step named after the
    // group, and a CGroupBox then reports the reset with its keys.
    void groupResetIsOneUndoStep()
    {
        auto* outer = addGroup<CGroupBox>(&m_panel, QStringLiteral("Grain"));
        // With a list of keys the group announces its switch through parametersChanged; the nested
        // group below has a single key and uses parameterChanged.
        outer->setCEParameters({CCEDualString("GrainOn"), CCEDualString("GrainAmount")});
        QList<CIntegerSlider*> sliders{addSlider(outer, QStringLiteral("amount"), 0),
                                       addSlider(outer, QStringLiteral("size"), 10),
                                       addSlider(outer, QStringLiteral("roughness"), -20)};
        auto* inner = addGroup<CGroupBox>(outer, QStringLiteral("GrainColour"));
        inner->setCEParameter(CCEDualString("GrainColourOn"));
        sliders.append(addSlider(inner, QStringLiteral("saturation"), 5));
        m_panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_panel));

        CUndoController::instance().resetUndoStack();
        // Gives the history a state to go back to before anything is changed.
        CUndoController::instance().createUndoCommand(QStringLiteral("Image is opened")); // baseline
        // Switches the outer group on as well, since a nested group takes its parents with it. The
        // reset therefore has two switches to turn off.
        inner->pressEnableButton(true);
        // 77 differs from the four defaults 0, 10, -20 and 5, so a slider the reset missed would
        // show.
        for (CIntegerSlider* slider : sliders)
            slider->setVisualValue(77, false);
        CUndoController::instance().createUndoCommand(QStringLiteral("sliders moved"));
        const int stepsBefore = CUndoController::instance().count();

        // The spies are created after the preparation, so they count what the reset sends and
        // nothing earlier.
        QSignalSpy outerSwitch(outer, &CGroupBox::parametersChanged);
        QSignalSpy innerSwitch(inner, &CGroupBox::parameterChanged);
        QSignalSpy reset(outer, &CGroupBox::resetActivated);
        QList<QString> order;
        connect(outer, &CGroupBox::parametersChanged, this, [&] { order.append(QStringLiteral("switch")); });
        connect(outer, &CGroupBox::resetActivated, this, [&] { order.append(QStringLiteral("reset")); });
        QSignalSpy offered(&CUndoController::instance(), &CUndoController::lastActionChanged);

        emit outer->resetButton()->activated();
        QCOMPARE(offered.size(), 1); // the nested group's own step is not offered

        QCOMPARE(sliders[0]->visualValue(), 0);
        QCOMPARE(sliders[1]->visualValue(), 10);
        QCOMPARE(sliders[2]->visualValue(), -20);
        QCOMPARE(sliders[3]->visualValue(), 5);
        QVERIFY(!outer->isEnableButtonPressed());
        QVERIFY(!inner->isEnableButtonPressed());
        // Four sliders and two switches change, yet the history grows by one step.
        QCOMPARE(CUndoController::instance().count(), stepsBefore + 1);
        QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Grain subconstrols reset"));
        QCOMPARE(outerSwitch.size(), 1);
        QCOMPARE(outerSwitch.first().at(1).toBool(), false);
        QCOMPARE(innerSwitch.size(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(reset.first().at(0).toString(), QStringLiteral("Grain"));
        // The reset signal carries the group's name and both of its keys.
        QCOMPARE(reset.first().at(1).value<CCEDualStringsList>().size(), 2);
        QCOMPARE(order.last(), QStringLiteral("reset"));
        // Receivers of the reset signal can count on the switch having been reported first.
        QVERIFY(order.indexOf(QStringLiteral("switch")) < order.indexOf(QStringLiteral("reset")));

        // Undo brings the whole group back in one step.
        CUndoController::instance().undo();
        QCOMPARE(sliders[0]->visualValue(), 77);
        QCOMPARE(sliders[3]->visualValue(), 77);
        // The panel is shared with the other undo test, so the group must not stay in it.
        delete outer;
    }

    // Switching a nested palette on switches its parents on, outer first;
    // switching it off leaves them on.
    void switchingOnANestedGroupSwitchesItsParentsOn()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* g1 = addGroup<GroupBox>(&root, QStringLiteral("G1"));
        auto* g2 = addGroup<GroupBox>(g1, QStringLiteral("G2"));
        auto* g3 = addGroup<CGroupBox>(g2, QStringLiteral("G3"));
        g3->setCEParameter(CCEDualString("Toning"));
        // Collects the signals of the three groups in one list, since separate spies would not
        // show the order between them.
        QList<QPair<QString, bool>> log;
        // The casts give the braced list one common element type; g3 is a CGroupBox pointer and
        // the list type could not be deduced otherwise.
        for (GroupBox* group : {static_cast<GroupBox*>(g1), static_cast<GroupBox*>(g2), static_cast<GroupBox*>(g3)})
            connect(group, &GroupBox::enableButtonToggled, this, [&log, group](bool on) {
                log.append({group->objectName(), on});
            });
        connect(g3, &CGroupBox::parameterChanged, this, [&log](CCEDualString key, bool on) {
            log.append({key.qString(), on});
        });

        g3->pressEnableButton(true);
        // The parents report before the group that was pressed, and the parameter signal follows
        // that group's own toggle signal.
        QCOMPARE(toggledOrder(log), (QStringList{"G1+", "G2+", "G3+", "Toning+"}));
        log.clear();
        g3->pressEnableButton(false);
        QCOMPARE(toggledOrder(log), (QStringList{"G3-", "Toning-"}));
        QVERIFY(g1->isEnableButtonPressed());
        QVERIFY(g2->isEnableButtonPressed());
    }

    void switchClickEmitsTheParameterSignal()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<CGroupBox>(&root, QStringLiteral("Vignette"));
        group->setCEParameter(CCEDualString("VignetteOn"));
        root.resize(300, 200);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QSignalSpy changed(group, &CGroupBox::parameterChanged);
        QSignalSpy toggled(group, &GroupBox::enableButtonToggled);
        const QPoint onSwitch = group->enableButton()->geometry().center();
        // Fixes the place of the switch in the header. The centre of this rectangle is (45, 17),
        // which is where the clicks go.
        QCOMPARE(group->enableButton()->geometry(), QRect(34, 11, 24, 13));
        // The click is sent to the group, not to the button, so the group itself has to recognise
        // that the position lies on the switch.
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, onSwitch);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toBool(), true);
        QCOMPARE(toggled.size(), 1);
        QVERIFY(!group->isChecked()); // the switch does not fold
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, onSwitch);
        QCOMPARE(changed.last().at(1).toBool(), false);
    }

    // A click in the header folds and unfolds through the animation manager.
    void headerClickTogglesWithAnAnimation()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<GroupBox>(&root, QStringLiteral("Film"));
        auto* content = new QWidget;
        content->setFixedHeight(120);
        group->layout()->addWidget(content);
        root.resize(300, 400);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QSignalSpy begin(group, &GroupBox::beginToggled);
        QSignalSpy end(group, &GroupBox::endToggled);
        int largestDuringAnimation = 0;
        QTimer sampler;
        // Samples the height limit every millisecond, but only while the animation runs, so the
        // final value of 2000 does not distort the maximum.
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (CAnimationManager::isAnimationRunning(group))
                largestDuringAnimation = std::max(largestDuringAnimation, group->maximumHeight());
        });
        sampler.start(1);
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QVERIFY(group->isChecked());
        // The begin signal is sent during the click itself, whereas the end signal has to be
        // waited for.
        QCOMPARE(begin.size(), 1);
        QVERIFY(CAnimationManager::isAnimationRunning(group));
        QTRY_COMPARE(end.size(), 1);
        // The unfold ran to the laid-out content; then the whole height is open.
        QVERIFY(largestDuringAnimation > 38);
        QVERIFY(largestDuringAnimation <= group->minimumSizeHint().height());
        QCOMPARE(group->maximumHeight(), 2000);

        // A release 2 pixels away is no click.
        QTest::mousePress(group, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QTest::mouseRelease(group, Qt::LeftButton, Qt::NoModifier, QPoint(152, 20));
        QVERIFY(group->isChecked());

        // Without the animation both signals have been sent and the height is back at 38 when the
        // click returns.
        group->enableCollapseExpandAnimation(false);
        begin.clear();
        end.clear();
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QVERIFY(!group->isChecked());
        QCOMPARE(begin.size(), 1);
        QCOMPARE(end.size(), 1);
        QCOMPARE(group->maximumHeight(), 38);
    }

    void restoreStateFlags()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<CGroupBox>(&root, QStringLiteral("Blur"));
        group->setCEParameter(CCEDualString("BlurOn"));
        group->enableCollapseExpandAnimation(false);
        QSignalSpy changed(group, &CGroupBox::parameterChanged);
        const QVariantMap state{{QStringLiteral("checked"), true}, {QStringLiteral("enabled"), true}};
        // The flag selects which part of the saved map is applied. Here the switch is restored
        // while the fold state stays as it is, and no parameter signal is sent.
        group->restoreState(GroupBox::RestoreEnableState, state);
        QVERIFY(group->isEnableButtonPressed());
        QVERIFY(!group->isChecked());
        QCOMPARE(changed.size(), 0);
        // Turned off by hand, so the next restore can show that it leaves the switch alone.
        group->setEnableButtonPressed(false);
        group->restoreState(GroupBox::RestoreFoldState, state);
        QVERIFY(group->isChecked());
        // Restoring the unfolded state removes the height limit altogether, unlike the animated
        // unfold, which ends at 2000.
        QCOMPARE(group->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(!group->isEnableButtonPressed());
        QCOMPARE(group->saveState().toMap().value(QStringLiteral("checked")).toBool(), true);
        // A value that is not a map is ignored and the group keeps its state.
        group->restoreState(GroupBox::RestoreFoldState, QVariant(QStringLiteral("no map")));
        QVERIFY(group->isChecked());
    }

    // The group holding the highlight is styled white on the next turn of the
    // event loop, grey again when the highlight moves away.
    void activeGroupStyle()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<CGroupBox>(&root, QStringLiteral("Toning"));
        auto* slider = addSlider(group, QStringLiteral("hue"), 0);
        // The highlight is taken by the label of a slider inside the group, and the group counts
        // as active because of it.
        qobject_cast<ResetLabel*>(slider->label())->highlightExclusive();
        QVERIFY(group->isActive());
        // The selector contains the object name, so the colour applies to this one group and not
        // to groups nested in it.
        QTRY_COMPARE(group->styleSheet(), QStringLiteral("CGroupBox#Toning{color: #ffffff;}"));
        QObject elsewhere;
        setExclusiveHighlight(&elsewhere, nullptr);
        QTRY_COMPARE(group->styleSheet(), QStringLiteral("CGroupBox#Toning{color: #999999;}"));
    }

    void forcedHiddenIgnoresShowRequests()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<GroupBox>(&root, QStringLiteral("Frames"));
        root.show();
        group->setForcedHidden(true);
        QVERIFY(group->isHidden());
        // An ordinary show request does not lift the forced hiding; setHiddenState(false) does.
        group->setVisible(true);
        QVERIFY(group->isHidden());
        group->setHiddenState(false);
        QVERIFY(!group->isHidden());
    }

    void hoverMarkerOutlivesTheLeaveBy200Ms()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<GroupBox>(&root, QStringLiteral("Light"));
        root.show();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // sendEvent() delivers at once, so the state can be checked without a real mouse pointer.
        QApplication::sendEvent(group, &enter);
        QVERIFY(group->isHovered());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(group, &leave);
        // Still hovered right after the leave event, because the marker is dropped with a delay;
        // the last check waits for that.
        QVERIFY(group->isHovered());
        QVERIFY(!group->resetButton()->isPainted());
        QTRY_VERIFY(!group->isHovered());
    }

    // Resetting from the mirror is the mirrored group's one undo step.
    void mirrorResetIsOneUndoStep()
    {
        auto* group = addGroup<CGroupBox>(&m_panel, QStringLiteral("Lens"));
        CIntegerSlider* slider = addSlider(group, QStringLiteral("distortion"), 0);
        // Lives on the stack and has no parent. It refers to the group it is given and passes its
        // own button's reset on to it.
        MirrorGroupBox mirror(group);
        m_panel.show();
        CUndoController::instance().resetUndoStack();
        CUndoController::instance().createUndoCommand(QStringLiteral("Image is opened"));
        slider->setVisualValue(40, false);
        CUndoController::instance().createUndoCommand(QStringLiteral("distortion"));
        const int before = CUndoController::instance().count();
        // Every offered step moves the history, merged away or not.
        QSignalSpy offered(&CUndoController::instance(), &CUndoController::lastActionChanged);
        emit mirror.resetButton()->activated();
        // The count of steps alone could hide a second step that was merged away; the number of
        // offers cannot.
        QCOMPARE(offered.size(), 1);
        QCOMPARE(slider->visualValue(), 0);
        QCOMPARE(CUndoController::instance().count(), before + 1);
        QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Lens subconstrols reset"));
        // Removes the group from the shared panel while the mirror still exists, so the mirror has
        // to cope with losing its group.
        delete group;
    }

    void mirrorFoldsAndResetsTheMirroredGroup()
    {
        QWidget root;
        new QVBoxLayout(&root);
        auto* group = addGroup<GroupBox>(&root, QStringLiteral("Colour"));
        group->enableCollapseExpandAnimation(false);
        MirrorGroupBox mirror(group);
        QCOMPARE(mirror.objectName(), QStringLiteral("mirrorOf_Colour"));
        QCOMPARE(mirror.title(), QStringLiteral("Colour"));
        // The mirror is marked as having no GUID of its own.
        QCOMPARE(mirror.property("noGUID").toBool(), true);
        QCOMPARE(group->mirror(), &mirror);
        QSignalSpy clicked(&mirror, &MirrorGroupBox::headerClicked);
        QSignalSpy resetOfGroup(group, &GroupBox::resetActivated0);
        mirror.resize(300, 38);
        // The mirror reacts to the press alone; no release is sent here, unlike the header of a
        // real group, where the release position matters.
        QTest::mousePress(&mirror, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        QVERIFY(group->isChecked());
        QCOMPARE(clicked.size(), 1);
        emit mirror.resetButton()->activated();
        QCOMPARE(resetOfGroup.size(), 1);
        group->setEnableButtonPressed(true);
        // The link also works the other way: a switch set on the group shows on the mirror.
        QVERIFY(mirror.enableButton()->isPressed());
    }

    // Growth in several steps within 200 ms is announced once; shrinking is
    // not; a double click makes the next check announce whatever the resize.
    void sizeChangedFollowsGrowth()
    {
        QWidget root;
        root.resize(400, 400);
        GroupBox& group = *new GroupBox(&root);
        group.setObjectName(QStringLiteral("Frames"));
        group.enableCollapseExpandAnimation(false);
        group.setCheckable(true);
        group.setChecked(true); // unfolded: no height limit
        group.resize(300, 100);
        // The first show grows the palette from nothing: that check is
        // announced once, and must be out of the way before the rows below.
        QSignalSpy shown(&group, &GroupBox::sizeChanged);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // Waits for the announcement caused by showing, so the spy created next starts at zero.
        QTRY_COMPARE(shown.size(), 1);
        QSignalSpy changed(&group, &GroupBox::sizeChanged);
        group.resize(300, 120);
        // Two growth steps directly after one another, 100 to 120 to 140, fall into one delay and
        // give one signal.
        group.resize(300, 140);
        QTRY_COMPARE(changed.size(), 1);
        // Waits well beyond the 200 ms delay, so a late second signal would be noticed.
        QTest::qWait(400);
        QCOMPARE(changed.size(), 1);
        group.resize(300, 90);
        QTest::qWait(400);
        QCOMPARE(changed.size(), 1);
        // After the double click even shrinking from 90 to 80 is announced.
        QTest::mouseDClick(&group, Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
        group.resize(300, 80);
        QTRY_COMPARE(changed.size(), 2);
        group.lockSizeChangedSignal();
        // Growth that would normally be announced, suppressed by the lock.
        group.resize(300, 200);
        QTest::qWait(300);
        QCOMPARE(changed.size(), 2);
        // A second lock while the first runs holds past the first's end.
        QTest::qWait(50);
        // Counted from the first lock, this one comes after about 350 ms, the growth to 260 at
        // about 430 ms and the final check at about 680 ms.
        group.lockSizeChangedSignal();
        QTest::qWait(80);
        group.resize(300, 260);
        QTest::qWait(250);
        QCOMPARE(changed.size(), 2);
    }

    void topLevelHeader()
    {
        TopLevelGroupBox top;
        top.setObjectName(QStringLiteral("Effects"));
        QVERIFY(!top.isHoverMarkerShown());
        QVERIFY(top.enableButton()->isHidden());
        // The top-level group has no switch to show, and its reset button is shrunk to one pixel.
        QCOMPARE(top.resetButton()->size(), QSize(1, 1));
        QCOMPARE(top.targetHeight(true), 3000);
        MirrorGroupBox mirror(&top);
        mirror.resize(300, 38);
        // The mirror of a top-level group does have a reset button of usable size, placed 9 pixels
        // from the top.
        QVERIFY(mirror.resetButton()->width() > 1);
        QCOMPARE(mirror.resetButton()->y(), 9);
        // A mirror has no state of its own to save and returns an invalid QVariant.
        QVERIFY(!mirror.saveState().isValid());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_groupBox")};
    CFakeEngine m_engine;
    // Parent of the groups in the two undo tests. Its layout is created once in initTestCase().
    CFakePanel m_panel;
};

QOV_TEST_MAIN(CGroupBoxTest)
#include "tst_groupBox.moc"
