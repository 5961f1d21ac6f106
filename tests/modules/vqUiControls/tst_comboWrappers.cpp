/*
 * Checks the combo box wrapper that offers a tree of values: loading from presets, lookup in the
 * tree, announcing and resetting values, wheel input, styling and a pick in the popup. makeFrames
 * builds a small tree, a test hands it to init() together with a default value, and signal spies
 * and the captured log show what the wrapper tells others. Where a test sets the CE parameter, it
 * does so before init(). The undo controller and the exclusive highlight are shared between the
 * tests, so their state is reset or cleared rather than assumed to be fresh.
 */
#include "../../Corlune/modules/undo/undoTestFakes.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include "wheelEvents.h"

#include <comboWrappers/treeComboBoxWrapper.h>
#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>
#include <uiControls/ResetButton.h>
#include <uiControls/exclusiveHighlight.h>
#include <undo/UndoController.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace UndoTest;

namespace {

constexpr int kValueRole = CTreeComboBoxWrapper::kValueRole;
using StringMap = QHash<QString, QString>;

// Lookup goes by the value under kValueRole and the visible text is free: "Torn" and "Torn again"
// both carry "torn". The item has no owner until a caller appends it to a model or to another
// item.
QStandardItem* entry(const QString& text, const QString& value)
{
    auto* item = new QStandardItem(text);
    item->setData(value, kValueRole);
    item->setSizeHint(QSize(120, 20));
    return item;
}

// Frames: "None" on top, two categories; "Film" holds a nested category.
//   None(none)
//   Film(cat-film) -> Slide(slide), Negative(negative), Old(cat-old) -> Torn(torn), Burnt(burnt)
//   Paper(cat-paper) -> Deckle(deckle), Torn again(torn)
QStandardItemModel* makeFrames(QObject* parent)
{
    // Each caller passes its wrapper or the test object as parent, so the model is freed with it;
    // the model in turn owns the appended rows.
    auto* model = new QStandardItemModel(parent);
    model->appendRow(entry("None", "none"));
    auto* film = entry("Film", "cat-film");
    film->appendRow(entry("Slide", "slide"));
    film->appendRow(entry("Negative", "negative"));
    auto* old = entry("Old", "cat-old");
    old->appendRow(entry("Torn", "torn"));
    old->appendRow(entry("Burnt", "burnt"));
    film->appendRow(old);
    model->appendRow(film);
    auto* paper = entry("Paper", "cat-paper");
    paper->appendRow(entry("Deckle", "deckle"));
    paper->appendRow(entry("Torn again", "torn"));
    model->appendRow(paper);
    return model;
}

// Climbs to the top-level entry and joins the texts on the way back, so entries are told apart by
// their place in the tree: the index of "Burnt" gives "Film/Old/Burnt". An invalid index gives an
// empty string.
QString pathOf(const QModelIndex& index)
{
    return index.parent().isValid() ? pathOf(index.parent()) + "/" + index.data().toString() : index.data().toString();
}


} // namespace

