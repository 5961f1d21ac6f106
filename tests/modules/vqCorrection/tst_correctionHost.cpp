// The correction host: which tool is current, what the undo history and the
// tool bar see of a switch, preset parameters, undo states and Enter.

#include "fakeCorrection.h"

#include <logCapture.h>
#include <qovTestSupport.h>
#include <undoTestFakes.h>

#include <vqCorrection/CorrectionHost.h>
#include <vqCorrection/CorrectionState.h>

#include <undo/UndoController.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using CorrectionTest::CFakeCorrection;

namespace {

// Ascending uuid order: first before second.
const QUuid kFirst = QUuid::fromString(QStringLiteral("{46B4E854-E0A9-4846-BB63-68F0F08231D7}"));
const QUuid kSecond = QUuid::fromString(QStringLiteral("{607629DB-DDC0-472D-B017-998617845A5B}"));

// A window with a tool bar (holding the pane container) above a picture
// area, and a host with two tools.
struct HostFixture
{
    // Builds the widgets first, then tells the host about them, then adds the tools. The
    // parameters given here are what each tool later returns from getParams.
    HostFixture(QVariantHash firstParams = {}, QVariantHash secondParams = {})
    {
        auto* layout = new QVBoxLayout(&window);
        toolBar = new QWidget(&window);
        paneContainer = new QWidget(toolBar);
        new QVBoxLayout(paneContainer);
        (new QVBoxLayout(toolBar))->addWidget(paneContainer);
        picture = new QWidget(&window);
        // A plain widget takes no keyboard focus by default, and the Enter tests need the picture
        // to have it.
        picture->setFocusPolicy(Qt::StrongFocus);
        // A child of the picture, so it lies inside the editing area and still has its own use for
        // Enter.
        field = new QLineEdit(picture);
        layout->addWidget(toolBar);
        layout->addWidget(picture);
        window.resize(400, 300);
        host.setToolBarContainer(toolBar, paneContainer);
        host.setEditingArea(&window);
        first = new CFakeCorrection(kFirst, std::move(firstParams));
        second = new CFakeCorrection(kSecond, std::move(secondParams));
        // The second tool is added first, so a test that depends on tool order tells uuid order
        // from the order of adding.
        host.addCorrection(second, HasApply | HasReset | HasPreview);
        host.addCorrection(first, HasApply | HasReset);
    }

    // Members are destroyed in reverse order, so the host goes before the window whose widgets it
    // was given.
    QWidget window;
    QWidget* toolBar = nullptr;
    QWidget* paneContainer = nullptr;
    QWidget* picture = nullptr;
    QLineEdit* field = nullptr;
    CorrectionHost host;
    CFakeCorrection* first = nullptr;
    CFakeCorrection* second = nullptr;
};

} // namespace

// The log capture is shared by all tests of the class, so tests that count messages first call
// newLines() to drop what came before. The count functions consume lines too, which lets a second
// count start from zero.
class tst_correctionHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void switchingToolsIsOneUndoStepAndKeepsTheToolBarOpen();
    void nullUuidChangesNothing();
    void applyAndCancelCloseTheToolBar();
    void duplicatePresetKeyKeepsTheFirstTool();
    void presetParamsReachEveryTool();
    void stateRoundTrip_data();
    void stateRoundTrip();
    void toolStateWithoutBaseIsLoggedAndRead();
    void enterAppliesOnlyInTheEditingArea_data();
    void enterAppliesOnlyInTheEditingArea();
    void enterInADialogPressesItsDefaultButton_data();
    void enterInADialogPressesItsDefaultButton();
    void requestToResetFollowsTheConnection();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_correctionHost")};
};

