#pragma once

// The crash-report window: what the user may add to the report (an e-mail
// address to be answered at and a comment), and whether to send it.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

class CFaultRelayDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit CFaultRelayDialog(QWidget* parent = nullptr);

    QString email() const;
    QString comment() const;

    QLineEdit* emailEdit() const { return m_email; }
    QTextEdit* commentEdit() const { return m_comment; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* dontSendButton() const { return m_dontSend; }

private:
    QLineEdit* m_email;
    QTextEdit* m_comment;
    QPushButton* m_send;
    QPushButton* m_dontSend;
};
