/*
 * Fetches the calibration module for an open image and leads the user through it in a notification
 * bar. download() first probes the server with a HEAD request; a good answer goes through
 * onPingResponse and processSuccessfulPing to downloadInternal, and the finished file leads to a
 * delayed confirmation and, on OK, to requestApplyModule. A lens question can come before this,
 * and its answer either applies an installed module or enters download(). The steps share mode,
 * the module id and the probe counters, which reset() clears. The bar and the module check must be
 * set before a download starts.
 */
#include "CafDownloader.h"

#include "CafServiceAddress.h"
#include "DownloadManager.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/network/boundedNetworkAccessManager.h>
#include <utilsWidgets/widgets/ElidedComboBox.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFrameHeight = 78;
constexpr int kFrameMaxWidth = 900;
const char* const kNoContainer = "Notification widget should be initialized!!!";

QWidget* createCafIcon(bool lensQuestion, QWidget* parent)
{
    auto* icon = new QSvgWidget(lensQuestion ? QStringLiteral(":/icons/caf/icon-CAF-1.svg")
                                             : QStringLiteral(":/icons/caf/icon-CAF-2.svg"),
                                parent);
    // The size drawn in the SVG is used, so the layout cannot stretch the icon.
    icon->setFixedSize(icon->renderer()->defaultSize());
    return icon;
}

// Cut at the right when the bar is narrow, the full text then in its tool tip.
ElidedLabel* createMessage(const QString& text, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    label->setMinimumWidth(50);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

QString buttonText(const QString& text)
{
    return QStringLiteral("  ") + text + QStringLiteral("  ");
}

} // namespace

// Everything a download needs between signals. The widgets and replies are held in QPointers
// because they can be deleted elsewhere; such a pointer then turns null, which the methods test
// before use.
class CafDownloaderPrivate
{
public:
    SingleshotTimer confirmationTimer{CafDownloader::kConfirmationDelayMs};
    QTimer probeTimer;
    CDowloadManager* downloadManager = nullptr;
    // Empty while no download is being followed. The download slots drop a signal whose id differs
    // from this one.
    QString downloadId;
    QPointer<CafInteractionWidget> notifyInterface;
    QPointer<QProgressBar> progressBar;
    QPointer<QLabel> progressLabel;
    QString cid;
    // Both counters stop at 2, the value the probe code compares with, so they cannot overflow.
    quint16 successfulPings = 0;
    quint16 failedPings = 0;
    QOV_ztnv7::CBoundedNetworkAccessManager probeManager;
    // True until a probe or a download fails: the first good probe is then enough to act on. Only
    // reset() sets it back.
    bool actImmediately = true;
    QPointer<QNetworkReply> pingReply;
    QPointer<QNetworkReply> reachabilityReply;
    CafAmbiguityStructure pendingChoice;
    int mode = 0; // 0 idle, 1 lens choice, 2 module download
    QList<CafAmbiguityStructure> ambiguityChoices;
    bool pingHandled = false;
    DownloadedModuleData::DownloadingMethod method = DownloadedModuleData::Unknown;
    // Judges a downloaded file by module id and path; while it is empty, no download is accepted.
    std::function<bool(const QString&, const QString&)> moduleCheck;
};

CafDownloader::CafDownloader()
    : m_d(std::make_unique<CafDownloaderPrivate>())
{
    // As a child of this object the manager is deleted by QObject's destructor, after m_d is gone,
    // so the plain pointer here owns nothing.
    m_d->downloadManager = new CDowloadManager(this);
    m_d->probeTimer.setSingleShot(true);
    connect(m_d->downloadManager, &CDowloadManager::downloaded, this, &CafDownloader::onDownloaded);
    connect(m_d->downloadManager, &CDowloadManager::error, this, [this](const QString& id) { onError(id); });
    connect(m_d->downloadManager, &CDowloadManager::progressChanged, this, &CafDownloader::onProgressChanged);
    connect(&m_d->confirmationTimer, &QTimer::timeout, this, &CafDownloader::showConfirmationWidget);
    // A probe that gets no answer in time is a failed probe.
    connect(&m_d->probeTimer, &QTimer::timeout, this, &CafDownloader::abortPing);
}