void tst_correctionHost::switchingToolsIsOneUndoStepAndKeepsTheToolBarOpen()
{
    HostFixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    // Showing a window also shows its children unless they were hidden on purpose, so the host has
    // hidden the bar during set-up.
    QVERIFY(!fixture.toolBar->isVisible());
    UndoTest::CFakeEngine engine;
    CUndoController& undo = CUndoController::instance();
    undo.setProcessEngine(&engine);
    undo.addSerializableInterface(&fixture.host);
    // Gives the undo history a starting state. It is no step itself, since the count is still 0
    // further down.
    undo.createUndoCommand(QStringLiteral("baseline"));

    QSignalSpy activated(&fixture.host, &CorrectionHost::currentCorrectionActivated);
    fixture.host.setCurrentCorrection(kFirst);
    QCOMPARE(undo.count(), 0); // from no tool: nothing recorded
    // Puts an ordinary edit on the stack, so the switch between tools has to raise the count from
    // 1 to exactly 2.
    fixture.first->value = 3;
    undo.createUndoCommand(QStringLiteral("edit"));
    QCOMPARE(undo.count(), 1);
    // The signal arrives through the event loop, not from within setCurrentCorrection. Its
    // argument is true once the bar has opened and false once it has closed.
    QVERIFY(activated.wait());
    QCOMPARE(activated.takeFirst().at(0).toBool(), true);
    QVERIFY(fixture.toolBar->isVisible());
    QCOMPARE(fixture.first->pane.parentWidget(), fixture.paneContainer);
    QVERIFY(fixture.first->items.isVisible());

    QSignalSpy changed(&fixture.host, &CorrectionHost::currentCorrectionChanged);
    fixture.host.setCurrentCorrection(kSecond);
    // A switch reports two changes: first no tool with no flags, then the new tool with the flags
    // it was added with.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toUuid(), QUuid());
    QCOMPARE(changed.at(0).at(1).value<CorrectionFlags>(), CorrectionFlags());
    QCOMPARE(changed.at(1).at(0).toUuid(), kSecond);
    QCOMPARE(changed.at(1).at(1).value<CorrectionFlags>(), HasApply | HasReset | HasPreview);
    // Leaving a tool for another applies it and doesn't cancel it.
    QCOMPARE(fixture.first->calls, QStringList({QStringLiteral("activate"), QStringLiteral("apply 0")}));
    QCOMPARE(fixture.second->calls, QStringList({QStringLiteral("activate")}));
    QVERIFY(!fixture.first->items.isVisible());
    QVERIFY(fixture.second->items.isVisible());
    QCOMPARE(fixture.second->pane.parentWidget(), fixture.paneContainer);
    // The old pane is taken out of the container and left without a parent, so it no longer
    // depends on the container's lifetime.
    QCOMPARE(fixture.first->pane.parentWidget(), nullptr);
    QCOMPARE(undo.count(), 2);
    QCOMPARE(undo.lastActionText(), QStringLiteral("New tool activated"));
    // The tool bar never starts closing.
    QVERIFY(!activated.wait(400));
    QVERIFY(fixture.toolBar->isVisible());

    // Undo brings the first tool back as current, without apply or activate.
    undo.undo();
    // The state before the switch had the first tool as current, and undo restores it through
    // deserialize. The single activate is still the one from the start of the test.
    QCOMPARE(fixture.host.currentCorrectionUuid(), kFirst);
    QCOMPARE(fixture.first->calls.last(), QStringLiteral("deserialize"));
    QCOMPARE(fixture.first->calls.count(QStringLiteral("activate")), 1);
    // The undo controller is a single shared instance that outlives this test, so it has to let go
    // of the host and the engine while both still exist.
    undo.removeSerializableInterface(&fixture.host);
    undo.setProcessEngine(nullptr);
}

void tst_correctionHost::nullUuidChangesNothing()
{
    HostFixture fixture;
    fixture.host.setCurrentCorrection(kFirst);
    QSignalSpy changed(&fixture.host, &CorrectionHost::currentCorrectionChanged);
    // Drops lines logged during set-up, so the count below covers only the call with the null
    // uuid.
    m_log.newLines();
    fixture.host.setCurrentCorrection(QUuid());
    QCOMPARE(m_log.countNew(QStringLiteral("Correction uuid is null!!!")), 1);
    QCOMPARE(fixture.host.currentCorrectionUuid(), kFirst);
    QCOMPARE(changed.count(), 0);
    // The tool got no apply or cancel, so a null uuid is not a way to close the current tool.
    QCOMPARE(fixture.first->calls, QStringList({QStringLiteral("activate")}));
    QCOMPARE(fixture.host.getCorrection(QUuid()), nullptr);
    // An unknown uuid neither becomes current nor gets registered by the lookup.
    const QUuid unknown = QUuid::createUuid();
    fixture.host.setCurrentCorrection(unknown);
    QCOMPARE(fixture.host.getCorrection(unknown), nullptr);
    // Two calls in a row give the same bytes, so serializing doesn't change the state it writes.
    QCOMPARE(fixture.host.serialize(), fixture.host.serialize());
    QVERIFY(!CorrectionState::read(fixture.host.serialize()).contains(unknown.toString()));
}

