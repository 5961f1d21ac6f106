/*
 * Drives a LuminosityWidget through its public buttons and setters, then checks button states,
 * emitted signals and stored masks. init() builds a fresh panel before every test function and
 * data row and cleanup() destroys it, so no mask or selection passes from one test to the next.
 * Masks are added by clicking the Add button, which means the tests take the same path as a user
 * and meet the same limit. State tests save the panel with serialize() and load the bytes back,
 * into the same panel or a second one.
 */
#include <qovTestSupport.h>

#include <luminosityMask/LuminosityModel.h>
#include <luminosityMask/LuminosityView.h>
#include <luminosityMask/LuminosityWidget.h>
#include <pushButtons/ceSettingsPushButton.h>

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class CMaskPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_panel = std::make_unique<LuminosityWidget>(); }
    void cleanup() { m_panel.reset(); }

    void buttonsFollowSelection();
    void addAndDuplicateStopAtTheLimit_data();
    void addAndDuplicateStopAtTheLimit();
    void limitHoldsAfterRestoringHundredMasks();
    void clearSignalsAndButtons();
    void strokeGoesToTheSelectedMask();
    void stateRoundTrip();
    void iconRowEndsThePanel();

private:
    void addMasks(int count)
    {
        // click() does nothing on a disabled button, so this loop stops adding without an error
        // once the limit is reached. A test that needs the exact number has to check
        // getMasksCount().
        for (int i = 0; i < count; ++i)
            m_panel->addButton()->click();
    }
    std::unique_ptr<LuminosityWidget> m_panel;
};

void CMaskPanelTest::buttonsFollowSelection()
{
    QVERIFY(!m_panel->deleteButton()->isEnabled());
    QVERIFY(!m_panel->duplicateButton()->isEnabled());
    QVERIFY(!m_panel->invertButton()->isEnabled());
    // Both spies are created before the first add, since a spy records nothing that was emitted
    // earlier.
    QSignalSpy selection(m_panel.get(), &LuminosityWidget::selectionChanged);
    QSignalSpy count(m_panel.get(), &LuminosityWidget::maskCountChangedManually);
    addMasks(1);
    QCOMPARE(count.size(), 1);
    // The last emission is read because the test leaves open how many selection changes one add
    // causes. Argument 0 is the new row, argument 1 tells whether a row count change caused it.
    QCOMPARE(selection.last().at(0).value<std::optional<int>>(), std::optional<int>(0));
    QVERIFY(selection.last().at(1).toBool()); // caused by the row count change
    for (QToolButton* button :
         {m_panel->deleteButton(), m_panel->duplicateButton(), m_panel->invertButton(), m_panel->resetButton()})
        QVERIFY(button->isEnabled());
    QSignalSpy inverted(m_panel.get(), &LuminosityWidget::maskManualyInverted);
    m_panel->invertButton()->click();
    QCOMPARE(inverted.size(), 1);
    QVERIFY(m_panel->isMaskInverted(0));
    m_panel->deleteButton()->click();
    QCOMPARE(m_panel->getMasksCount(), 0);
    QVERIFY(!m_panel->deleteButton()->isEnabled());
    // One count signal came from the add and one from the delete; the inversion in between added
    // none.
    QCOMPARE(count.size(), 2);
}

void CMaskPanelTest::addAndDuplicateStopAtTheLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("addEnabled");
    // The two rows sit on either side of the limit: with 99 masks one more is allowed, with 100
    // both Add and Duplicate are off.
    QTest::newRow("99 masks") << 99 << true;
    QTest::newRow("100 masks") << 100 << false;
}

void CMaskPanelTest::addAndDuplicateStopAtTheLimit()
{
    QFETCH(int, count);
    QFETCH(bool, addEnabled);
    addMasks(count);
    QCOMPARE(m_panel->getMasksCount(), count);
    QCOMPARE(m_panel->addButton()->isEnabled(), addEnabled);
    QCOMPARE(m_panel->duplicateButton()->isEnabled(), addEnabled);
}

