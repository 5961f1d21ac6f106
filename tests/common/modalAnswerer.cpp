/*
 * Answers modal dialogs from inside their own event loops, while the code that opened them is
 * blocked. The public calls turn each answer into a step in one queue; an application-wide event
 * filter notices a modal dialog being shown and posts a call to answer(), which runs the front
 * step. Failures are collected as problems and the dialog is rejected, so the blocked caller
 * returns. The application object must exist before an answerer is created and until it is
 * destroyed.
 */
#include "modalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>

namespace QovTest {

CModalAnswerer::CModalAnswerer(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

CModalAnswerer::~CModalAnswerer()
{
    qApp->removeEventFilter(this);
}

void CModalAnswerer::press(QMessageBox::StandardButton button, const QString& expectedText)
{
    // The button is looked up when the step runs, because the dialog need not exist yet when the
    // answer is queued.
    queue(
        [this, button](QDialog* dialog) {
            QAbstractButton* target = nullptr;
            // A message box finds its own buttons. Other dialogs are searched for a button box,
            // whose standard buttons share their numeric values with QMessageBox, so the cast
            // keeps the meaning.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                target = box->button(button);
            else if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                target = buttons->button(QDialogButtonBox::StandardButton(int(button)));
            if (target)
                target->click();
            else
                report(QStringLiteral("no button %1 in \"%2\"").arg(int(button)).arg(textOf(dialog)));
        },
        expectedText);
}

void CModalAnswerer::press(const QString& button, const QString& expectedText)
{
    queue(
        [this, button](QDialog* dialog) {
            if (!clickButton(dialog, button))
                report(QStringLiteral("no button \"%1\" in \"%2\"").arg(button, textOf(dialog)));
        },
        expectedText);
}

void CModalAnswerer::accept(const QString& expectedText)
{
    queue([](QDialog* dialog) { dialog->accept(); }, expectedText);
}

void CModalAnswerer::reject(const QString& expectedText)
{
    queue([](QDialog* dialog) { dialog->reject(); }, expectedText);
}

void CModalAnswerer::handle(Step step)
{
    // The empty expected text is contained in every text, so the step takes whatever dialog comes
    // next.
    queue(std::move(step), QString());
}

void CModalAnswerer::setFallback(Step step)
{
    m_fallback = std::move(step);
}

QStringList CModalAnswerer::texts() const
{
    return m_texts;
}

int CModalAnswerer::pending() const
{
    return int(m_answers.size());
}

QString CModalAnswerer::problems() const
{
    QStringList all = m_problems;
    if (!m_answers.empty())
        all << QStringLiteral("%1 answer(s) found no dialog").arg(m_answers.size());
    return all.join(QLatin1Char('\n'));
}

bool CModalAnswerer::done() const
{
    return m_answers.empty() && m_problems.isEmpty();
}

// The first button whose object name or text without '&' equals `button` wins; the comparison is
// case-sensitive.
bool CModalAnswerer::clickButton(QWidget* dialog, const QString& button)
{
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* candidate : buttons) {
        if (candidate->objectName() == button || QString(candidate->text()).remove(QLatin1Char('&')) == button) {
            candidate->click();
            return true;
        }
    }
    return false;
}

QString CModalAnswerer::textOf(const QWidget* dialog)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(dialog))
        return box->text();
    return dialog->windowTitle();
}

bool CModalAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Answered once its own event loop runs, that is after exec() has started.
        if (dialog && dialog->isWindow() && dialog->isModal()) {
            m_texts << textOf(dialog);
            // The QPointer turns null if the dialog is destroyed before the queued call runs, and
            // `this` as context cancels the call if the answerer goes first.
            QMetaObject::invokeMethod(
                this, [this, target = QPointer<QDialog>(dialog)] { answer(target); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CModalAnswerer::queue(Step step, const QString& expectedText)
{
    m_answers.push_back(CAnswer{std::move(step), expectedText});
}

void CModalAnswerer::answer(QPointer<QDialog> dialog)
{
    // A dialog already closed or gone uses up no answer.
    if (!dialog || !dialog->isVisible())
        return;
    const QString text = textOf(dialog);
    if (m_answers.empty()) {
        if (m_fallback) {
            m_fallback(dialog);
        } else {
            report(QStringLiteral("nobody expected \"%1\"").arg(text));
            dialog->reject();
        }
        return;
    }
    // Copied and removed before it runs: a step that opens another modal dialog runs a nested
    // loop, and that dialog must get the following answer.
    const CAnswer next = m_answers.front();
    m_answers.pop_front();
    // A mismatch still consumes the answer, so the next dialog meets the one after it.
    if (!text.contains(next.expectedText)) {
        report(QStringLiteral("\"%1\" opened where \"%2\" was expected").arg(text, next.expectedText));
        dialog->reject();
        return;
    }
    const qsizetype problemsBefore = m_problems.size();
    next.step(dialog);
    // The pointer is tested again because the step may have destroyed the dialog.
    if (dialog && dialog->isVisible()) {
        // A step that reported why it could not answer has said enough.
        if (m_problems.size() == problemsBefore)
            report(QStringLiteral("\"%1\" was left open").arg(text));
        dialog->reject();
    }
}

void CModalAnswerer::report(const QString& problem)
{
    m_problems << problem;
}

} // namespace QovTest
