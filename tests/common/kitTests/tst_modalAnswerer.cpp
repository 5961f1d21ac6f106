/*
 * Exercises CModalAnswerer by queuing answers first and then opening dialogs, since a blocking
 * exec() or question() leaves the test no chance to act. Message boxes come from ask(), button-box
 * dialogs from CChoiceDialog, whose buttons end it with different results. Each test function
 * builds its own answerer, so the queue, the recorded texts and the problems start empty. The
 * outcome is read from done(), problems(), pending() and texts() after the dialog has been shown.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A dialog titled `title` with OK, Cancel and an "Apply" button named "applyButton" that ends with 7.
class CChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CChoiceDialog(const QString& title)
    {
        setWindowTitle(title);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // The ampersand marks the keyboard shortcut and is part of text(), so finding this button
        // as "Apply" depends on clickButton() removing it.
        auto* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
        apply->setObjectName(QStringLiteral("applyButton"));
        (new QVBoxLayout(this))->addWidget(buttons);
        // The button box only emits signals; without these connections a click would leave the
        // dialog open.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // A button with ApplyRole triggers neither accepted nor rejected, so it needs its own
        // connection. 7 differs from Rejected (0) and Accepted (1), which lets the result prove
        // that this button was clicked.
        connect(apply, &QAbstractButton::clicked, this, [this] { done(7); });
    }
};

// Blocks in a modal loop until a button is clicked, so an answerer must be alive before the call.
// The answerer matches `text`, not the title "Question".
QMessageBox::StandardButton ask(const QString& text)
{
    return QMessageBox::question(nullptr, QStringLiteral("Question"), text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

} // namespace

class CModalAnswererTest : public QObject
{
    Q_OBJECT
private slots:
    // Answers are used in order, one per dialog, and the texts are kept.
    void answersInOrder()
    {
        QovTest::CModalAnswerer answerer;
        answerer.press(QMessageBox::No);
        // The expected text is a substring: "the second?" contains "second". The answer before it
        // names no text and so fits any dialog.
        answerer.press(QMessageBox::Yes, QStringLiteral("second"));
        QCOMPARE(answerer.pending(), 2);
        QCOMPARE(ask(QStringLiteral("first?")), QMessageBox::No);
        QCOMPARE(ask(QStringLiteral("the second?")), QMessageBox::Yes);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("first?"), QStringLiteral("the second?")}));
    }

    // Any dialog: a standard button of its button box, a button by name or text, accept and reject.
    void dialogAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        // OK reaches accept() through the button box's accepted signal, hence the same result as
        // the "accept" row.
        QTest::newRow("standard button") << 0 << int(QDialog::Accepted);
        QTest::newRow("by object name") << 1 << 7;
        QTest::newRow("by text") << 2 << 7;
        QTest::newRow("accept") << 3 << int(QDialog::Accepted);
        QTest::newRow("reject") << 4 << int(QDialog::Rejected);
    }
    void dialogAnswers()
    {
        QFETCH(int, kind);
        QFETCH(int, result);
        QovTest::CModalAnswerer answerer;
        switch (kind) {
        case 0:
            answerer.press(QMessageBox::Ok);
            break;
        case 1:
            answerer.press(QStringLiteral("applyButton"));
            break;
        case 2:
            // Checks two matches at once: "Choose" against the window title "Choose one", and
            // "Apply" against the button's text.
            answerer.press(QStringLiteral("Apply"), QStringLiteral("Choose"));
            break;
        case 3:
            answerer.accept();
            break;
        default:
            answerer.reject();
            break;
        }
        CChoiceDialog dialog(QStringLiteral("Choose one"));
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }

    // A dialog that goes wrong is closed all the same, so the test never hangs, and is reported.
    void problemsCloseTheDialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("problem");
        // The texts are compared whole with problems(), which joins its entries by newlines, so
        // each row also proves that exactly one problem was reported.
        QTest::newRow("nobody expected it") << 0 << QStringLiteral("nobody expected \"Choose one\"");
        QTest::newRow("other text") << 1 << QStringLiteral("\"Choose one\" opened where \"Delete\" was expected");
        QTest::newRow("no such button") << 2 << QStringLiteral("no button \"Discard\" in \"Choose one\"");
        QTest::newRow("left open") << 3 << QStringLiteral("\"Choose one\" was left open");
        QTest::newRow("other class") << 4 << QStringLiteral("a CChoiceDialog opened, not a QFileDialog");
    }
    void problemsCloseTheDialog()
    {
        QFETCH(int, kind);
        QFETCH(QString, problem);
        QovTest::CModalAnswerer answerer;
        bool stepRan = false;
        switch (kind) {
        case 0:
            break;
        case 1:
            answerer.accept(QStringLiteral("Delete"));
            break;
        case 2:
            answerer.press(QStringLiteral("Discard"));
            break;
        case 3:
            // The step runs but closes nothing, so the answerer has to report the dialog and
            // reject it itself.
            answerer.handle([&stepRan](QDialog*) { stepRan = true; });
            break;
        default:
            // CChoiceDialog is no QFileDialog, so the step must be skipped and stepRan stay false.
            answerer.handleAs<QFileDialog>([&stepRan](QFileDialog*) { stepRan = true; });
            break;
        }
        CChoiceDialog dialog(QStringLiteral("Choose one"));
        // Rejected in all rows, because the answerer closes the dialog with reject() after a
        // problem.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!answerer.done());
        QCOMPARE(answerer.problems(), problem);
        QCOMPARE(stepRan, kind == 3);
    }

    // An answer no dialog used is reported; a dialog shown without a modal loop is left alone.
    void unusedAnswerAndModelessDialog()
    {
        QovTest::CModalAnswerer answerer;
        answerer.accept();
        CChoiceDialog modeless(QStringLiteral("Tools"));
        modeless.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modeless));
        // Answers are posted as queued calls; running the event loop here would deliver one posted
        // for this dialog by mistake, before the checks below.
        QCoreApplication::processEvents();
        QVERIFY(modeless.isVisible());
        QCOMPARE(answerer.pending(), 1);
        QVERIFY(!answerer.done());
        QCOMPARE(answerer.problems(), QStringLiteral("1 answer(s) found no dialog"));
    }

    // The fallback answers what no queued answer covers and may leave a dialog open.
    void fallback()
    {
        QovTest::CModalAnswerer answerer;
        answerer.setFallback([](QDialog* dialog) {
            // Only message boxes are handled; a CChoiceDialog passes through untouched. button()
            // finds Cancel because ask() offers it.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->button(QMessageBox::Cancel)->click();
        });
        answerer.press(QMessageBox::Yes);
        QCOMPARE(ask(QStringLiteral("one")), QMessageBox::Yes);
        QCOMPARE(ask(QStringLiteral("two")), QMessageBox::Cancel);
        CChoiceDialog ownDialog(QStringLiteral("Own"));
        // show() with this modality makes isModal() true without blocking, so the answerer notices
        // the dialog while the test keeps running.
        ownDialog.setWindowModality(Qt::ApplicationModal);
        ownDialog.show();
        // The three texts are "one", "two" and "Own"; they are recorded whether a queued answer or
        // the fallback is used.
        QTRY_COMPARE(answerer.texts().size(), 3);
        QVERIFY(ownDialog.isVisible());
        // A dialog the fallback leaves open is no problem: the "left open" check applies to queued
        // answers only.
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    }
};

QOV_TEST_MAIN(CModalAnswererTest)
#include "tst_modalAnswerer.moc"
