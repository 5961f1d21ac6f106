/*
 * Counts finished files and closes itself at the last one, appearing only when the work outlasts a
 * delay. Each way of showing it passes through setVisible, which turns the first request into a
 * timer start and lets later ones through by elapsed time. Closing hides the dialog, which also
 * stops the timer, so short work ends without it being seen.
 */
#include "FileBrowserProgressDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CFileBrowserProgressDialog::CFileBrowserProgressDialog(QWidget* parent, int steps)
    : QDialog(parent)
{
    setObjectName("FileBrowserProgressDialog");
    setFixedSize(475, 172);
    setWindowFlags((windowFlags() | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Deleting files"));

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(27, 27, 27, 50);
    m_label = new QLabel(body);
    m_progressBar = new QProgressBar(body);
    m_progressBar->setRange(0, steps);
    // A new progress bar stands at -1, so without this the first step would only reach 0 and the
    // last would not close the dialog.
    m_progressBar->setValue(0);
    m_progressBar->setFormat(QString());
    bodyLayout->addWidget(m_label);
    bodyLayout->addWidget(m_progressBar);
    outer->addWidget(body);

    auto* buttonFrame = new QWidget(this);
    buttonFrame->setObjectName("frameButtonBox");
    buttonFrame->setFixedHeight(50);
    auto* buttonLayout = new QHBoxLayout(buttonFrame);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 15, 0);
    buttonLayout->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), buttonFrame);
    cancel->setObjectName("pushButtonCancel");
    cancel->setFixedSize(110, 30);
    buttonLayout->addWidget(cancel);
    outer->addWidget(buttonFrame);

    connect(cancel, &QPushButton::clicked, this, [this] {
        // Sent before closing, since reject() also ends a completed run and so cannot tell the two
        // apart.
        emit cancelled();
        reject();
    });
    m_showTimer.setSingleShot(true);
    // show() comes back through setVisible(true), which by then finds the delay passed.
    connect(&m_showTimer, &QTimer::timeout, this, [this] { show(); });
}

void CFileBrowserProgressDialog::setVisible(bool visible)
{
    if (!visible) {
        // Without this a pending timer would bring the dialog up after it was closed.
        m_showTimer.stop();
        QDialog::setVisible(false);
        return;
    }
    // The time of the first request is kept through a hide, so later requests still count from it.
    if (m_firstShowRequest.isNull()) {
        m_firstShowRequest = QDateTime::currentDateTime();
        m_showTimer.start(kShowDelayMs);
        return;
    }
    // Shown only once the delay has (almost) passed, whoever asks.
    if (m_firstShowRequest.msecsTo(QDateTime::currentDateTime()) > kShowDelayMs - 200)
        QDialog::setVisible(true);
}

int CFileBrowserProgressDialog::progress() const
{
    return m_progressBar->value();
}

QString CFileBrowserProgressDialog::currentFileName() const
{
    return m_label->text();
}

void CFileBrowserProgressDialog::stepIt(const QFileInfo& fileInfo)
{
    m_label->setText(fileInfo.fileName());
    stepIt();
}

void CFileBrowserProgressDialog::stepIt()
{
    // With 3 steps the third call brings the value to 3 and closes the dialog.
    m_progressBar->setValue(m_progressBar->value() + 1);
    if (m_progressBar->value() >= m_progressBar->maximum())
        reject();
}