void CMaskPanelTest::limitHoldsAfterRestoringHundredMasks()
{
    // An undo that brings back 100 masks keeps Add disabled.
    addMasks(100);
    // Saved while full, so that loading it after the delete takes the panel from 99 masks back to
    // 100 without a click on Add.
    const QByteArray full = m_panel->serialize();
    m_panel->deleteButton()->click();
    QVERIFY(m_panel->addButton()->isEnabled());
    m_panel->deserialize(full, false, QString());
    QCOMPARE(m_panel->getMasksCount(), 100);
    QVERIFY(!m_panel->addButton()->isEnabled());
}

void CMaskPanelTest::clearSignalsAndButtons()
{
    addMasks(2);
    QStringList order;
    // Both lambdas append to one list because two separate spies could not show which signal came
    // first. They are connected after addMasks(), so the count signals of the two adds stay out of
    // the list.
    connect(m_panel.get(), &LuminosityWidget::modelAndViewReset, this, [&] { order << "reset"; });
    connect(m_panel.get(), &LuminosityWidget::maskCountChangedManually, this, [&] { order << "count"; });
    m_panel->clear();
    QCOMPARE(order, (QStringList{"reset", "count"}));
    QVERIFY(m_panel->addButton()->isEnabled());
    QVERIFY(!m_panel->deleteButton()->isEnabled());
    QVERIFY(!m_panel->rangePicker()->isEnabled());
}

void CMaskPanelTest::strokeGoesToTheSelectedMask()
{
    QSignalSpy added(m_panel.get(), &LuminosityWidget::brushStrokeAdded);
    BrushStroke stroke;
    stroke.points = {{0.5, 0.5}};
    m_panel->addBrushStroke(stroke); // no mask: dropped
    QCOMPARE(added.size(), 0);
    addMasks(2);
    // The target is selected explicitly, so the result does not depend on which mask the adds left
    // selected.
    m_panel->selectMask(0);
    m_panel->addBrushStroke(stroke);
    QCOMPARE(added.size(), 1);
    QCOMPARE(m_panel->itemAt(0)->strokes.size(), 1);
    QCOMPARE(m_panel->itemAt(1)->strokes.size(), 0);
    // An index past the end gives a result that tests false, so callers can probe a row before
    // using it.
    QVERIFY(!m_panel->itemAt(5));
}

void CMaskPanelTest::stateRoundTrip()
{
    addMasks(3);
    // Opacity, selection and the enabled switch are set on purpose, so that a state lost on the
    // way shows up in the second panel.
    m_panel->setMaskOpacity(1, 0.4f);
    m_panel->selectMask(2);
    m_panel->enableLuminosity(true);
    const QByteArray state = m_panel->serialize();
    LuminosityWidget other;
    QSignalSpy reset(&other, &LuminosityWidget::modelAndViewReset);
    other.deserialize(state, false, QString());
    // Loading three masks announces one reset for the whole state, not one per mask.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(other.serialize(), state);
    QCOMPARE(other.getSelectedMask(), std::optional<int>(2));
    QVERIFY(other.isLuminosityEnabled());
    QCOMPARE(other.getMaskOpacity(1), 0.4f);
    QCOMPARE(other.id(), QString("{b14e3f59-62d0-473c-b742-b044f83fe960}"));
}

void CMaskPanelTest::iconRowEndsThePanel()
{
    // The row of mask buttons is the panel's last line: nothing (no empty
    // room) below it.
    m_panel->resize(300, m_panel->sizeHint().height());
    // The panel has to be shown and exposed first, since the layout gives the buttons their final
    // geometry only then.
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a button at y 200 with
    // height 24 has bottom() 223 and ends at 224. A panel 225 high then passes, one 226 high
    // fails. geometry() is relative to the parent widget, so the comparison needs buttons placed
    // directly in the panel.
    int rowBottom = 0;
    for (QToolButton* button : {m_panel->addButton(), m_panel->duplicateButton(), m_panel->invertButton(),
                                m_panel->resetButton(), m_panel->deleteButton()})
        rowBottom = std::max(rowBottom, button->geometry().bottom() + 1);
    QVERIFY2(m_panel->height() - rowBottom <= 1,
             qPrintable(QString("%1 pixels under the icon row").arg(m_panel->height() - rowBottom)));
}

QOV_TEST_MAIN(CMaskPanelTest)
#include "tst_maskPanel.moc"
