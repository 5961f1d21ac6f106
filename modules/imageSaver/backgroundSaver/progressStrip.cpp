/*
 * Turns the saver's signals into the strip's display and keeps tallies of files added, saved and
 * failed. A progress report with a total above zero starts or continues a run, and one with zero
 * ends it; the end starts a timer whose firing collapses the strip and clears the tallies. A
 * second timer refreshes the time left between reports. Failures live in a collection that the
 * popup reads too, so the collapse is held back when the popup opens and scheduled again after it
 * closes.
 */
#include "progressStrip.h"

#include "animatedProgressBar.h"
#include "backgroundSaver.h"
#include "errorDialog.h"
#include "remainingTimer.h"
#include "ui_BackgroundProgressWidget.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/AnimationManager.h>
#include <utilsWidgets/appSetup/sharedUtils.h>

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

constexpr int kCollapseDelayMs = 5000;
constexpr int kRefreshIntervalMs = 100;
constexpr int kLinkFontSizePx = 12;
const QString kLinkColour = QStringLiteral("#999999");
const QString kLinkHoverColour = QStringLiteral("#d57244");
const QString kTimeLinkSeparator = QStringLiteral(" | ");
const QString kCheckmarkStyle = QStringLiteral("image: url(:/icons/saving/checkmark.svg);");
const QString kAlertStyle = QStringLiteral("image: url(:/icons/saving/alert.svg);");

// One popup of failed images in the whole program at a time.
bool g_popupOpen = false;

} // namespace

CBackgroundSaverProgressWidget::CBackgroundSaverProgressWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::BackgroundProgressWidget>())
    , m_errors(new ErrorCollection(this))
{
    // The calls to arg fill the link, the colour and the size, and the last one puts "%1" in place
    // of %4. The template is thus left with one open place, which updateErrorLabel fills with the
    // link's words.
    m_linkTemplate = QStringLiteral("<a href=\"%1\"><span style=\"text-decoration:underline;color:%2;font-size:%3px;"
                                    "font-family:'Roboto Light';\">%4</span></a>")
                         .arg(QLatin1String(kErrorsLink), kLinkColour)
                         .arg(kLinkFontSizePx)
                         .arg(QStringLiteral("%1"));
    m_ui->setupUi(this);
    m_ui->backgroundProgressWidgetInternal->setAttribute(Qt::WA_StyledBackground);
    QOV_ztnv7::setCustomStyleSheet(this, {}, QStringLiteral(":/qss/savingStrip.qss"));
    // Hover and context menu events go to the label and not to the strip, so they are caught by a
    // filter.
    m_ui->errorLabel->installEventFilter(this);
    m_ui->doneButton->setStyleSheet(kCheckmarkStyle);
    connect(m_ui->errorLabel, &QLabel::linkActivated, this, &CBackgroundSaverProgressWidget::onLinkActivated);
    connect(m_ui->cancelButton, &QToolButton::clicked, this, &CBackgroundSaverProgressWidget::cancelRequest);
    m_updateTimer.setInterval(kRefreshIntervalMs);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] { updateErrorLabel(false); });
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &CBackgroundSaverProgressWidget::runHideAnimation);
    m_ui->cancelButton->setVisible(false);
    setVisible(m_running);
}

// The popup has no parent, so the strip must delete it. By the time the base destructor hides it,
// CErrorDialog's hideEvent is out of reach and closed is not emitted; the flag is therefore given
// back here, or no strip could open a popup again.
CBackgroundSaverProgressWidget::~CBackgroundSaverProgressWidget()
{
    if (m_popup) {
        delete m_popup;
        g_popupOpen = false;
    }
}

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
        // The flag comes first: the reports that the cancel brings can end the run, and the end
        // text is chosen from this flag.
        strip->setCanceled();
        saver.cancelPendingTasks();
    });
    return strip;
}

void CBackgroundSaverProgressWidget::setProgressEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        return;
    // Set directly, since setRunning(false) would show the end of a run and start the collapse
    // timer.
    m_running = false;
    m_expanded = false;
    m_updateTimer.stop();
    m_remainingTimer.reset();
    CAnimationManager::stopAnimation(this);
    setVisible(false);
}

void CBackgroundSaverProgressWidget::onFilesAddedForProcessing(int count)
{
    if (m_enabled && count > 0)
        m_totalCount += count;
}