CafDownloader::~CafDownloader()
{
    // Must run while m_d still exists: aborting a reply emits its finished signal, and reset()
    // cuts that connection first.
    reset();
}

void CafDownloader::download(const QString& cid, DownloadedModuleData::DownloadingMethod method)
{
    // The id becomes part of a URL and of a file name, so it is checked before it is stored. A
    // refused id also ends the download that was running, since that one belongs to an earlier
    // request.
    if (!CafFiles::isValidCafId(cid)) {
        LOG_W("Refused to download a calibration module with the id '" << cid << "'");
        stopDownloading();
        hideNotification();
        return;
    }
    // Set before ping(), because the probe's answer arrives later and finds out from these fields
    // what to do.
    m_d->cid = cid;
    m_d->mode = 2;
    m_d->pingHandled = false;
    m_d->method = method;
    ping();
}

void CafDownloader::ping()
{
    // pingReply can follow one probe only, so a running one is ended before the pointer is
    // overwritten.
    abortPing();
    QNetworkRequest request(CafService::moduleUrl(m_d->cid));
    m_d->pingReply = m_d->probeManager.head(request);
    connect(m_d->pingReply.data(), &QNetworkReply::finished, this, &CafDownloader::onPingResponse);
    m_d->probeTimer.start(kProbeTimeoutMs);
}

void CafDownloader::abortPing()
{
    if (m_d->pingReply && m_d->pingReply->isRunning())
        m_d->pingReply->abort(); // reaches onPingResponse as a failed probe
}

void CafDownloader::onPingResponse()
{
    // The reply is known only as the signal's sender; a direct call has none and returns.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    // The timer belongs to the latest probe; a late answer from an earlier one must not stop it.
    if (reply == m_d->pingReply)
        m_d->probeTimer.stop();
    // A reply that never got an HTTP answer has no status; toInt then gives 0, which counts as a
    // failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // Tested before the counter grows, so the bar goes at the third failure in a row: the
        // first finds 0, the second 1, the third 2.
        if ((m_d->mode == 1 || m_d->mode == 2) && m_d->failedPings >= 2)
            hideNotification();
        m_d->failedPings = quint16(qMin(m_d->failedPings + 1, 2));
        m_d->pingHandled = false;
        m_d->actImmediately = false;
        m_d->successfulPings = 0;
        // A failed probe also cancels a download that is still running.
        stopDownloading();
        return;
    }
    processSuccessfulPing();
}

void CafDownloader::processSuccessfulPing()
{
    // Once a good probe has been acted on, further ones change nothing, so the same module is not
    // started twice.
    if (m_d->pingHandled)
        return;
    // After a failure a single good probe is not enough. The counter is read before it grows, so
    // three in a row are needed: they find 0, 1 and 2, and the third acts.
    if (m_d->actImmediately || m_d->successfulPings >= 2) {
        if (m_d->mode == 1)
            showAmbiguityWidgetInternal();
        else if (m_d->mode == 2)
            downloadInternal();
        else
            ASSERT_X(false, "Bug!!!");
        m_d->pingHandled = true;
    }
    m_d->successfulPings = quint16(qMin(m_d->successfulPings + 1, 2));
    m_d->failedPings = 0;
}

void CafDownloader::downloadInternal()
{
    ASSERT_X_RETURN(m_d->notifyInterface, "Bug!!!");
    // A download bar that is still shown is used again; it is built anew when the container holds
    // another kind of widget or the progress bar is gone.
    if (m_d->notifyInterface->widgetType() != DownloadingTag || !m_d->notifyInterface->widget() || !m_d->progressBar)
        createDownloadingWidget();
    resetDownloadProgress();
    m_d->notifyInterface->show();
    CDownloadChecks checks;
    checks.maxBytes = kMaxModuleBytes;
    // Copies for the check below, which runs when the file has arrived: by then download() or
    // reset() may have changed the members.
    const QString cid = m_d->cid;
    const auto moduleCheck = m_d->moduleCheck;
    checks.accept = [cid, moduleCheck](const QString& path) { return moduleCheck && moduleCheck(cid, path); };
    m_d->downloadId = m_d->downloadManager->startDownload(CafService::moduleUrl(cid), CafFiles::moduleFilePath(cid),
                                                          checks);
    // An empty id means the manager did not start the download, so no signal will come to close
    // the bar.
    if (m_d->downloadId.isEmpty()) {
        LOG_W("The download of the calibration module " << cid << " was refused");
        hideNotification();
        m_d->pingHandled = false;
    }
}