void tst_correctionHost::applyAndCancelCloseTheToolBar()
{
    HostFixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QSignalSpy activated(&fixture.host, &CorrectionHost::currentCorrectionActivated);
    m_log.newLines();
    fixture.host.onApplyed(); // nothing current: nothing happens, nothing logged
    QCOMPARE(m_log.newLines(), QStringList());
    // Unlike apply, cancel without a current tool logs a message.
    fixture.host.onCanceled();
    QCOMPARE(m_log.countNew(QStringLiteral("Corection shouldn't be null!!!")), 1);

    fixture.host.setCurrentCorrection(kSecond);
    // Waits for the opening to finish, so the next signal can only be the closing one.
    QVERIFY(activated.wait());
    fixture.host.onApplyed();
    QCOMPARE(fixture.second->calls, QStringList({QStringLiteral("activate"), QStringLiteral("apply 0")}));
    // The current tool is cleared at once, while the bar closes later and reports it with its own
    // signal.
    QCOMPARE(fixture.host.currentCorrectionUuid(), QUuid());
    QVERIFY(activated.wait());
    // The spy still holds the opening signal, so the closing one is read from the end.
    QCOMPARE(activated.last().at(0).toBool(), false);
    QVERIFY(!fixture.toolBar->isVisible());

    fixture.host.setCurrentCorrection(kSecond);
    // Follows without waiting for the bar to open: cancel has to clear the current tool at any
    // stage of the opening.
    fixture.host.onCanceled();
    QCOMPARE(fixture.second->calls.last(), QStringLiteral("cancel"));
    QCOMPARE(fixture.host.currentCorrectionUuid(), QUuid());

    // Reset of all tools keeps none current and resets and applies each.
    fixture.host.onResetAll();
    // Only the last two entries count, as earlier steps left their own. The first tool was never
    // current in this test and is reset all the same.
    QCOMPARE(fixture.first->calls.mid(fixture.first->calls.size() - 2),
             QStringList({QStringLiteral("reset"), QStringLiteral("apply 1")}));
    QCOMPARE(fixture.second->calls.mid(fixture.second->calls.size() - 2),
             QStringList({QStringLiteral("reset"), QStringLiteral("apply 1")}));

    // A new image: every tool rebuilds and none stays current.
    fixture.host.setCurrentCorrection(kFirst);
    fixture.host.resetAllBeforeOpen();
    QCOMPARE(fixture.host.currentCorrectionUuid(), QUuid());
    QCOMPARE(fixture.first->calls.last(), QStringLiteral("resetBeforeOpen"));
    QCOMPARE(fixture.second->calls.last(), QStringLiteral("resetBeforeOpen"));
    // No tool is current at this point, and the rotation still reaches both.
    fixture.host.setRotation(6);
    QCOMPARE(fixture.first->calls.last(), QStringLiteral("rotation 6"));
    QCOMPARE(fixture.second->calls.last(), QStringLiteral("rotation 6"));
}

void tst_correctionHost::duplicatePresetKeyKeepsTheFirstTool()
{
    HostFixture fixture({{QStringLiteral("Shared"), QStringLiteral("first")}},
                        {{QStringLiteral("Shared"), QStringLiteral("second")},
                         {QStringLiteral("Own"), QStringLiteral("second's own")}});
    // The hash already has an entry, so the test also shows that the host adds to it and doesn't
    // replace it.
    QHash<QString, QVariant> params{{QStringLiteral("Panel"), QStringLiteral("panel")}};
    m_log.newLines();
    fixture.host.appendCorrectionParams(params);
    QCOMPARE(m_log.countNew(QStringLiteral("Key should be unique!!!")), 1);
    // Both tools offer this key. The first in uuid order wins although it was added last, and the
    // other value is dropped with one log line.
    QCOMPARE(params.value(QStringLiteral("Shared")).toString(), QStringLiteral("first"));
    QCOMPARE(params.value(QStringLiteral("Own")).toString(), QStringLiteral("second's own"));
    QCOMPARE(params.value(QStringLiteral("Panel")).toString(), QStringLiteral("panel"));
    // Shared, Own and Panel: the duplicate adds no fourth entry.
    QCOMPARE(params.size(), 3);
}

