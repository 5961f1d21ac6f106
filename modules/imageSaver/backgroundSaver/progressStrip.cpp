#include "progressStrip.h"

#include "animatedProgressBar.h"
#include "backgroundSaver.h"
#include "errorDialog.h"
#include "remainingTimer.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace {

constexpr int kCollapseDelayMs = 5000;
constexpr int kRefreshIntervalMs = 100;
constexpr int kStripHeight = 30;

} // namespace

CBackgroundSaverProgressWidget::CBackgroundSaverProgressWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("backgroundSaverProgress"));
    setFixedHeight(kStripHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#backgroundSaverProgress { background: #1b1b1b; }"
                                 "#backgroundSaverProgress QLabel { color: #999999; font-size: 12px; }"
                                 "#backgroundSaverProgress QProgressBar { background: #000000; border: none; "
                                 "border-radius: 4px; }"
                                 "#backgroundSaverProgress QToolButton { border: none; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    m_count = new QLabel(this);
    m_bar = new AnimatedProgressBar(this);
    m_bar->setFixedSize(160, 8);
    m_time = new QLabel(this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::RichText);
    m_cancel = new QToolButton(this);
    m_cancel->setFixedSize(16, 16);
    m_cancel->setIcon(QIcon(QStringLiteral(":/icons/saving/cancel.svg")));
    m_cancel->setToolTip(tr("Cancel saving"));
    layout->addWidget(m_icon);
    layout->addWidget(m_count);
    layout->addWidget(m_bar);
    layout->addWidget(m_time);
    layout->addWidget(m_status);
    layout->addStretch(1);
    layout->addWidget(m_cancel);

    connect(m_cancel, &QToolButton::clicked, this, &CBackgroundSaverProgressWidget::cancelRequest);
    connect(m_status, &QLabel::linkActivated, this, &CBackgroundSaverProgressWidget::onStatusLink);
    connect(&m_errors, &ErrorCollection::errorsChanged, this, &CBackgroundSaverProgressWidget::refresh);
    m_updateTimer.setInterval(kRefreshIntervalMs);
    connect(&m_updateTimer, &QTimer::timeout, this, &CBackgroundSaverProgressWidget::refresh);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &CBackgroundSaverProgressWidget::collapse);
    setVisible(false);
}

CBackgroundSaverProgressWidget::~CBackgroundSaverProgressWidget() = default;

CBackgroundSaverProgressWidget* CBackgroundSaverProgressWidget::installIn(QWidget* container, CBackgroundSaver& saver)
{
    auto* strip = new CBackgroundSaverProgressWidget(container);
    auto* layout = qobject_cast<QBoxLayout*>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(strip);
    connect(&saver, &CBackgroundSaver::backgroundProcessingStarted, strip,
            &CBackgroundSaverProgressWidget::onFilesAddedForProcessing);
    connect(&saver, &CBackgroundSaver::progressChanged, strip, &CBackgroundSaverProgressWidget::updateProgress);
    connect(&saver, &CBackgroundSaver::imageSaveError, strip, &CBackgroundSaverProgressWidget::onImageSaveError);
    connect(&saver, &CBackgroundSaver::imageSaveComplete, strip, &CBackgroundSaverProgressWidget::onImageSaveComplete);
    connect(strip, &CBackgroundSaverProgressWidget::cancelRequest, &saver, [strip, &saver] {
        strip->setCanceled();
        saver.cancelPendingTasks();
    });
    return strip;
}

void CBackgroundSaverProgressWidget::onFilesAddedForProcessing(int count)
{
    if (!m_enabled || count <= 0)
        return;
    if (!m_running) {
        // A new run; what the last one left is folded away first.
        m_hideTimer.stop();
        if (!m_running && isVisible())
            collapse();
        m_running = true;
        m_totalCount = 0;
        m_savedCount = 0;
        m_currentProgress = 0;
        m_canceled = false;
        m_errorsViewed = false;
        m_bar->startAnimation();
        m_updateTimer.start();
        setVisible(true);
    }
    m_totalCount += count;
    refresh();
}

void CBackgroundSaverProgressWidget::updateProgress(double currentProgress, int /*processedCount*/, int totalCount)
{
    if (!m_enabled || !m_running)
        return;
    if (totalCount == 0) {
        finishRun();
        return;
    }
    m_currentProgress = currentProgress;
    const double done =
        m_totalCount > 0 ? (100.0 * (m_savedCount + m_errors.errorCount()) + currentProgress) / m_totalCount : 0;
    if (!m_remaining) {
        m_remaining = std::make_unique<CRemainingTimer>();
        m_remaining->start(done);
    } else {
        m_remaining->setProgress(done);
    }
    refresh();
}