QWidget* CafDownloader::createFrame(const QString& objectName, int sideMargin) const
{
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    frame->setFixedHeight(kFrameHeight);
    frame->setMaximumWidth(kFrameMaxWidth);
    frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // The callers cast the frame's layout to QHBoxLayout with static_cast, so a change of layout
    // type here must be made there too.
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->setSpacing(15);
    return frame;
}

void CafDownloader::createDownloadingWidget()
{
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    QWidget* frame = createFrame(QStringLiteral("CafDownloadWidget"), 20);
    auto* layout = static_cast<QHBoxLayout*>(frame->layout());
    layout->addStretch();
    layout->addWidget(createCafIcon(false, frame));
    layout->addWidget(createMessage(tr("Downloading automated corrections settings ..."), frame));
    auto* bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("cafDownloadingProgressBar"));
    bar->setMinimumWidth(100);
    bar->setMaximumWidth(257);
    bar->setFixedHeight(6);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    // With stretch factor 1 the bar takes spare width up to its maximum of 257 pixels.
    layout->addWidget(bar, 1);
    auto* label = new QLabel(frame);
    label->setObjectName(QStringLiteral("CafDownloadingProgressLabel"));
    // The fixed width keeps the bar from moving as the text grows from "0%" to "100%".
    label->setFixedWidth(50);
    layout->addWidget(label);
    layout->addStretch();
    m_d->progressBar = bar;
    m_d->progressLabel = label;
    // Has to follow the two assignments, since it works on those pointers.
    resetDownloadProgress();
    m_d->notifyInterface->setWidget(frame, DownloadingTag);
}

void CafDownloader::resetDownloadProgress()
{
    ASSERT_X_RETURN(m_d->progressBar && m_d->progressLabel, "Bug!!!");
    m_d->progressBar->setValue(0);
    m_d->progressLabel->setText(QStringLiteral("0%"));
}

void CafDownloader::onProgressChanged(const QString& id, qint64 bytesReceived, qint64 bytesTotal)
{
    if (id != m_d->downloadId || !m_d->progressBar || !m_d->progressLabel)
        return;
    // An unknown total, 0 or negative, shows 0. Otherwise 3,000,000 of 4,000,000 bytes give 75,
    // and the division rounds down, so 100 appears only when all bytes are in. The 64-bit product
    // matters: 30,000,000 bytes times 100 does not fit in 32 bits.
    const qint64 percent = bytesTotal > 0 ? qBound(qint64(0), bytesReceived * 100 / bytesTotal, qint64(100)) : 0;
    m_d->progressLabel->setText(QStringLiteral("%1%").arg(percent));
    m_d->progressBar->setValue(int(percent));
}

void CafDownloader::onDownloaded(const QString& id)
{
    if (id != m_d->downloadId)
        return;
    // Cleared first, so stopDownloading() finds nothing to cancel if a receiver of the next signal
    // reaches it.
    m_d->downloadId.clear();
    emit moduleDownloaded(m_d->cid, m_d->method);
    // The module is announced before this wait begins; the question whether to apply it comes when
    // the timer ends. reset() stops the timer, so no confirmation appears for work that was
    // dropped.
    m_d->confirmationTimer.start(kConfirmationDelayMs);
    m_d->probeTimer.stop();
}

