#pragma once

// Answers modal dialogs from inside their own event loop, so that code calling exec() runs on
// in a test without a timer polling for the dialog. Queued answers are used in order, one per
// modal dialog shown; a dialog that finds no answer waiting gets the fallback, or is rejected and
// reported. An answer that names an expected text checks the dialog's text first (a message
// box's text, else the window title) and rejects a dialog that does not contain it. Watches only
// while it lives; GUI thread only.
//
//   QovTest::CModalAnswerer answerer;
//   answerer.press(QMessageBox::Yes, QStringLiteral("Replace"));
//   QVERIFY(dialog.saveAs(path));
//   QVERIFY2(answerer.done(), qPrintable(answerer.problems()));

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>

class QDialog;

namespace QovTest {

class CModalAnswerer final : public QObject
{
public:
    using Step = std::function<void(QDialog*)>;

    explicit CModalAnswerer(QObject* parent = nullptr);
    ~CModalAnswerer() override;

    // The next dialog: click its `button` (of a message box, or the same button of a button box).
    void press(QMessageBox::StandardButton button, const QString& expectedText = QString());
    // The next dialog: click the button whose object name, or text without '&', is `button`.
    void press(const QString& button, const QString& expectedText = QString());
    void accept(const QString& expectedText = QString());
    void reject(const QString& expectedText = QString());
    // The next dialog: run `step`, which should close it (one left open is rejected and reported).
    void handle(Step step);
    // As handle(), for a dialog of class TDialog; another kind is rejected and reported.
    template <typename TDialog>
    void handleAs(std::function<void(TDialog*)> step)
    {
        handle([this, step](QDialog* dialog) {
            if (auto* typed = qobject_cast<TDialog*>(dialog))
                step(typed);
            else
                report(QStringLiteral("a %1 opened, not a %2")
                           .arg(QString::fromLatin1(dialog->metaObject()->className()),
                                QString::fromLatin1(TDialog::staticMetaObject.className())));
        });
    }
    // Answers the dialogs that find no queued answer, instead of rejecting and reporting them;
    // it may leave a dialog open (one the test shows itself, say).
    void setFallback(Step step);

    // The texts of the modal dialogs shown so far, in order, each noted as it is shown.
    QStringList texts() const;
    // Queued answers no dialog has used yet.
    int pending() const;
    // What went wrong, one line each: dialogs nobody expected, texts that did not match,
    // buttons not found, dialogs left open.
    QString problems() const;
    // Every queued answer used and nothing went wrong.
    bool done() const;

    // Clicks the button of `dialog` whose object name, or text without '&', is `button`;
    // false when there is none.
    static bool clickButton(QWidget* dialog, const QString& button);
    // A message box's text, else the window title.
    static QString textOf(const QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CAnswer
    {
        Step step;
        QString expectedText;
    };

    void queue(Step step, const QString& expectedText);
    void answer(QPointer<QDialog> dialog);
    void report(const QString& problem);

    std::deque<CAnswer> m_answers;
    Step m_fallback;
    QStringList m_texts;
    QStringList m_problems;
};

} // namespace QovTest
