/*
 * Runs the static questions of CMessageBox and compares their answers, button names, looks and
 * effect on the action manager. These calls block until the box is closed, so a test first queues
 * a handler on a CModalAnswerer; the handler runs while the box is open, copies what it needs into
 * local variables and closes the box, and the checks follow once the call has returned. The
 * scripting test goes another way and queues answers that replace the box. The action manager and
 * the log capture are shared by the tests, so the manager is cleared before each of them and log
 * checks start from a mark.
 */
#include <logCapture.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <loggerSupport/loggerInterface.h>
#include <utilsWidgets/widgets/actionManager.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using namespace QOV_ztnv7;
using namespace std::chrono_literals;

namespace {

// The action manager's replay delay the tests set: short, so that they run quickly.
constexpr std::chrono::milliseconds kReplayDelay = 20ms;

// Compares the whole text exactly and returns the first match, or null when no button has it. A
// changed caption therefore shows up here as a missing button.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    const QList<QAbstractButton*> all = box->buttons();
    for (QAbstractButton* button : all)
        if (button->text() == text)
            return button;
    return nullptr;
}

// How a test closes the box.
enum class EClose
{
    // Only this way uses the text handed to closeBox(); the rows for the other two pass an empty
    // string.
    Click,
    Escape,
    CloseWindow,
};

// Clicking a text that no button has does nothing and leaves the box open, so the texts in the
// data tables must match the captions exactly.
void closeBox(QMessageBox* box, EClose how, const QString& text)
{
    switch (how) {
    case EClose::Click:
        if (QAbstractButton* button = buttonWithText(box, text))
            button->click();
        break;
    case EClose::Escape:
        // QMessageBox turns Escape into its escape button, and closing the window does the same.
        // The two rows thus check which button the box treats as its way out.
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case EClose::CloseWindow:
        box->close();
        break;
    }
}

// Counts the commands that reach it. Tests hand the slot to the action manager as the string
// "onCommand", so the slot's name and that string have to change together.
class CReceiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void onCommand() { ++calls; }
};

// The box's name and the texts of its two answers, space-separated.
QString nameAndAnswers(QMessageBox* box, const char* first, const char* second)
{
    // Both arguments are object names that must exist in the box, as the found buttons are used
    // directly. A result reads "saveDiscardCancelMessage Quit without saving Don't quit", so one
    // comparison covers the name and both captions.
    return box->objectName() + QLatin1Char(' ') + box->findChild<QPushButton*>(QLatin1String(first))->text()
           + QLatin1Char(' ') + box->findChild<QPushButton*>(QLatin1String(second))->text();
}

} // namespace

// Lets a data column hold an EClose and QFETCH read it back. The macro specialises a Qt template
// and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(EClose)

class CMessageBoxTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test. The replay delay is set on the shared action
    // manager, and the waits in the tests use the same constant, so the two must stay equal.
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
        CActionManager::instance().setReplayDelay(kReplayDelay);
    }

    // Runs before every test function and every data row, so locks or actions left by one do not
    // reach the next. The tests that compare lockCount() rely on it.
    void init() { CActionManager::instance().clear(); }

    // Save/discard/cancel: result by button, Escape and the window's close.
    void saveDiscardCancelResults_data()
    {
        QTest::addColumn<EClose>("how");
        QTest::addColumn<QString>("button");
        // The expected answer is kept as an int, and the test casts the returned button to int to
        // match.
        QTest::addColumn<int>("expected");
        QTest::newRow("save") << EClose::Click << QStringLiteral("Save") << int(QMessageBox::Save);
        QTest::newRow("don't save") << EClose::Click << QStringLiteral("Don't save") << int(QMessageBox::Discard);
        QTest::newRow("cancel") << EClose::Click << QStringLiteral("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("escape") << EClose::Escape << QString() << int(QMessageBox::Cancel);
        QTest::newRow("close") << EClose::CloseWindow << QString() << int(QMessageBox::Cancel);
    }
    void saveDiscardCancelResults()
    {
        QFETCH(EClose, how);
        QFETCH(QString, button);
        QFETCH(int, expected);
        QString names;
        bool saveHighlighted = false;
        QovTest::CModalAnswerer answerer;
        // Queued before the question is asked, because the call below returns only after the box
        // has closed. The references it captures stay valid, as the handler runs inside that call.
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            names = box->objectName();
            // A button that is not found is noted as "-", so a failed comparison shows which of
            // the three is missing.
            for (const char* name : {"saveButton", "discardButton", "cancelButton"})
                names += QLatin1Char(' ')
                         + (box->findChild<QPushButton*>(QLatin1String(name)) ? QLatin1String(name)
                                                                              : QLatin1String("-"));
            saveHighlighted =
                box->findChild<QPushButton*>(QStringLiteral("saveButton"))->property("highlighted").toBool();
            closeBox(box, how, button);
        });
        QCOMPARE(
            int(CMessageBox::saveDiscardCancelMessage(nullptr, QStringLiteral("Save?"), QStringLiteral("Changes"))),
            expected);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(names, QStringLiteral("saveDiscardCancelMessage saveButton discardButton cancelButton"));
        QVERIFY(saveHighlighted);
        // The call must leave no lock behind on the action manager, whichever way the box was
        // closed.
        QCOMPARE(CActionManager::instance().lockCount(), 0);
    }

    // A command given while the box is open is dropped; a processing lock held before stays after.
    void saveDiscardCancelKeepsProcessingLock()
    {
        CReceiver receiver;
        QAction during, after;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&during, &receiver, "onCommand");
        manager.addAction(&after, &receiver, "onCommand");
        // Brings the lock count to 1 before the box opens, which is the state the box has to
        // restore.
        manager.blockActions(); // processing runs
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            // Triggered from inside the handler, so the command arrives while the box is still
            // open.
            during.trigger();
            buttonWithText(box, QStringLiteral("Cancel"))->click();
        });
        CMessageBox::saveDiscardCancelMessage(nullptr, QStringLiteral("Save?"), QStringLiteral("Changes"));
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        // Exactly 1 is expected: 0 would mean the box had lifted the processing lock too, 2 that
        // it had kept a lock of its own.
        QCOMPARE(manager.lockCount(), 1);
        after.trigger();
        // Gives a replay that comes too early the time to show itself; without the wait, zero
        // calls would say nothing.
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls, 0);
        manager.unBlockActions(); // processing ends
        QovTest::waitPastTimersOf(kReplayDelay);
        // Both actions lead to the same receiver, so replaying both would count 2. The one call is
        // the command held back under the processing lock and run after it ended.
        QCOMPARE(receiver.calls, 1);
    }

    // Background processing question: names, and Cancel unless "Quit without saving" was clicked.
    void backgroundProcessingResults_data()
    {
        QTest::addColumn<EClose>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        // Quitting is reported as Discard, the same value as "Don't save" in the save question, so
        // a caller can treat both alike.
        QTest::newRow("quit") << EClose::Click << QStringLiteral("Quit without saving") << int(QMessageBox::Discard);
        QTest::newRow("don't quit") << EClose::Click << QStringLiteral("Don't quit") << int(QMessageBox::Cancel);
        QTest::newRow("escape") << EClose::Escape << QString() << int(QMessageBox::Cancel);
    }
    void backgroundProcessingResults()
    {
        QFETCH(EClose, how);
        QFETCH(QString, button);
        QFETCH(int, expected);
        QString names;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            names = nameAndAnswers(box, "discardButton", "cancelButton");
            closeBox(box, how, button);
        });
        QCOMPARE(int(CMessageBox::backgroundProcessingCancelMessage(nullptr, QStringLiteral("Quit?"), QString())),
                 expected);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        // This question carries the same object name as the save question; the captions are what
        // tell the two apart.
        QCOMPARE(names, QStringLiteral("saveDiscardCancelMessage Quit without saving Don't quit"));
    }

    // The question of a save that cannot go where it was meant to: "Save As..." (the default, also
    // for Enter) answers Save; "Cancel", Escape and closing answer Cancel.
    void saveAsCancelResults_data()
    {
        QTest::addColumn<EClose>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("save as") << EClose::Click << QStringLiteral("Save As...") << int(QMessageBox::Save);
        QTest::newRow("cancel") << EClose::Click << QStringLiteral("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("escape") << EClose::Escape << QString() << int(QMessageBox::Cancel);
        QTest::newRow("closed") << EClose::CloseWindow << QString() << int(QMessageBox::Cancel);
    }
    void saveAsCancelResults()
    {
        QFETCH(EClose, how);
        QFETCH(QString, button);
        QFETCH(int, expected);
        QString names;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            // The default button's object name is appended, so the comparison below also fixes
            // which button Enter presses.
            names = nameAndAnswers(box, "saveAsButton", "cancelButton") + QLatin1Char(' ')
                    + box->defaultButton()->objectName();
            closeBox(box, how, button);
        });
        QCOMPARE(int(CMessageBox::saveAsCancelMessage(nullptr, QStringLiteral("Saving"), QStringLiteral("Changed"))),
                 expected);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(names, QStringLiteral("saveAsCancelMessage Save As... Cancel saveAsButton"));
    }

    // critical with Ok and an icon shows one "Close" that answers NoButton; without the icon, Ok answers Ok.
    void criticalCloseButton()
    {
        QStringList texts;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                texts << button->text();
            // Clicking the first button is enough to close the box; that it is also the only one
            // is checked afterwards through the collected texts.
            box->buttons().first()->click();
        });
        // The two calls differ only in the last argument. With true the answer is NoButton
        // although Ok was asked for, so a caller that compares with Ok gets different results from
        // the two forms.
        QCOMPARE(CMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Broken"), QMessageBox::Ok,
                                       QMessageBox::NoButton, true),
                 QMessageBox::NoButton);
        QCOMPARE(texts, QStringList{QStringLiteral("Close")});

        answerer.press(QMessageBox::Ok);
        QCOMPARE(CMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Broken"), QMessageBox::Ok,
                                       QMessageBox::NoButton, false),
                 QMessageBox::Ok);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }

    // yesNoMessage: buttons and default; a wrong default is reported and "No" is the default; Escape answers No.
    void yesNoMessage()
    {
        QString defaultText;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            // A box without a default button gives an empty text, which fails the comparison below
            // instead of dereferencing null.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The mark is taken right before the call, so the count below covers only what this call
        // logged and not earlier tests.
        const qsizetype before = m_log.mark();
        // Cancel is deliberately a default this question does not offer.
        QCOMPARE(CMessageBox::yesNoMessage(nullptr, QStringLiteral("?"), QStringLiteral("Sure?"), QMessageBox::Cancel),
                 QMessageBox::No);
        QCOMPARE(defaultText, QStringLiteral("No"));
        const QString logged = m_log.since(before);
        QCOMPARE(logged.count(QStringLiteral("default button must be Yes or No")), 1);
        // The assertion line names the function once: the macro writes it already.
        const QStringList lines = logged.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each logged line is tested by itself, and the whole log text is printed if one of them
        // fails.
        QVERIFY2(std::none_of(lines.cbegin(), lines.cend(), &QovTest::CLogCapture::namesItsFunctionTwice),
                 qPrintable(logged));

        answerer.press(QStringLiteral("Yes"));
        QCOMPARE(CMessageBox::yesNoMessage(nullptr, QStringLiteral("?"), QStringLiteral("Sure?"), QMessageBox::Yes),
                 QMessageBox::Yes);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }

    // The check box state comes back whatever closed the box.
    void yesNoWithCheckBox_data()
    {
        QTest::addColumn<EClose>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << EClose::Click << QStringLiteral("Yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << EClose::Click << QStringLiteral("No") << int(QMessageBox::No);
        QTest::newRow("escape") << EClose::Escape << QString() << int(QMessageBox::No);
    }
    void yesNoWithCheckBox()
    {
        QFETCH(EClose, how);
        QFETCH(QString, button);
        QFETCH(int, expected);
        QString checkText;
        // Stays -1 when the box has no check box, which the lower bound in the last check catches.
        int checkBottom = -1;
        int bandTop = 0;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            if (QCheckBox* check = box->findChild<QCheckBox*>()) {
                checkText = check->text();
                // The check box's bottom edge is converted to the box's coordinates, as the two
                // can only be compared in the same system.
                checkBottom = check->mapTo(box, QPoint(0, check->height())).y();
                // The band takes the lowest 51 pixels. In a box 200 high it would start at 149, so
                // a check box ending at 149 passes and one ending at 150 fails.
                bandTop = box->height() - 51;
                // Ticked before the box is closed; the question was asked with false, so a true in
                // the answer can only come from the box and not from the argument.
                check->setChecked(true);
            }
            closeBox(box, how, button);
        });
        const auto answer = CMessageBox::yesNoMessageWithCheckBox(nullptr, QStringLiteral("?"), QStringLiteral("Sure?"),
                                                                  QStringLiteral("Don't ask again"), false);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(checkText, QStringLiteral("Don't ask again"));
        QCOMPARE(int(answer.first), expected);
        QVERIFY(answer.second);
        // The check box sits above the dark band behind the buttons.
        QVERIFY2(checkBottom >= 0 && checkBottom <= bandTop,
                 qPrintable(QStringLiteral("%1 > %2").arg(checkBottom).arg(bandTop)));
    }

    // rotateQuestion: true only for "Rotate".
    void rotateQuestion()
    {
        QString name;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            name = box->objectName();
            buttonWithText(box, QStringLiteral("Rotate"))->click();
        });
        QVERIFY(CMessageBox::rotateQuestion(nullptr, QStringLiteral("Rotate?"), QString()));
        QCOMPARE(name, QStringLiteral("rotateQuestionMessage"));
        // Queued only after the first question was answered. Escape has to give false, like any
        // answer other than "Rotate".
        answerer.handleAs<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(!CMessageBox::rotateQuestion(nullptr, QStringLiteral("Rotate?"), QString()));
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }

    // A box asked for while another is open opens only after the first closed; both answers stand.
    void secondBoxWaitsForFirst()
    {
        QStringList events;
        QStringList shownWhenClosingFirst;
        QMessageBox::StandardButton secondAnswer = QMessageBox::NoButton;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* first) {
            events << QStringLiteral("first shown");
            // The box is also the context object of the connection, so the connection ends with
            // the box.
            QObject::connect(first, &QDialog::finished, first, [&] { events << QStringLiteral("first closed"); });
            // Has to be queued from within the first handler and before the second box is asked
            // for, because that call blocks as well.
            answerer.handleAs<QMessageBox>([&](QMessageBox* second) {
                events << QStringLiteral("second shown");
                second->button(QMessageBox::Ok)->click();
            });
            // Posted before the second box is asked for, so it runs in the first event loop that
            // turns: a second box shown at once would be noted by then.
            QTimer::singleShot(0, first, [&, first] {
                // Copied before the first box is closed. If the second box had opened next to it,
                // its text would already be in this list.
                shownWhenClosingFirst = answerer.texts();
                events << QStringLiteral("closing first");
                first->button(QMessageBox::No)->click();
            });
            // Blocks inside the first box's handler. Its event loop runs the timer that closes the
            // first box, then the second box opens and is answered, and only then does this call
            // return and let the handler finish.
            secondAnswer = CMessageBox::information(nullptr, QStringLiteral("Second"), QStringLiteral("second"),
                                                    QMessageBox::Ok, QMessageBox::Ok, false);
            events << QStringLiteral("second answered");
        });
        const QMessageBox::StandardButton firstAnswer =
            CMessageBox::question(nullptr, QStringLiteral("First"), QStringLiteral("first"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, false);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(shownWhenClosingFirst, QStringList{QStringLiteral("first")});
        QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(firstAnswer, QMessageBox::No);
        QCOMPARE(secondAnswer, QMessageBox::Ok);
        // The order matters as much as the entries: "first closed" must come before "second
        // shown", and "second answered" comes last because it is noted after the inner call has
        // returned.
        QCOMPARE(events,
                 (QStringList{"first shown", "closing first", "first closed", "second shown", "second answered"}));
    }

    // A box without a parent carries the resource sheets (without the essential one); one with a parent has none.
    void styleSheetOnlyWithoutParent_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<bool>("checkBoxBox");
        QTest::newRow("no parent") << false << false;
        QTest::newRow("parent") << true << false;
        QTest::newRow("no parent, check box") << false << true;
        QTest::newRow("parent, check box") << true << true;
    }
    void styleSheetOnlyWithoutParent()
    {
        QFETCH(bool, withParent);
        QFETCH(bool, checkBoxBox);
        QWidget parent;
        QWidget* boxParent = withParent ? &parent : nullptr;
        // Starts with a text no box has, so the comparison with an empty sheet cannot pass when
        // the handler did not run.
        QString sheet = QStringLiteral("not read");
        QColor highlightedFill;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            sheet = box->styleSheet();
            for (QAbstractButton* button : box->buttons()) {
                if (button->property("highlighted").toBool()) {
                    // Taken while the box is open. If no button is highlighted the colour stays
                    // invalid, and its name, "#000000", fails the last comparison.
                    const QImage image = button->grab().toImage();
                    highlightedFill = image.pixelColor(4, image.height() / 2);
                }
            }
            box->buttons().first()->click();
        });
        // The answers are ignored here, since only the look of the box matters; that is why the
        // handler may click whichever button comes first.
        if (checkBoxBox)
            CMessageBox::yesNoMessageWithCheckBox(boxParent, QStringLiteral("Ask"), QString(), QStringLiteral("Again"),
                                                  false);
        else
            CMessageBox::information(boxParent, QStringLiteral("Note"), QStringLiteral("Done"));
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        // A child widget is styled by its parent's sheet through Qt's cascade, so a box with a
        // parent needs none of its own and the remaining checks do not apply.
        if (withParent) {
            QCOMPARE(sheet, QString());
            return;
        }
        const QString custom = QovTest::readTextFile(QStringLiteral(":/qss/custom.qss"));
        const QString dialogs = QovTest::readTextFile(QStringLiteral(":/qss/dialogs.qss"));
        const QString essential = QovTest::readTextFile(QStringLiteral(":/qss/essintial.qss"));
        // An empty text is contained in every string and starts every string, so a resource that
        // could not be read would make the next two checks pass without testing anything.
        QVERIFY(!custom.isEmpty() && !dialogs.isEmpty() && !essential.isEmpty());
        QVERIFY(sheet.startsWith(custom));
        QVERIFY(sheet.contains(dialogs));
        QVERIFY(!sheet.contains(essential));
        // The sheets draw the highlighted answer in the accent colour.
        QCOMPARE(highlightedFill.name(), QStringLiteral("#a33f12"));
    }

    // Scripted answers are queued by the invokables; a wrong save answer is refused and reported.
    void scriptingQueues()
    {
        CMessageBox::initializeScripting();
        CMessageBox* script = CMessageBox::scriptingInstance();
        QVERIFY(script);
        QCOMPARE(CMessageBox::scriptableObjectName(), QStringLiteral("messageBoxes"));
        // Called by name through the meta-object, which works only while the method is invokable;
        // the other setters are called directly. The value 1 queues Discard, as the check below
        // shows.
        QVERIFY(QMetaObject::invokeMethod(script, "setSaveDiscardCancelMessage", Q_ARG(int, 1)));
        const qsizetype before = m_log.mark();
        // A refused value must leave the queue alone, so the list read below still holds just the
        // Discard from before.
        script->setSaveDiscardCancelMessage(3);
        QVERIFY(m_log.since(before).contains(QStringLiteral("wrong value: 3")));
        QCOMPARE(script->saveDiscardCancelAnswers(), QList<QMessageBox::StandardButton>{QMessageBox::Discard});
        script->setYesNoMessage(false);
        script->setRotateQuestion(true);
        script->setYesNoMessageWithCheckBox(true, true);

        // Queued answers are taken instead of asking, oldest first.
        QCOMPARE(CMessageBox::saveDiscardCancelMessage(nullptr, QString(), QString()), QMessageBox::Discard);
        // No CModalAnswerer is set up in this test. Each question uses up one queued answer; with
        // its queue empty it would have no scripted answer to return.
        QCOMPARE(CMessageBox::yesNoMessage(nullptr, QString(), QString()), QMessageBox::No);
        QVERIFY(CMessageBox::rotateQuestion(nullptr, QString(), QString()));
        const auto checkAnswer = CMessageBox::yesNoMessageWithCheckBox(nullptr, QString(), QString(), QString(), false);
        QCOMPARE(checkAnswer.first, QMessageBox::Yes);
        QVERIFY(checkAnswer.second);
        // Taking an answer removes it from its queue, so it is used once.
        QVERIFY(script->saveDiscardCancelAnswers().isEmpty());
        // The scripted way must leave the lock count at zero just as the shown box does.
        QCOMPARE(CActionManager::instance().lockCount(), 0);

        CMessageBox::initializeScripting();
        // The instance is fetched again instead of going through the earlier pointer, so the check
        // does not depend on both being the same object.
        QVERIFY(CMessageBox::scriptingInstance()->yesNoAnswers().isEmpty());
    }

private:
    // One capture serves the whole run: initTestCase() starts it, and a test reads its own part
    // through mark() and since().
    QovTest::CLogCapture m_log{QStringLiteral("tst_messageBox")};
};

// The moc output below covers both CReceiver and the test class, as both are defined in this
// source file.
QOV_TEST_MAIN(CMessageBoxTest)
#include "tst_messageBox.moc"