void CafDownloader::showConfirmationWidget()
{
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    QWidget* frame = createFrame(QStringLiteral("CafConfirmationWidget"), 75);
    auto* layout = static_cast<QHBoxLayout*>(frame->layout());
    layout->addStretch();
    layout->addWidget(createCafIcon(false, frame));
    layout->addWidget(createMessage(tr("Tintora is now able to apply automated corrections to this picture."), frame));
    auto* apply = new QPushButton(buttonText(tr("OK")), frame);
    apply->setObjectName(QStringLiteral("cafApplyButton"));
    // The button carries no id: onApplyModule reads m_d->cid at the click, so that field must
    // still name the confirmed module.
    connect(apply, &QPushButton::clicked, this, &CafDownloader::onApplyModule);
    layout->addWidget(apply);
    auto* cancel = new QPushButton(buttonText(tr("Cancel")), frame);
    cancel->setObjectName(QStringLiteral("cafCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &CafDownloader::onCancelModule);
    layout->addWidget(cancel);
    layout->addStretch();
    m_d->notifyInterface->setWidget(frame, ConfirmationTag);
    m_d->notifyInterface->show();
}

void CafDownloader::onApplyModule()
{
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    m_d->notifyInterface->closeWidget();
    emit requestApplyModule(m_d->cid);
}

void CafDownloader::onCancelModule()
{
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    // Cancelling closes the bar and nothing more; the downloaded module stays on disk.
    m_d->notifyInterface->closeWidget();
}

void CafDownloader::onError(const QString& id)
{
    if (id != m_d->downloadId)
        return;
    hideNotification();
    // The id is given up and the probe state set as after a failed probe, so the next attempt
    // needs several good probes again.
    m_d->downloadId.clear();
    m_d->pingHandled = false;
    m_d->actImmediately = false;
    m_d->successfulPings = 0;
}

void CafDownloader::stopDownloading()
{
    ASSERT_X(m_d->downloadManager->activeDownloadsCount() <= 1, "Bug!!!");
    if (m_d->downloadManager->activeDownloadsCount() == 0 || m_d->downloadId.isEmpty())
        return;
    // Passing a copy keeps the id intact even if a slot reached during the cancelling clears
    // downloadId.
    const QString id = m_d->downloadId;
    m_d->downloadManager->cancelDownload(id);
    m_d->downloadId.clear();
}

void CafDownloader::showAmbiguityWidget(const QList<CafAmbiguityStructure>& choices)
{
    m_d->ambiguityChoices = choices;
    m_d->mode = 1;
    const auto installed = std::count_if(choices.cbegin(), choices.cend(), [](const CafAmbiguityStructure& choice) {
        return !choice.installedCid.isEmpty();
    });
    // A list with exactly one installed module is turned away here; with none, or with two or
    // more, the question is shown.
    ASSERT_X_RETURN(installed != 1, "Bug!!!");
    showAmbiguityWidgetInternal();
}

void CafDownloader::showAmbiguityWidgetInternal()
{
    ASSERT_X_RETURN(!m_d->ambiguityChoices.isEmpty(), "Bug!!!");
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    QWidget* frame = createFrame(QStringLiteral("CafAmbiguityWidget"), 20);
    auto* layout = static_cast<QHBoxLayout*>(frame->layout());
    layout->addStretch();
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addSpacing(12);
    iconColumn->addWidget(createCafIcon(true, frame));
    layout->addLayout(iconColumn);
    layout->addWidget(createMessage(tr("With which lens was this picture taken?"), frame));
    auto* lenses = new CElidedComboBox(frame);
    lenses->setObjectName(QStringLiteral("cafLensChoice"));
    lenses->enableElidedToolTips();
    lenses->setMaxVisibleItems(10);
    lenses->setMinimumWidth(50);
    // Each entry carries its whole record, so the OK handler reads the answer from the box itself
    // and needs no index into ambiguityChoices.
    for (const CafAmbiguityStructure& choice : std::as_const(m_d->ambiguityChoices))
        lenses->addItem(choice.lensName, QVariant::fromValue(choice));
    layout->addWidget(lenses);
    auto* ok = new QPushButton(buttonText(tr("OK")), frame);
    ok->setObjectName(QStringLiteral("cafLensOkButton"));
    connect(ok, &QPushButton::clicked, this, &CafDownloader::onAmbiguityOkClicked);
    layout->addWidget(ok);
    layout->addStretch();
    m_d->notifyInterface->setWidget(frame, AmbiguityTag);
    m_d->notifyInterface->show();
}

void CafDownloader::onAmbiguityOkClicked()
{
    ASSERT_X_RETURN(m_d->notifyInterface, kNoContainer);
    QWidget* shown = m_d->notifyInterface->widget();
    ASSERT_X_RETURN(shown, "Bug!!!");
    // Found by type, which relies on the frame holding a single combo box.
    auto* lenses = shown->findChild<QComboBox*>();
    ASSERT_X_RETURN(lenses, "Bug!!!");
    const auto choice = lenses->currentData().value<CafAmbiguityStructure>();
    // The chosen lens is served by a module already installed, so it is applied without asking the
    // network. With cid "B" and installedCid "A", or none, the server is asked first.
    if (choice.installedCid == choice.cid) {
        m_d->notifyInterface->closeWidget();
        emit requestApplyModule(choice.cid);
        return;
    }
    // Is the server there? Asked without waiting: the answer continues the choice.
    m_d->pendingChoice = choice;
    if (m_d->reachabilityReply)
        m_d->reachabilityReply->abort();
    QNetworkReply* reply = m_d->probeManager.head(QNetworkRequest(CafService::moduleUrl(choice.cid)));
    m_d->reachabilityReply = reply;
    // As a child of the reply the timer goes away with it. When it fires, the abort ends the reply
    // with an error, which counts as not reachable.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(kProbeTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_d->reachabilityReply)
            return;
        // A server that answers "not found" is there all the same.
        const bool reachable = reply->error() == QNetworkReply::NoError
                               || reply->error() == QNetworkReply::ContentNotFoundError;
        onReachabilityAnswer(reachable);
    });
}

