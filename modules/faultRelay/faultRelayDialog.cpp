/*
 * Builds the crash-report window and hands back what was typed in it. The buttons end in accept()
 * or reject(), which hide the window without deleting it, so email() and comment() can still be
 * read once the accepted signal arrives.
 */
#include "faultRelayDialog.h"

#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

CFaultRelayDialog::CFaultRelayDialog(QWidget* parent)
    : QDialog(parent)
    , m_email(new QLineEdit(this))
    , m_comment(new QTextEdit(this))
{
    setObjectName(QStringLiteral("faultRelayDialog"));
    setWindowTitle(tr("Crash report"));
    auto* intro = new QLabel(tr("The program closed unexpectedly. A report of the crash helps us fix it. "
                                "You may add your e-mail address, if you would like an answer, and what you were "
                                "doing when it happened."),
                             this);
    intro->setWordWrap(true);
    m_email->setPlaceholderText(tr("name@example.com"));
    m_comment->setPlaceholderText(tr("What were you doing when the program closed?"));
    m_comment->setAcceptRichText(false);

    auto* form = new QFormLayout;
    form->addRow(tr("E-mail:"), m_email);
    form->addRow(tr("Comment:"), m_comment);

    auto* buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(tr("Send report"), QDialogButtonBox::AcceptRole);
    m_dontSend = buttons->addButton(tr("Don't send"), QDialogButtonBox::RejectRole);
    // Enter in the e-mail field therefore sends the report; in the comment it starts a new line.
    m_send->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Escape and closing the window also end in reject(), so they count as declining.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(440, 300);
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadFaultRelayStyleSheet);
}

QString CFaultRelayDialog::email() const
{
    // Only outer spaces are removed; the address is not checked, and a blank field gives an empty
    // string.
    return m_email->text().trimmed();
}

QString CFaultRelayDialog::comment() const
{
    return m_comment->toPlainText().trimmed();
}