void CBackgroundSaverProgressWidget::onImageSaveError(const QFileInfo& file, ApplicationCommand::SaveErrorCode code)
{
    if (m_enabled)
        m_errors.addError(code, file);
}

void CBackgroundSaverProgressWidget::onImageSaveComplete(const QFileInfo& input, const QFileInfo& /*output*/)
{
    if (!m_enabled)
        return;
    m_errors.removeFile(input);
    ++m_savedCount;
    refresh();
}

void CBackgroundSaverProgressWidget::setCanceled()
{
    if (m_enabled)
        m_canceled = true;
}

void CBackgroundSaverProgressWidget::finishRun()
{
    m_running = false;
    m_remaining.reset();
    m_updateTimer.stop();
    m_bar->stopAnimation();
    m_currentProgress = 0;
    refresh();
    if (!m_errors.isErrorExist() || m_errorsViewed)
        m_hideTimer.start(kCollapseDelayMs);
}

void CBackgroundSaverProgressWidget::collapse()
{
    m_hideTimer.stop();
    if (m_dialog)
        m_dialog->close();
    m_errors.clear();
    m_canceled = false;
    setVisible(false);
}

QString CBackgroundSaverProgressWidget::countText() const
{
    // Only the images really saved: failures are counted by the link.
    const int saved = std::min(m_savedCount, m_totalCount);
    return m_totalCount == 1 ? tr("Saving 1 image") : tr("%1 of %2 images saved").arg(saved).arg(m_totalCount);
}

QString CBackgroundSaverProgressWidget::statusText() const
{
    if (m_errors.isErrorExist()) {
        const int count = m_errors.errorCount();
        return count == 1 ? tr("Show 1 error") : tr("Show %1 errors").arg(count);
    }
    if (m_running)
        return QString();
    return m_canceled ? tr("Canceled") : tr("Done");
}

QString CBackgroundSaverProgressWidget::timeText() const
{
    return m_time->text();
}

int CBackgroundSaverProgressWidget::barValue() const
{
    return m_bar->value();
}

int CBackgroundSaverProgressWidget::barMaximum() const
{
    return m_bar->maximum();
}

void CBackgroundSaverProgressWidget::refresh()
{
    m_count->setText(countText());
    m_bar->setMaximum(std::max(1, m_totalCount * 100));
    const int done = m_running ? (m_savedCount + m_errors.errorCount()) * 100 + int(m_currentProgress)
                               : m_bar->maximum();
    m_bar->setValue(std::min(done, m_bar->maximum()));
    const bool withTime = m_running && m_remaining && m_remaining->progress() != 0;
    m_time->setText(withTime ? CRemainingTimer::toText(m_remaining->remainingTime()) : QString());
    const QString status = statusText();
    m_status->setText(
        m_errors.isErrorExist()
            ? QStringLiteral("<a href=\"errors\" style=\"color:#d57244;\">%1</a>").arg(status.toHtmlEscaped())
            : status.toHtmlEscaped());
    m_cancel->setVisible(m_running);
    const QString icon = m_running                 ? QString()
                         : m_errors.isErrorExist() ? QStringLiteral(":/icons/saving/alert.svg")
                                                   : QStringLiteral(":/icons/saving/checkmark.svg");
    m_icon->setPixmap(icon.isEmpty() ? QPixmap() : QIcon(icon).pixmap(16, 16));
}

void CBackgroundSaverProgressWidget::onStatusLink()
{
    showErrors();
}

void CBackgroundSaverProgressWidget::showErrors()
{
    if (!m_errors.isErrorExist())
        return;
    if (!m_dialog) {
        m_dialog = new CErrorDialog(&m_errors, this);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dialog->adjustSize();
    // Above the link, kept on the screen.
    const QPoint anchor = m_status->mapToGlobal(QPoint(m_status->width() / 2, 0));
    QRect placed(QPoint(anchor.x() - m_dialog->width() / 2, anchor.y() - m_dialog->height()), m_dialog->size());
    if (const QScreen* screen = m_status->screen()) {
        const QRect available = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() - placed.width()));
        placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() - placed.height()));
    }
    m_dialog->move(placed.topLeft());
    m_dialog->show();
    m_errorsViewed = true;
    if (!m_running)
        m_hideTimer.start(kCollapseDelayMs);
}