void CafDownloader::onReachabilityAnswer(bool reachable)
{
    const CafAmbiguityStructure choice = m_d->pendingChoice;
    // For cid "B" with "A" installed, a server that answers leads to an upgrade to B, and a silent
    // one to applying A. With nothing installed B is requested either way, as there is no module
    // to fall back on and download() makes a probe of its own.
    if (reachable)
        download(choice.cid,
                 choice.installedCid.isEmpty() ? DownloadedModuleData::WithAmbiguity : DownloadedModuleData::Upgrade);
    else if (choice.installedCid.isEmpty())
        download(choice.cid, DownloadedModuleData::WithAmbiguity);
    else {
        // The older module of that lens serves until the server is back.
        if (m_d->notifyInterface)
            m_d->notifyInterface->closeWidget();
        emit requestApplyModule(choice.installedCid);
    }
}

void CafDownloader::setNotifyInterface(const QPointer<CafInteractionWidget>& notifyInterface)
{
    // A null container is turned away and the earlier one kept.
    ASSERT_X_RETURN(notifyInterface, kNoContainer);
    m_d->notifyInterface = notifyInterface;
}

void CafDownloader::setModuleCheck(std::function<bool(const QString& cid, const QString& path)> check)
{
    // downloadInternal copies the check when it starts a download, so a new one applies from the
    // next download on.
    m_d->moduleCheck = std::move(check);
}

void CafDownloader::hideNotification()
{
    if (m_d->notifyInterface && m_d->notifyInterface->isVisible())
        m_d->notifyInterface->closeWidget();
}

void CafDownloader::reset()
{
    // Cancelling below may make the manager send signals; blocked, they cannot reach onError and
    // change the state being cleared.
    const QSignalBlocker managerBlocker(m_d->downloadManager);
    const QSignalBlocker probeBlocker(&m_d->probeManager);
    m_d->probeTimer.stop();
    // Blocking the probe manager does not silence its replies, which are objects of their own.
    // They are disconnected before the abort, or finished would run the slots as a failed probe.
    if (m_d->pingReply) {
        m_d->pingReply->disconnect(this);
        m_d->pingReply->abort();
    }
    if (m_d->reachabilityReply) {
        m_d->reachabilityReply->disconnect(this);
        m_d->reachabilityReply->abort();
    }
    stopDownloading();
    // stopDownloading() returns early when nothing is active and leaves the id as it is, so it is
    // cleared here as well.
    m_d->downloadId.clear();
    m_d->pingHandled = false;
    // Lets the next module start on its first good probe, whatever failed before.
    m_d->actImmediately = true;
    m_d->successfulPings = 0;
    m_d->confirmationTimer.stop();
    m_d->mode = 0;
    m_d->cid.clear();
    m_d->ambiguityChoices.clear();
    m_d->failedPings = 0;
    m_d->method = DownloadedModuleData::Unknown;
}

#include "moc_CafDownloader.cpp"
