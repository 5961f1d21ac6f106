/*
 * Tests how reset buttons, group boxes, reset labels and the exclusive highlight work together to
 * bring controls back to their defaults. A control that counts its resets lets a test set a value,
 * send mouse events or reset a whole group, and then read back what happened. The button numbering
 * and the highlight holder are shared by the whole process, so the numbering test has to run first
 * and the highlight is cleared after each test. The last tests cover finding and filtering
 * resettable children and tracking the current object during nested actions.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <uiControls/GroupBox.h>
#include <uiControls/Slider.h>
#include <uiControls/exclusiveHighlight.h>

#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A resettable integer that records its resets.
class CCounterControl : public QWidget, public IResetable
{
    Q_OBJECT
    Q_INTERFACES(IResetable)
public:
    explicit CCounterControl(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    // Counts every call, even when the value is already 0, so a test can tell one reset from two.
    // The remembered value is left alone.
    void resetToDefault() override
    {
        value = 0;
        ++resets;
    }
    bool isChanged() const override { return value != 0; }
    QString resetableName() const override { return objectName(); }
    // Needs both a non-default value and a difference from the remembered one. With value 2 and
    // remembered 2 it is false; with value 3 and remembered 0 it is true; with value 0 and
    // remembered 5 it is false, because a control at its default does not count as changed.
    bool isChangedSinceRemembered() const override { return isChanged() && value != remembered; }
    void rememberValue() override { remembered = value; }

    int value = 0;
    int remembered = 0;
    int resets = 0;
};

// A reset button with no name of its own.
class CNamelessResetButton : public AbstractResetButton
{
public:
    bool isResetNeeded() const override { return false; }
    // An empty name gives the button nothing to build its object name from, so ensureObjectName()
    // has to fall back to a number.
    QString resetName() const override { return QString(); }
};

} // namespace

class CResetButtonsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }
    // Qt Test runs this after each test function. Dropping the holder here keeps a highlight left
    // by one test from affecting the next.
    void cleanup() { setExclusiveHighlight(nullptr, nullptr); }

    // Runs first: the counter is process-wide.
    void namelessButtonsAreNumberedAndNamedOnesKeepTheirName()
    {
        CNamelessResetButton first;
        CNamelessResetButton second;
        CNamelessResetButton named;
        named.setObjectName(QStringLiteral("mine"));
        first.ensureObjectName();
        second.ensureObjectName();
        named.ensureObjectName();
        QCOMPARE(first.objectName(), QStringLiteral("reset_0"));
        QCOMPARE(second.objectName(), QStringLiteral("reset_1"));
        QCOMPARE(named.objectName(), QStringLiteral("mine"));
    }

    // The group's header button names and links the group's buttons on show.
    void groupSubscriptionNamesAndLinks()
    {
        GroupBox group;
        group.setObjectName(QStringLiteral("grain"));
        group.setCheckable(true);
        auto* layout = new QVBoxLayout(&group);
        auto* control = new CCounterControl(&group);
        control->setObjectName(QStringLiteral("grainSize"));
        auto* button = new ResetButton(control);
        layout->addWidget(control);
        layout->addWidget(button);
        // Declared after its parent on purpose: locals die in reverse order, so the nested group
        // leaves the parent's child list before the parent deletes its remaining children. The
        // other way round, the parent would delete an object on the stack.
        GroupBox nested(&group);
        nested.setObjectName(QStringLiteral("grainColour"));
        layout->addWidget(&nested);
        group.show();
        QVERIFY(group.resetButton()->isSubscribed());
        QCOMPARE(button->objectName(), QStringLiteral("grainSize_reset"));
        QCOMPARE(group.resetButton()->objectName(), QStringLiteral("grain_reset"));
        QCOMPARE(button->groupResetButton(), group.resetButton());
        QCOMPARE(nested.resetButton()->groupResetButton(), group.resetButton());
        // The nested group has only its header button: it stays unsubscribed.
        QVERIFY(!nested.resetButton()->isSubscribed());

        // A changed control paints the group's button when it reports while
        // the pointer is over the group; with the pointer elsewhere (the
        // program set the control) the report leaves no arrow behind.
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        // The enter event may arrive only once the event loop has run, so the hover state is
        // polled rather than checked at once.
        QTest::mouseMove(&group, QPoint(5, 5));
        QTRY_VERIFY(group.underMouse());
        // Clears any arrow that entering the group may have painted, so that the later check can
        // only succeed through updatePaintedState().
        group.resetButton()->setPainted(false);
        control->value = 3;
        button->updatePaintedState();
        QVERIFY(button->isPainted());
        QVERIFY(group.resetButton()->isPainted());
        // Ends the hover state without moving the real pointer. The control is still changed, so
        // its own button stays painted while the group's button loses its arrow.
        group.setAttribute(Qt::WA_UnderMouse, false);
        control->value = 4;
        button->updatePaintedState();
        QVERIFY(button->isPainted());
        QVERIFY(!group.resetButton()->isPainted());
    }

    void onlyAPaintedButtonResetsOnRelease()
    {
        QWidget window;
        CCounterControl control(&window);
        control.value = 5;
        auto* button = new ResetButton(&control);
        button->setParent(&window);
        // No layout manages this button, so it is given a size by hand for the clicks to land in.
        button->resize(20, 20);
        window.show();
        QSignalSpy activated(button, &AbstractResetButton::activated);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(activated.size(), 0);
        QCOMPARE(control.value, 5);
        // The spy is created after the first click, so it counts just the two calls below. The
        // second call changes nothing and must not emit, hence one signal.
        QSignalSpy paintedChanged(button, &AbstractResetButton::isPaintedChanged);
        button->setPainted(true);
        button->setPainted(true);
        QCOMPARE(paintedChanged.size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(control.value, 0);
        QCOMPARE(control.resets, 1);
    }

    void neverPaintedButtonStillResetsWithItsGroup()
    {
        GroupBox group;
        group.setObjectName(QStringLiteral("mask"));
        auto* layout = new QVBoxLayout(&group);
        auto* control = new CCounterControl(&group);
        control->value = 2;
        auto* button = new ResetButton(control);
        layout->addWidget(button);
        button->setNeverPainted();
        // Asking for painting after setNeverPainted() must not turn the button into a clickable
        // one: the click below leaves the value at 2. The group reset does not depend on painting
        // and still takes it to 0.
        button->setPainted(true);
        group.show();
        QSignalSpy activated(button, &AbstractResetButton::activated);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(activated.size(), 0);
        QCOMPARE(control->value, 2);
        group.resetSubControls();
        QCOMPARE(control->value, 0);
    }

    // Taking the highlight again keeps the holder; another object releases it
    // exactly once, with the highlight already cleared.
    void exclusiveHighlightReleasesThePreviousHolder()
    {
        QObject first;
        QObject second;
        int firstReleases = 0;
        // Starts as a non-null pointer, so the null check further down proves that the callback
        // ran and saw a cleared highlight.
        QObject* seenDuringRelease = &first;
        setExclusiveHighlight(&first, [&] {
            ++firstReleases;
            seenDuringRelease = exclusiveHighlight();
        });
        // Registers a second callback for the same holder. When the other object takes over, the
        // count goes from 0 to 1 and not to 2, so just one of the two callbacks runs.
        setExclusiveHighlight(&first, [&] {
            ++firstReleases;
            seenDuringRelease = exclusiveHighlight();
        });
        QCOMPARE(firstReleases, 0);
        QVERIFY(isExclusivelyHighlighted(&first));
        setExclusiveHighlight(&second, nullptr);
        QCOMPARE(firstReleases, 1);
        QCOMPARE(seenDuringRelease, nullptr);
        QVERIFY(isExclusivelyHighlighted(&second));
        QVERIFY(!isExclusivelyHighlighted(&first));
        setExclusiveHighlight(nullptr, nullptr);
        QVERIFY(isExclusivelyHighlighted(nullptr));
    }

    void destroyedHolderIsReplacedWithoutItsCallback()
    {
        int releases = 0;
        {
            QObject gone;
            // The callback must not run once its holder is destroyed, since a release callback
            // that touched the holder would reach a dead object. The highlight reads as null as
            // soon as the scope ends.
            setExclusiveHighlight(&gone, [&] { ++releases; });
        }
        QCOMPARE(exclusiveHighlight(), nullptr);
        QObject next;
        setExclusiveHighlight(&next, nullptr);
        QCOMPARE(releases, 0);
    }

    void resetLabelColours()
    {
        ResetLabel label;
        ResetLabel other;
        label.setText(QStringLiteral("Exposure"));
        label.resize(100, 20);
        label.show();
        QSignalSpy preview(&label, &ResetLabel::temporaryResetCorrection);
        QSignalSpy reapply(&label, &ResetLabel::reapplyCorrection);
        QCOMPARE(label.color(), QColor(0x888888));
        // The right button must neither recolour the label nor start a preview. It is released
        // again before the left press, so the two presses do not overlap.
        QTest::mousePress(&label, Qt::RightButton);
        QCOMPARE(label.color(), QColor(0x888888));
        QCOMPARE(preview.size(), 0);
        QTest::mouseRelease(&label, Qt::RightButton);
        QTest::mousePress(&label, Qt::LeftButton);
        QCOMPARE(label.color(), QColor(0x999999));
        QCOMPARE(preview.size(), 1);
        QVERIFY(isExclusivelyHighlighted(&label));
        QTest::mouseRelease(&label, Qt::LeftButton);
        // The label goes from 0x888888 when idle to 0x999999 while pressed and 0xffffff after
        // release. It keeps the highlight after the release, and falls back to the idle colour
        // only when another label takes the highlight.
        QCOMPARE(label.color(), QColor(0xffffff));
        QCOMPARE(reapply.size(), 1);
        other.highlightExclusive();
        QCOMPARE(label.color(), QColor(0x888888));
    }

    void changedResetablesAreFiltered()
    {
        QWidget root;
        auto* a = new CCounterControl(&root);
        auto* b = new CCounterControl(&root);
        // Sits one level deeper than the other two, so finding three children shows that the
        // search goes below direct children.
        auto* c = new CCounterControl(new QWidget(&root));
        a->value = 1;
        b->value = 2;
        // Leaves b changed from its default but equal to its remembered value (2 and 2), so the
        // filter drops it. The comparison below also fixes the order of the result: a before c.
        b->rememberValue();
        c->value = 3;
        const QList<IResetable*> all = findResetableChildren(&root);
        QCOMPARE(all.size(), 3);
        const std::vector<IResetable*> changed = filterResetables(all);
        QCOMPARE(changed, (std::vector<IResetable*>{a, c}));
        QVERIFY(filterResetables({}).empty());
    }

    void currentObjectIsSetDuringTheAction()
    {
        QObject outer;
        QObject inner;
        QList<QObject*> seen;
        callWithCurrentObject(&outer, [&] {
            seen.append(currentResetObject());
            // The inner call must restore the outer object when it ends, not clear it. The
            // recorded sequence is therefore outer, inner, outer, and null once the outermost call
            // has returned.
            callWithCurrentObject(&inner, [&] { seen.append(currentResetObject()); });
            seen.append(currentResetObject());
        });
        seen.append(currentResetObject());
        QCOMPARE(seen, (QList<QObject*>{&outer, &inner, &outer, nullptr}));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_resetButtons")};
};

// The moc output is included after the classes because Q_OBJECT classes defined in a .cpp file
// need their generated code compiled together with their definitions.
QOV_TEST_MAIN(CResetButtonsTest)
#include "tst_resetButtons.moc"