// m_engine and m_panel are handed to the undo controller as pointers, so they are members and live
// through all the tests instead of a single one.
class CComboWrappersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        CUndoController::instance().setProcessEngine(&m_engine);
        CUndoController::instance().addSerializableInterface(&m_panel);
    }
    // QtTest runs this after each test function and each data row. The highlighted wrapper can be
    // a local of the test just finished, so dropping the highlight keeps it from affecting the
    // next one.
    void cleanup() { setExclusiveHighlight(nullptr, nullptr); }

    void presetMapWinsOverDefaultMap_data()
    {
        QTest::addColumn<StringMap>("defaults");
        QTest::addColumn<StringMap>("preset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");
        const QString key = QStringLiteral("FramingName");
        QTest::newRow("preset holds the key")
            << StringMap{{key, "slide"}} << StringMap{{key, "burnt"}} << "burnt" << false;
        QTest::newRow("only the default map") << StringMap{{key, "deckle"}} << StringMap{} << "deckle" << false;
        // The presence of the key decides, not its text: "" is taken from the preset map, no entry
        // has that value, and so the first top-level entry "none" is shown instead of the default
        // map's "deckle".
        QTest::newRow("empty string in the preset is a value")
            << StringMap{{key, "deckle"}} << StringMap{{key, ""}} << "none" << false;
        // With the key in neither map the result is "negative", the default given to init(), and
        // the missing parameter is logged once.
        QTest::newRow("neither map") << StringMap{{"Other", "slide"}} << StringMap{} << "negative" << true;
    }
    void presetMapWinsOverDefaultMap()
    {
        QFETCH(StringMap, defaults);
        QFETCH(StringMap, preset);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        CTreeComboBoxWrapper wrapper;
        wrapper.setCEParameter(CCEDualString("FramingName"));
        wrapper.init(QString(), makeFrames(&wrapper), QStringLiteral("negative"));
        QSignalSpy changed(&wrapper, &CFriendlyButton::parameterChanged);
        m_log.newLines();
        wrapper.setValueFromPresets(defaults, preset);
        QCOMPARE(wrapper.getValue(), expected);
        QCOMPARE(changed.size(), 0);
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter("Default parameter must be present for all controls: FramingName").size(),
                 logged ? 1 : 0);
    }

    // Depth-first, children before their parent, first match wins.
    void searchFindsNestedEntriesChildrenFirst()
    {
        // The test object as parent frees the model if a QCOMPARE fails, since a failure returns
        // before the delete at the end.
        QStandardItemModel* model = makeFrames(this);
        QCOMPARE(pathOf(CTreeComboBoxWrapper::findValue(model, "burnt", 0)), QStringLiteral("Film/Old/Burnt"));
        QCOMPARE(pathOf(CTreeComboBoxWrapper::findValue(model, "torn", 0)), QStringLiteral("Film/Old/Torn"));
        QVERIFY(!CTreeComboBoxWrapper::findValue(model, "missing", 0).isValid());
        // A category carrying a child's value: the child is reached first.
        model->item(1)->setData("slide", kValueRole);
        QCOMPARE(pathOf(CTreeComboBoxWrapper::findValue(model, "slide", 0)), QStringLiteral("Film/Slide"));
        delete model;
    }

    void setValueSelectsAndAnnouncesWhatIsShown()
    {
        CTreeComboBoxWrapper wrapper;
        wrapper.setCEParameter(CCEDualString("FramingName"));
        wrapper.init(QString(), makeFrames(&wrapper), QStringLiteral("none"));
        QSignalSpy changed(&wrapper, &CFriendlyButton::parameterChanged);
        QSignalSpy manual(&wrapper, &CFriendlyButton::valueChangedManually);

        wrapper.setValue(QStringLiteral("burnt"), true);
        QCOMPARE(wrapper.getValue(), QStringLiteral("burnt"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(1).toString(), QStringLiteral("burnt"));
        // While closed, the combo box works among the chosen entry's siblings.
        QCOMPARE(wrapper.comboBox()->currentIndex(), 1);
        QCOMPARE(wrapper.comboBox()->rootModelIndex().data().toString(), QStringLiteral("Old"));

        // The value is already shown, so setValue stays silent although its second argument asks
        // for an announcement. takeFirst() emptied the spy above, so 0 covers this call alone.
        wrapper.setValue(QStringLiteral("burnt"), true);
        QCOMPARE(changed.size(), 0);

        // A value no entry has: the first top-level entry is shown and announced.
        wrapper.setValue(QStringLiteral("gone"), true);
        QCOMPARE(wrapper.getValue(), QStringLiteral("none"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.takeFirst().at(1).toString(), QStringLiteral("none"));

        wrapper.setValue(QStringLiteral("deckle"), false);
        QCOMPARE(wrapper.getValue(), QStringLiteral("deckle"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(manual.size(), 0);
    }

    // Changed means a value other than the default, wherever the default sits.
    void changedMeansAnotherValueThanTheDefault()
    {
        CTreeComboBoxWrapper wrapper;
        wrapper.setCEParameter(CCEDualString("FramingName"));
        wrapper.init(QString(), makeFrames(&wrapper), QStringLiteral("negative"));
        // The default "negative" is row 1 of Film and "slide" is row 0, so treating index 0 as the
        // default would give the wrong answer for both.
        QCOMPARE(wrapper.comboBox()->currentIndex(), 1);
        QVERIFY(!wrapper.isChanged());
        QVERIFY(!wrapper.resetButton()->isResetNeeded());
        wrapper.setValue(QStringLiteral("slide"), false);
        QCOMPARE(wrapper.comboBox()->currentIndex(), 0);
        QVERIFY(wrapper.isChanged());

        wrapper.rememberValue();
        QVERIFY(!wrapper.isChangedSinceRemembered());
        wrapper.setValue(QStringLiteral("burnt"), false);
        QVERIFY(wrapper.isChangedSinceRemembered());
        wrapper.setValue(QStringLiteral("negative"), false);
        // Back at the default the answer is false, even though "slide" was the remembered value.
        QVERIFY(!wrapper.isChangedSinceRemembered());
    }

    void resetIsOneNamedUndoStep()
    {
        // A child of the registered panel, which outlives this test; hence the delete by hand
        // further down.
        auto* wrapper = new CTreeComboBoxWrapper(&m_panel);
        wrapper->setObjectName(QStringLiteral("frameName"));
        wrapper->setCEParameter(CCEDualString("FramingName"));
        wrapper->init(QString(), makeFrames(wrapper), QStringLiteral("slide"));
        CUndoController& undo = CUndoController::instance();
        undo.resetUndoStack();
        undo.createUndoCommand(QStringLiteral("Image is opened")); // baseline
        wrapper->setValue(QStringLiteral("deckle"), false);
        undo.createUndoCommand(QStringLiteral("frame chosen"));
        const int before = undo.count();

        QSignalSpy changed(wrapper, &CFriendlyButton::parameterChanged);
        m_engine.state = "after reset"; // the step records a new state
        // Emitting the button's signal stands in for a click. It has to restore the default,
        // announce it once and add one undo step named after the wrapper's object name.
        emit wrapper->resetButton()->activated();
        QCOMPARE(wrapper->getValue(), QStringLiteral("slide"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toString(), QStringLiteral("slide"));
        QCOMPARE(undo.count(), before + 1);
        QCOMPARE(undo.lastActionText(), QStringLiteral("frameName reset"));

        // Already at the default: no value announced, still one step.
        wrapper->reset();
        QCOMPARE(changed.size(), 1);
        delete wrapper;

        // An empty combo box is not reset.
        CTreeComboBoxWrapper empty(&m_panel);
        empty.setObjectName(QStringLiteral("emptyName"));
        const int count = undo.count();
        // init() was not called, so the combo box has no entry to go back to and no undo step may
        // appear.
        empty.reset();
        QCOMPARE(undo.count(), count);
    }

    void wheelIsIgnoredUnlessFocused()
    {
        QScrollArea area;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* wrapper = new CTreeComboBoxWrapper(content);
        wrapper->setObjectName(QStringLiteral("frameName"));
        wrapper->setCEParameter(CCEDualString("FramingName"));
        wrapper->init(QString(), makeFrames(wrapper), QStringLiteral("slide"));
        layout->addWidget(wrapper);
        // The spacing makes the content far taller than the 200-pixel area; otherwise the scroll
        // bar would have no range and could not move.
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 200);
        wrapper->setScrollArea(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // A widget gets keyboard focus in the active window, and activation may arrive late, hence
        // QTRY_VERIFY further down.
        area.activateWindow();
        QSignalSpy changed(wrapper, &CFriendlyButton::parameterChanged);
        wrapper->comboBox()->clearFocus();
        QVERIFY(!wrapper->comboBox()->hasFocus());

        // A delta of -120 is one wheel notch towards the user. Without focus the area scrolls and
        // the value stays; with focus the same notch goes from "slide" to its next sibling
        // "negative" and the area stays put.
        sendWheel(wrapper->comboBox(), -120);
        QCOMPARE(wrapper->getValue(), QStringLiteral("slide"));
        QVERIFY(area.verticalScrollBar()->value() > 0);
        QCOMPARE(changed.size(), 0);

        area.verticalScrollBar()->setValue(0);
        wrapper->comboBox()->setFocus();
        QTRY_VERIFY(wrapper->comboBox()->hasFocus());
        sendWheel(wrapper->comboBox(), -120);
        QCOMPARE(wrapper->getValue(), QStringLiteral("negative"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
    }

    void namingStylingAndHighlight()
    {
        CTreeComboBoxWrapper first;
        CTreeComboBoxWrapper second;
        first.setObjectName(QStringLiteral("frameName"));
        second.setObjectName(QStringLiteral("textureName"));
        // The inner combo box takes the wrapper's name plus "_raw", and the style sheet selects it
        // by that name.
        QCOMPARE(first.comboBox()->objectName(), QStringLiteral("frameName_raw"));
        // Naming styles the list grey at once.
        QCOMPARE(first.comboBox()->styleSheet(), QStringLiteral("QComboBox#frameName_raw {color: #999999;}"));
        first.updateBoxStyle();
        QCOMPARE(first.comboBox()->styleSheet(), QStringLiteral("QComboBox#frameName_raw {color: #999999;}"));

        emit first.valueChangedManually(CCEDualString());
        QCOMPARE(first.comboBox()->styleSheet(), QStringLiteral("QComboBox#frameName_raw {color: #ffffff;}"));
        emit second.valueChangedManually(CCEDualString());
        QCOMPARE(first.comboBox()->styleSheet(), QStringLiteral("QComboBox#frameName_raw {color: #999999;}"));
        QCOMPARE(second.comboBox()->styleSheet(), QStringLiteral("QComboBox#textureName_raw {color: #ffffff;}"));

        CTreeComboBoxWrapper unnamed;
        m_log.newLines();
        // Without an object name there is no selector to write, so the call logs a line and leaves
        // the style sheet empty.
        unnamed.updateBoxStyle();
        QCOMPARE(m_log.newLines().filter("can't set style that way").size(), 1);
        QVERIFY(unnamed.comboBox()->styleSheet().isEmpty());
    }

    void focusOrderIsCopied_data()
    {
        QTest::addColumn<QVariant>("order");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number") << QVariant("7") << QVariant(7);
        QTest::newRow("not a number") << QVariant("seven") << QVariant(0);
        QTest::newRow("empty") << QVariant("") << QVariant();
        QTest::newRow("missing") << QVariant() << QVariant();
    }
    void focusOrderIsCopied()
    {
        QFETCH(QVariant, order);
        QFETCH(QVariant, expected);
        CTreeComboBoxWrapper wrapper;
        // The order is copied during init(), so the property has to be set before that call.
        if (order.isValid())
            wrapper.setProperty("FocusOrder", order);
        wrapper.init(QString(), makeFrames(&wrapper), QStringLiteral("none"));
        QCOMPARE(wrapper.comboBox()->property("settingsFocusNumber"), expected);
    }

    // A pick in the popup: parameterChanged, then valueChangedManually; the
    // popup opening announces nothing.
    void pickingInThePopup()
    {
        CTreeComboBoxWrapper wrapper;
        wrapper.setCEParameter(CCEDualString("FramingName"));
        wrapper.init(QString(), makeFrames(&wrapper), QStringLiteral("slide"));
        wrapper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wrapper));
        // One list records both signals, since two separate spies could not show which came first.
        QStringList order;
        connect(&wrapper, &CFriendlyButton::parameterChanged, this,
                [&](CCEDualString, QString value) { order << "changed " + value; });
        connect(&wrapper, &CFriendlyButton::valueChangedManually, this, [&] { order << "manual"; });
        QSignalSpy indexChanged(wrapper.comboBox(), &QComboBox::currentIndexChanged);

        CTreeComboBox* combo = wrapper.treeComboBox();
        combo->showPopup();
        QCOMPARE(indexChanged.size(), 0);
        QVERIFY(order.isEmpty());
        CTreeView* tree = combo->treeView();
        const QModelIndex deckle = CTreeComboBoxWrapper::findValue(combo->model(), "deckle", 0);
        // Deckle has no visible rectangle while Paper is collapsed, and the view may lay out its
        // rows later, so the test waits for the click position.
        tree->expand(deckle.parent());
        QTRY_VERIFY(tree->visualRect(deckle).isValid());
        // The container ignores a release this soon after opening.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(deckle).center());
        QTRY_VERIFY(!combo->popupContainer()->isVisible());
        QCOMPARE(wrapper.getValue(), QStringLiteral("deckle"));
        QCOMPARE(order, QStringList({"changed deckle", "manual"}));
        QVERIFY(!combo->signalsBlocked());
        QVERIFY(isExclusivelyHighlighted(&wrapper));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_comboWrappers")};
    CFakeEngine m_engine;
    CFakePanel m_panel;
};

// A Q_OBJECT class defined in a .cpp file needs the matching .moc include after the class; without
// it the meta-object code is missing and linking fails.
QOV_TEST_MAIN(CComboWrappersTest)
#include "tst_comboWrappers.moc"