void tst_correctionHost::presetParamsReachEveryTool()
{
    HostFixture fixture;
    const QVariantHash params{{QStringLiteral("A"), QStringLiteral("a = 1\n")}};
    fixture.host.setCorrectionParams(params);
    // Each tool gets the whole hash, unfiltered, and has to pick out its own keys.
    QCOMPARE(fixture.first->received, params);
    QCOMPARE(fixture.second->received, params);
    fixture.host.sendParamsToProcessEngine();
    QCOMPARE(fixture.first->calls.last(), QStringLiteral("send"));
    // The Lua text of a value reads back to the same value.
    const Qov::ValueArray centre{Qov::Value(0.25), Qov::Value(0.75)};
    const std::optional<Qov::Value> read = CorrectionState::fromLuaText(CorrectionState::toLuaText(Qov::Value(centre)));
    QVERIFY(read);
    QVERIFY(read->AsValueArray() == centre);
    // Text with a function call is no value, so the result has to be empty.
    QVERIFY(!CorrectionState::fromLuaText(QStringLiteral("value = os.exit()")));
}

void tst_correctionHost::stateRoundTrip_data()
{
    QTest::addColumn<QString>("restoredCurrent");
    QTest::addColumn<QUuid>("expectedCurrent");
    QTest::newRow("same tool") << kFirst.toString() << kFirst;
    QTest::newRow("other tool") << kSecond.toString() << kSecond;
    QTest::newRow("none") << QUuid().toString() << QUuid();
    // A string that isn't a uuid parses to the null uuid, so it takes the same path as the row
    // above.
    QTest::newRow("unreadable text counts as none") << QStringLiteral("not a uuid") << QUuid();
}

void tst_correctionHost::stateRoundTrip()
{
    QFETCH(QString, restoredCurrent);
    QFETCH(QUuid, expectedCurrent);
    HostFixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.first->value = 11;
    fixture.second->value = 22;
    fixture.host.setCurrentCorrection(kFirst);
    // Taken while the first tool is current and the values are 11 and 22. The map holds the
    // current tool's uuid under its own key and each tool's state under the tool's uuid as text.
    const QByteArray saved = fixture.host.serialize();
    const QVariantMap map = CorrectionState::read(saved);
    QCOMPARE(map.value(QStringLiteral("currentCorrection")).toString(), kFirst.toString());
    // A tool's state keeps the base's empty map: four zero bytes.
    const QVariantMap firstState = CorrectionState::read(map.value(kFirst.toString()).toByteArray());
    QCOMPARE(firstState.value(CorrectionState::kBaseKey).toByteArray(), QByteArray(4, '\0'));
    QCOMPARE(firstState.value(QStringLiteral("value")).toInt(), 11);

    // Cleared so that 11 and 22 can only come back from the saved bytes.
    fixture.first->value = 0;
    fixture.second->value = 0;
    QVariantMap edited = map;
    // Only the current tool is replaced, so each row restores the same tool states with a
    // different choice of tool.
    edited.insert(QStringLiteral("currentCorrection"), restoredCurrent);
    QSignalSpy changed(&fixture.host, &CorrectionHost::currentCorrectionChanged);
    fixture.host.deserialize(CorrectionState::write(edited), true, QStringLiteral("text"));
    QCOMPARE(fixture.first->value, 11);
    QCOMPARE(fixture.second->value, 22);
    QCOMPARE(fixture.host.currentCorrectionUuid(), expectedCurrent);
    // When the same tool is restored, the test makes no demand on the signal.
    if (expectedCurrent != kFirst) {
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).toUuid(), expectedCurrent);
        QCOMPARE(fixture.first->items.isVisible(), false);
    }
    // Restoring never applies nor activates.
    QCOMPARE(fixture.first->calls.count(QStringLiteral("activate")), 1);
    // Here a restore differs from setCurrentCorrection, which applies the tool it leaves: the
    // saved states already hold the result.
    QVERIFY(!fixture.first->calls.contains(QStringLiteral("apply 0")));
    // With no tool left, the bar has to close, and it does so later through the event loop.
    if (expectedCurrent.isNull()) {
        QSignalSpy activated(&fixture.host, &CorrectionHost::currentCorrectionActivated);
        QVERIFY(activated.wait());
        QVERIFY(!fixture.toolBar->isVisible());
    }
}

void tst_correctionHost::toolStateWithoutBaseIsLoggedAndRead()
{
    CFakeCorrection tool(kFirst);
    m_log.newLines();
    // This state has the tool's value but no entry under the base key. That logs one message, and
    // the value is read all the same.
    tool.deserialize(CorrectionState::write({{QStringLiteral("value"), 5}}), false, QString());
    QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 1);
    QCOMPARE(tool.value, 5);
    // A key that is absent keeps the current value.
    tool.deserialize(CorrectionState::write({{CorrectionState::kBaseKey, CorrectionState::write({})}}), false,
                     QString());
    QCOMPARE(tool.value, 5);
    QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    // QUuid writes its text in lower case, so the id differs in case from the text kFirst was made
    // from.
    QCOMPARE(tool.id(), QStringLiteral("{46b4e854-e0a9-4846-bb63-68f0f08231d7}"));
}