void CBackgroundSaverProgressWidget::updateProgress(double currentProgress, int processedCount, int totalCount)
{
    if (!m_enabled)
        return;
    if (totalCount <= 0) {
        // The saver has nothing left to do. This return also keeps the division below from a zero
        // total.
        setRunning(false);
        return;
    }
    // Reports of files this strip was not told of (they came while it was off).
    if (m_totalCount <= 0)
        return;
    // One file is worth 100 units. With 5 files, 1 saved, 1 failed and 40 percent reported, the
    // bar stands at 240 of 500.
    m_ui->progressBar->setMaximum(m_totalCount * 100);
    const int done = (m_savedCount + m_errors->errorCount()) * 100 + int(currentProgress);
    // Completed files are counted even if the strip was not told of their start, so the sum can
    // pass the maximum.
    m_ui->progressBar->setValue(std::clamp(done, 0, m_ui->progressBar->maximum()));
    // Uses the saver's own counts, because the strip's tallies can span several runs. With 2 of 4
    // files done and 50 percent reported this is (200 + 50) / 4 = 62.5.
    const double overallPercent = (processedCount * 100.0 + currentProgress) / totalCount;
    if (m_remainingTimer) {
        m_remainingTimer->setProgress(overallPercent);
    } else {
        m_updateTimer.start();
        // Created at a run's first report and dropped at its end, so that each run is estimated
        // afresh.
        m_remainingTimer = std::make_unique<CRemainingTimer>();
        m_remainingTimer->start(overallPercent);
    }
    m_ui->statusLabel->setText(tr("Saving %1 of %2").arg(std::min(m_savedCount + 1, m_totalCount)).arg(m_totalCount));
    m_ui->statusLabel->setVisible(true);
    // Comes after the timer is updated, because setRunning refreshes the label that shows the time
    // left.
    setRunning(true);
}

// Called with true for each report of a run, so the steps of that branch must bear repeating. With
// false, the end is shown just once, because m_running still holds the old state until the last
// line.
void CBackgroundSaverProgressWidget::setRunning(bool running)
{
    if (running) {
        // A run that starts while the last one waits to collapse keeps the strip open and its
        // tallies.
        m_hideTimer.stop();
        expandIntoView();
        m_ui->cancelButton->setVisible(true);
        updateErrorLabel(false);
        m_ui->progressBar->startAnimation();
    } else if (m_running) {
        showRunEnded();
    }
    // isVisibleTo gives the button's own state even while the strip is hidden, where isVisible
    // would say false.
    m_ui->doneButton->setVisible(!m_ui->cancelButton->isVisibleTo(this));
    m_running = running;
}

void CBackgroundSaverProgressWidget::expandIntoView()
{
    if (m_expanded)
        return;
    m_expanded = true;
    CAnimationManager::startAnimation(this, CAnimationManager::ExpandHeight, kStripHeight);
}

void CBackgroundSaverProgressWidget::showRunEnded()
{
    m_ui->cancelButton->setVisible(false);
    // The bar ends full even when files failed or were canceled.
    m_ui->progressBar->setValue(m_ui->progressBar->maximum());
    m_ui->progressBar->stopAnimation();
    m_ui->statusLabel->setVisible(false);
    updateErrorLabel(true);
    m_remainingTimer.reset();
    // Failures nobody has looked at keep the strip open. Stopping the timer matters for a failure
    // outside a run, when the countdown of an earlier end may still be going.
    if (!m_errors->isErrorExist() || m_errorsViewed)
        m_hideTimer.start(kCollapseDelayMs);
    else
        m_hideTimer.stop();
    m_updateTimer.stop();
    m_ui->doneButton->setVisible(true);
}

void CBackgroundSaverProgressWidget::onImageSaveError(const QFileInfo& file, ApplicationCommand::SaveErrorCode code)
{
    // addError returns false for a canceled file, which changes neither the link nor the alert
    // sign.
    if (!m_enabled || !m_errors->addError(code, file))
        return;
    if (m_running) {
        updateErrorLabel(false);
        return;
    }
    // A failure outside a run: the saver ended before it reported anything
    // of the file, or the file was written in this process. It shows as the
    // end of a run with that failure, and waits for the user.
    m_errorsViewed = false;
    expandIntoView();
    showRunEnded();
}

void CBackgroundSaverProgressWidget::onImageSaveComplete(const QFileInfo& input, const QFileInfo& /*output*/)
{
    if (!m_enabled)
        return;
    // A file that failed before and is now saved leaves the failures before it counts as saved, so
    // the bar does not count it twice; a missing destination folder is the exception that
    // removeFile keeps.
    m_errors->removeFile(input);
    ++m_savedCount;
}

void CBackgroundSaverProgressWidget::setCanceled()
{
    if (m_enabled)
        m_canceled = true;
}

QString CBackgroundSaverProgressWidget::errorLinkText() const
{
    const int count = m_errors->errorCount();
    return count == 1 ? tr("Show %1 error").arg(count) : tr("Show %1 errors").arg(count);
}

// insideHide marks the end of a run: the text is then "Done" or "Canceled" and no time is shown.
// Existing failures replace that text with the link, in a run as well as at its end.
void CBackgroundSaverProgressWidget::updateErrorLabel(bool insideHide)
{
    QString timeText;
    QString errorText;
    if (insideHide) {
        errorText = m_canceled ? tr("Canceled") : tr("Done");
        // Used up here, so that the next run does not end as canceled too.
        m_canceled = false;
    } else if (m_remainingTimer && m_remainingTimer->progress() != 0) {
        timeText = CRemainingTimer::toText(m_remainingTimer->remainingTime());
        if (m_errors->isErrorExist())
            timeText += kTimeLinkSeparator;
    }
    const bool failures = m_errors->isErrorExist();
    m_ui->doneButton->setStyleSheet(failures ? kAlertStyle : kCheckmarkStyle);
    if (failures) {
        errorText = m_linkTemplate.arg(errorLinkText().toHtmlEscaped());
        // The text is rebuilt at each refresh, so the hover colour must be put back or it would
        // vanish under the mouse.
        if (m_linkHovered)
            errorText.replace(kLinkColour, kLinkHoverColour);
    }
    m_ui->timeLabel->setText(timeText);
    m_ui->errorLabel->setText(errorText);
    update();
}

bool CBackgroundSaverProgressWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ui->errorLabel || !event || m_ui->errorLabel->text().isEmpty())
        return QWidget::eventFilter(watched, event);
    // The colour sits inside the link's markup, so hovering swaps it in the text. Enter and Leave
    // are passed on afterwards, so the label still gets them.
    switch (event->type()) {
    case QEvent::Enter:
        m_ui->errorLabel->setText(m_ui->errorLabel->text().replace(kLinkColour, kLinkHoverColour));
        m_linkHovered = true;
        break;
    case QEvent::Leave:
        m_ui->errorLabel->setText(m_ui->errorLabel->text().replace(kLinkHoverColour, kLinkColour));
        m_linkHovered = false;
        break;
    case QEvent::ContextMenu:
        // The label offers no menu of its own (copy link); a parent may.
        event->ignore();
        // True keeps the event from the label, while its ignored state lets Qt offer it to the
        // parent.
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CBackgroundSaverProgressWidget::onLinkActivated(const QString& link)
{
    ASSERT_X(m_enabled, "the error link of a strip that is off");
    ASSERT_X(link == QLatin1String(kErrorsLink), "unknown link " << link);
    if (g_popupOpen)
        return;
    g_popupOpen = true;
    // A collapse would clear the collection that the popup is listing.
    m_hideTimer.stop();
    // Above the link, its notch pointing down at the link's top edge: the
    // popup never covers the words it was opened from.
    const QPoint anchor = m_ui->errorLabel->mapToGlobal(QPoint(m_ui->errorLabel->width() / 2, 0));
    // The popup is not modal: the strip goes on with its run meanwhile, and
    // its end is handled when the popup closes.
    m_popup = new CErrorDialog(m_errors);
    m_popup->setAnchor(anchor);
    connect(m_popup, &CErrorDialog::closed, this, &CBackgroundSaverProgressWidget::onPopupClosed);
    m_popup->show();
}

void CBackgroundSaverProgressWidget::onPopupClosed()
{
    if (!m_popup)
        return;
    // The signal comes from the popup's own hideEvent, so it cannot be deleted on the spot.
    // Clearing the pointer makes a second closed signal do nothing.
    m_popup->deleteLater();
    m_popup = nullptr;
    // While a run goes on no countdown is started; showRunEnded starts it, as m_errorsViewed is
    // true by then.
    if (!m_running)
        m_hideTimer.start(kCollapseDelayMs);
    m_errorsViewed = true;
    g_popupOpen = false;
}

void CBackgroundSaverProgressWidget::runHideAnimation()
{
    // Cleared first, so that a report arriving during the collapse expands the strip again.
    m_expanded = false;
    CAnimationManager::startAnimation(this, CAnimationManager::CollapseHeight);
    m_totalCount = 0;
    m_savedCount = 0;
    m_errors->clear();
    m_errorsViewed = false;
}

QString CBackgroundSaverProgressWidget::statusText() const
{
    // showRunEnded hides the label but leaves its text, so a hidden label counts as empty.
    return m_ui->statusLabel->isVisibleTo(this) ? m_ui->statusLabel->text() : QString();
}

QString CBackgroundSaverProgressWidget::timeText() const
{
    return m_ui->timeLabel->text();
}

QString CBackgroundSaverProgressWidget::errorLabelText() const
{
    return m_ui->errorLabel->text();
}

QString CBackgroundSaverProgressWidget::errorText() const
{
    return QTextDocumentFragment::fromHtml(m_ui->errorLabel->text()).toPlainText();
}

CErrorDialog* CBackgroundSaverProgressWidget::errorPopup() const
{
    return m_popup;
}

QLabel* CBackgroundSaverProgressWidget::errorLabel() const
{
    return m_ui->errorLabel;
}

int CBackgroundSaverProgressWidget::barValue() const
{
    // In units of 100 per file: 250 is two files and half of a third.
    return m_ui->progressBar->value();
}

int CBackgroundSaverProgressWidget::barMaximum() const
{
    return m_ui->progressBar->maximum();
}

bool CBackgroundSaverProgressWidget::isBarAnimated() const
{
    return m_ui->progressBar->isAnimated();
}

bool CBackgroundSaverProgressWidget::isCancelShown() const
{
    // Tells the button's own state, even while the strip or its window is hidden.
    return m_ui->cancelButton->isVisibleTo(this);
}
