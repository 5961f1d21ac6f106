/*
 * Shows the progress of a run that somebody else drives, and turns each attempt to leave the
 * window into a cancel request. begin() sets the bar's range, the start time and a one-second
 * timer; from then on setProgress() moves the bar and the upper text, while the timer's updateUI()
 * refreshes the elapsed time and the title. The owner has to hide the dialog to end the modal loop
 * entered by start(), because the close and key handlers keep it open.
 */
#include "progressDlg.h"

#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/dialogButtonFrame.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kBatchTitle[] = "Tintora Batch Processing";
const QString kHighlight = QStringLiteral("<span style=\"color:#a13f1b;\">%1</span>");

} // namespace

CProgressDlg::CProgressDlg(QWidget* parent)
    : CBaseDialog(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("CProgressDlg"));
    setMinimumSize(605, 180);

    m_topLabel = new QLabel(this);
    m_topLabel->setObjectName(QStringLiteral("topLabel"));
    // progressText() wraps the percentage in a coloured span, so the label has to read its text as
    // rich text.
    m_topLabel->setTextFormat(Qt::RichText);
    m_bottomLabel = new QLabel(this);
    m_bottomLabel->setObjectName(QStringLiteral("bottomLabel"));
    auto* textBand = new QHBoxLayout;
    textBand->setContentsMargins(37, 0, 37, 0);
    textBand->addWidget(m_topLabel, 0, Qt::AlignBottom);
    textBand->addStretch();
    textBand->addWidget(m_bottomLabel, 0, Qt::AlignBottom);
    auto* textWidget = new QWidget(this);
    textWidget->setFixedHeight(65);
    textWidget->setLayout(textBand);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbStandaloneBatchProgress"));
    m_bar->setFixedHeight(7);
    m_bar->setFormat(QString());
    m_bar->setTextVisible(false);
    // Minimum and maximum 0: a busy bar until the total is known.
    m_bar->setRange(0, 0);
    auto* barBand = new QVBoxLayout;
    barBand->setContentsMargins(37, 7, 37, 0);
    barBand->addWidget(m_bar);
    barBand->addStretch();
    auto* barWidget = new QWidget(this);
    barWidget->setFixedHeight(65);
    barWidget->setLayout(barBand);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(textWidget);
    layout->addWidget(barWidget);
    m_cancelButton =
        QOV_ztnv7::addDialogButtonFrame(layout, this, {{QStringLiteral("cancelButton"), tr("Cancel")}}).first();

    connect(m_cancelButton, &QPushButton::clicked, this, &CProgressDlg::on_cancelButton_clicked);
    connect(&m_timer, &QTimer::timeout, this, &CProgressDlg::updateUI);
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadBaseStyleSheets | QOV_ztnv7::SkipEssentialStyleSheet);
    adjustSize();
    setFixedSize(size());
}

CProgressDlg::~CProgressDlg() = default;

QString CProgressDlg::elapsedText(qint64 seconds)
{
    // A clock set back during the run gives a negative span, which is shown as 0. Example: 3665
    // seconds split into 0 days, 1 hour, 1 minute and 5 seconds, and the zero part is left out: "1
    // hours 1 minutes 5 seconds elapsed".
    seconds = std::max<qint64>(seconds, 0);
    const std::pair<qint64, const char*> parts[] = {
        {seconds / 86400, QT_TRANSLATE_NOOP("QObject", "days")},
        {(seconds / 3600) % 24, QT_TRANSLATE_NOOP("QObject", "hours")},
        {(seconds / 60) % 60, QT_TRANSLATE_NOOP("QObject", "minutes")},
        {seconds % 60, QT_TRANSLATE_NOOP("QObject", "seconds")},
    };
    QStringList words;
    for (const auto& [value, unit] : parts)
        if (value != 0)
            words << QString::number(value) << QCoreApplication::translate("QObject", unit);
    if (words.isEmpty())
        words << QStringLiteral("0") << QCoreApplication::translate("QObject", "seconds");
    words << QCoreApplication::translate("QObject", "elapsed");
    return words.join(QLatin1Char(' '));
}

QString CProgressDlg::progressText(int finished, int total)
{
    // Both numbers are forced into range first, since std::clamp needs an upper bound not below 0.
    // With 2 finished out of 8 the text names image 3 and 25%; with 8 out of 8 it names image 8
    // and 100%; a total of 0 gives image 0 out of 0 and 0%.
    total = std::max(total, 0);
    finished = std::clamp(finished, 0, total);
    // The image being worked on; once all are done, the last one.
    const int current = std::min(finished + 1, total);
    // The product is computed in 64 bits, because finished * 100 would overflow an int above about
    // 21 million; the test on total avoids a division by zero.
    const int percent = total > 0 ? int(qint64(finished) * 100 / total) : 0;
    return tr("Processing image %1 out of %2").arg(current).arg(total) + QLatin1Char(' ')
           + kHighlight.arg(QStringLiteral("(%1%)").arg(percent));
}

void CProgressDlg::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QString CProgressDlg::topText() const
{
    return m_topLabel->text();
}

QString CProgressDlg::bottomText() const
{
    return m_bottomLabel->text();
}

void CProgressDlg::begin(int total)
{
    updateUI();
    m_startTime = m_clock();
    m_bar->setTextVisible(true);
    // A total of 0 leaves the range at 0 to 0, so the bar stays in its busy state.
    m_bar->setMaximum(std::max(total, 0));
    m_timer.start(1000);
    // A QProgressBar that has had no value yet reports -1; setProgress() clamps that to 0, so the
    // first text already speaks of image 1.
    setProgress(m_bar->value());
}

void CProgressDlg::start(int total)
{
    // The timer and texts are set up before exec(), which blocks until the dialog is hidden.
    begin(total);
    exec();
}

void CProgressDlg::setProgress(int finished)
{
    // The bar's range does the limiting, so begin() has to come first: with the initial range of 0
    // to 0 every count would be clamped to 0.
    m_bar->setValue(std::clamp(finished, m_bar->minimum(), m_bar->maximum()));
    m_topLabel->setText(progressText(std::max(m_bar->value(), 0), m_bar->maximum()));
}

void CProgressDlg::updateUI()
{
    // Until begin() has stored a start time the elapsed time counts as 0.
    const qint64 seconds = m_startTime.isValid() ? m_startTime.secsTo(m_clock()) : 0;
    const QString text = elapsedText(seconds);
    m_bottomLabel->setText(text);
    setWindowTitle(text + QStringLiteral(" - ") + QCoreApplication::translate("QObject", kBatchTitle));
}

void CProgressDlg::on_cancelButton_clicked()
{
    // Stopping the timer freezes the elapsed time at the moment of the cancel. Escape and the
    // close button call this directly, past the disabled button, so the signal can be emitted more
    // than once and its receiver has to tolerate repeats.
    m_timer.stop();
    m_cancelButton->setText(tr("Cancelling") + QStringLiteral("..."));
    m_cancelButton->setEnabled(false);
    m_cancelButton->adjustSize();
    emit processingCanceledSignal();
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; the owner hides it when the run has really ended.
    event->ignore();
    on_cancelButton_clicked();
}

void CProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // Only Escape means something here; Return must not close the dialog.
    if (event->key() == Qt::Key_Escape)
        on_cancelButton_clicked();
    event->ignore();
}