void tst_correctionHost::enterAppliesOnlyInTheEditingArea_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("toolCurrent");
    QTest::addColumn<bool>("applied");
    // Enter applies only when three things hold: the focus is inside the editing area, a tool is
    // current, and the focused widget isn't a text field. Each other row breaks one of them.
    QTest::newRow("picture") << "picture" << true << true;
    QTest::newRow("picture, no tool") << "picture" << false << false;
    QTest::newRow("text field in the picture") << "field" << true << false;
    QTest::newRow("another window") << "other" << true << false;
}

void tst_correctionHost::enterAppliesOnlyInTheEditingArea()
{
    QFETCH(QString, target);
    QFETCH(bool, toolCurrent);
    QFETCH(bool, applied);
    HostFixture fixture;
    fixture.window.show();
    // A window of its own outside the editing area, so Enter there must not reach the tool.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    if (toolCurrent)
        fixture.host.setCurrentCorrection(kFirst);
    // The cast gives the branches of the conditional a common type, since it can't combine
    // different widget classes by itself.
    QWidget* widget = target == QLatin1String("picture") ? fixture.picture
                      : target == QLatin1String("field") ? static_cast<QWidget*>(fixture.field)
                                                         : &other;
    widget->activateWindow();
    // Focus only takes effect in the active window, and activation comes through the event loop,
    // so the test waits before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    QSignalSpy returnPressed(fixture.field, &QLineEdit::returnPressed);
    QTest::keyClick(widget, Qt::Key_Return);
    QCOMPARE(fixture.first->calls.contains(QStringLiteral("apply 0")), applied);
    // Applying also closes the tool, so a tool stays current only if one was set and Enter didn't
    // apply it.
    QCOMPARE(fixture.host.currentCorrectionUuid(), toolCurrent && !applied ? kFirst : QUuid());
    // The field has to get its own Enter exactly once, so the host may neither act on the key nor
    // swallow it.
    QCOMPARE(returnPressed.count(), target == QLatin1String("field") ? 1 : 0);
}

void tst_correctionHost::enterInADialogPressesItsDefaultButton_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("dialog") << false;
    QTest::newRow("message box") << true;
}

void tst_correctionHost::enterInADialogPressesItsDefaultButton()
{
    QFETCH(bool, messageBox);
    HostFixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.host.setCurrentCorrection(kFirst);

    // Both dialogs are children of the editing window and still windows of their own, which is the
    // case where Enter could be mistaken for one meant for the tool.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No, &fixture.window);
    box.setDefaultButton(QMessageBox::Yes);
    QDialog dialog(&fixture.window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    // Accepting hides the dialog, so one visibility check below works for both kinds.
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Both branches name an existing QDialog, so shown refers to the dialog itself and no copy is
    // made.
    QDialog& shown = messageBox ? static_cast<QDialog&>(box) : dialog;
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    shown.activateWindow();
    // The key goes to the dialog and not to the button, so it is the default button mechanism that
    // has to press it.
    QTest::keyClick(messageBox ? static_cast<QWidget*>(&box) : &dialog, Qt::Key_Return);
    QVERIFY(!shown.isVisible());
    if (messageBox)
        QCOMPARE(box.clickedButton(), box.button(QMessageBox::Yes));
    else
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The tool opened before the dialog is still current and hasn't been applied.
    QCOMPARE(fixture.host.currentCorrectionUuid(), kFirst);
    QVERIFY(!fixture.first->calls.contains(QStringLiteral("apply 0")));
}

void tst_correctionHost::requestToResetFollowsTheConnection()
{
    HostFixture fixture;
    fixture.host.setCurrentCorrection(kFirst);
    fixture.first->askReset();
    // Adding the tool to the host was enough to connect it: its request comes back as a reset.
    QCOMPARE(fixture.first->calls.last(), QStringLiteral("reset"));
    fixture.first->connectToHost(&fixture.host, false);
    fixture.first->askReset();
    // Still the one reset from before the disconnection, so the second request reached nobody.
    QCOMPARE(fixture.first->calls.count(QStringLiteral("reset")), 1);
}

QOV_TEST_MAIN(tst_correctionHost)
#include "tst_correctionHost.moc"
