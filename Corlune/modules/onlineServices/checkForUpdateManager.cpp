/*
 * Runs one update check at a time, from the decision to ask through the SOAP exchange to the box
 * the user sees. Both entry slots lead to checkForUpdate(), which sends a request; the reply
 * arrives later in responseSuccess(), which either starts a second request for the notes or passes
 * the data to showResult(). Members carry the state between these steps: whether a request is
 * running, which question was asked, whether the result may be shown and whether the user forced
 * the check. The settings hold the last check date and the skipped version between runs.
 */
#include "checkForUpdateManager.h"

#include "checkForUpdateDialog.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/productVersion.h>
#include <utilsDll/language/languageManager.h>
#include <utilsWidgets/network/serviceUrl.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QDateTime>
#include <QDesktopServices>
#include <QHostAddress>
#include <QSslError>
#include <QWidget>

namespace QOV_ztnv7 {

namespace {

const QString kHostKey = QStringLiteral("CheckForUpdate/HostName");
// No update service exists for this build: the built-in host never
// resolves until a deployment names one in the preferences file.
const QString kDefaultHost = QStringLiteral("update.qovlabs.invalid");
const QString kRequestPath = QStringLiteral("/CheckForUpdates/WSCheckForUpdates.asmx");
const QString kServiceNamespace = QStringLiteral("http://qovlabs.invalid/CheckForUpdates");
const QString kProductName = QStringLiteral("Qov Tintora 7");
const QString kPlatform = QStringLiteral("Linux");
// Used for both the idle and the total limit, so a reply has 15 seconds altogether.
constexpr std::chrono::milliseconds kRequestTimeout{15000};

// Joins the settings group and the name with a slash, giving "group/name".
QString key(const char* name)
{
    return QString::fromLatin1(UpdateCheckSettingsKeys::kGroup) + QLatin1Char('/') + QString::fromLatin1(name);
}

// Appends the build number as a last part: version 7.0.1 with build 25 is reported as 7.0.1.25.
QString reportedVersion()
{
    return productVersion() + QLatin1Char('.') + QString::number(productBuildNumber());
}

// The domain a page must belong to: the host's last two labels, or the
// whole host when it is an address or has fewer labels.
QString registrableDomain(const QString& host)
{
    if (!QHostAddress(host).isNull())
        return host;
    // For example, a.b.c gives b.c, while b.c and a single label stay whole.
    const QStringList labels = host.split(QLatin1Char('.'));
    return labels.size() <= 2 ? host : labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

} // namespace

CCheckForUpdateManager::CCheckForUpdateManager(QWidget* parent)
    : QObject(parent)
    , m_parentWidget(parent)
    , m_serviceUrl(configuredServiceUrl())
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    // The current limits are read, changed and written back, so that those not named here keep
    // their values.
    CReplyLimits limits = m_transport.networkAccessManager()->replyLimits();
    limits.idleTimeout = kRequestTimeout;
    limits.totalTimeout = kRequestTimeout;
    m_transport.networkAccessManager()->setReplyLimits(limits);
    connect(&m_transport, qOverload<>(&QtSoapHttpTransport::responseReady), this,
            &CCheckForUpdateManager::responseSuccess);
    // Certificate errors are logged and never ignored, whatever the
    // preferences file says: the request then ends as a fault.
    connect(m_transport.networkAccessManager(), &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply*, const QList<QSslError>& errors) {
                for (const QSslError& error : errors)
                    LOG_D("Update check: certificate error: " << error.errorString());
            });
}

CCheckForUpdateManager::~CCheckForUpdateManager()
{
    // A request still under way is aborted while the members its reply handler uses still exist.
    onCancelCheckForUpdate();
}

bool CCheckForUpdateManager::isAutoCheck()
{
    return CSettings()
        .value(key(UpdateCheckSettingsKeys::kIsAutoCheck), UpdateCheckSettingsKeys::kIsAutoCheckDefault)
        .toBool();
}

void CCheckForUpdateManager::setAutoCheck(bool enabled)
{
    CSettings().setValue(key(UpdateCheckSettingsKeys::kIsAutoCheck), enabled);
}

// Read once in the constructor; a later change of the preferences reaches this object only through
// setServiceUrl().
QUrl CCheckForUpdateManager::configuredServiceUrl()
{
    return serviceUrl(kHostKey, kDefaultHost, kRequestPath);
}

bool CCheckForUpdateManager::isOfferedPageAllowed(const QUrl& url) const
{
    // An address that carries a user name or password is refused even when its host would match.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host().toLower();
    // The domain comes from the service address in use, so setServiceUrl() also changes which
    // pages may open.
    const QString domain = registrableDomain(m_serviceUrl.host().toLower());
    // The leading dot keeps the match on a label boundary: for the domain b.c, x.b.c passes but
    // xb.c does not. An empty domain allows nothing.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

void CCheckForUpdateManager::onCheckForUpdate()
{
    // With this flag off, showResult() respects a version the user chose to skip.
    m_forced = false;
    checkForUpdate(false);
}

void CCheckForUpdateManager::onForceCheckForUpdate()
{
    // A forced check offers the new version even if it was skipped before.
    m_forced = true;
    checkForUpdate(true);
}

void CCheckForUpdateManager::onCancelCheckForUpdate()
{
    // The abort ends the reply with OperationCanceledError, which responseSuccess() takes as a
    // reason to show nothing.
    if (QNetworkReply* reply = m_transport.networkReply())
        reply->abort();
}

void CCheckForUpdateManager::checkForUpdate(bool manual)
{
    // An automatic check starts out silent; responseSuccess() turns reporting on once the service
    // answers "NoError".
    m_reportResult = manual;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    if (manual) {
        CSettings::setValuesInBackground({{key(UpdateCheckSettingsKeys::kLastCheckDate), now}});
        checkForUpdateRequest(true);
        return;
    }
    // The setting limits automatic checks only, as the manual path has already returned.
    if (!isAutoCheck())
        return;
    const QDateTime last = QDateTime::fromString(
        CSettings().value(key(UpdateCheckSettingsKeys::kLastCheckDate)).toString(), Qt::ISODate);
    // With no readable date stored the check is due. Otherwise a check made on Monday at 10:00
    // holds back automatic ones until Tuesday at 10:00.
    if (last.isValid() && QDateTime::currentDateTime() < last.addDays(1))
        return;
    // The date is stored before the request goes out, so an automatic check that fails also waits
    // a day before the next.
    CSettings::setValuesInBackground({{key(UpdateCheckSettingsKeys::kLastCheckDate), now}});
    checkForUpdateRequest(false);
}

void CCheckForUpdateManager::checkForUpdateRequest(bool withNotes)
{
    // One transport and one set of state members serve all requests, so a call made during a
    // running request is dropped.
    if (m_requestRunning)
        return;
    if (!isAllowedServiceUrl(m_serviceUrl)) {
        LOG_W("Update check: no usable update service at " << m_serviceUrl.host());
        SCheckForUpdateData data;
        // The refusal takes the same way as a service error: a manual check shows it, while an
        // automatic one stays silent in showResult().
        data.errorString = tr("no update service is configured");
        showResult(data);
        return;
    }
    m_requestRunning = true;
    // Kept for the reply handler, which must know which question the answer belongs to.
    m_withNotes = withNotes;
    // Cleared so that a failed reply can't act on the update type of an earlier one.
    m_updateType.clear();
    // port(0) yields 0 when the address names no port.
    m_transport.setHost(m_serviceUrl.host(), m_serviceUrl.scheme() == QLatin1String("https"), m_serviceUrl.port(0));
    LOG_D("Use update server: " << m_serviceUrl.host() << ":" << m_serviceUrl.port());

    QtSoapMessage request;
    const QString method = withNotes ? QStringLiteral("FindUpdateWithNotes") : QStringLiteral("FindUpdate");
    m_transport.setAction(kServiceNamespace + QLatin1Char('/') + method);
    request.setMethod(method, kServiceNamespace);
    if (withNotes) {
        // The service gets "en" when no language is set and "jp" in place of "ja"; other codes,
        // such as "fr", go out unchanged.
        QString locale = CLanguageManager::getInstance().settingsAbbrv();
        if (locale.isEmpty())
            locale = QStringLiteral("en");
        if (locale.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0)
            locale = QStringLiteral("jp");
        request.addMethodArgument(QStringLiteral("locale"), QString(), locale);
    }
    request.addMethodArgument(QStringLiteral("product"), QString(), kProductName);
    request.addMethodArgument(QStringLiteral("platform"), QString(), kPlatform);
    request.addMethodArgument(QStringLiteral("version"), QString(), reportedVersion());
    LOG_D("Check version: " << reportedVersion());
    m_transport.submitRequest(request, kRequestPath);
}

void CCheckForUpdateManager::responseSuccess()
{
    // Must be cleared before anything else, because this method may itself start the request for
    // the notes, and checkForUpdateRequest() refuses while the flag is set.
    m_requestRunning = false;
    QNetworkReply* reply = m_transport.networkReply();
    if (!reply || reply->error() == QNetworkReply::OperationCanceledError)
        return;
    const QtSoapMessage& response = m_transport.getResponse();
    LOG_D("Check for update server response:\n" << response.toXmlString());
    SCheckForUpdateData data;
    if (response.isFault()) {
        data.errorString = response.faultString().toString();
        LOG_D("Error: " << data.errorString);
    } else {
        const QtSoapType& method = response.method();
        // The name of the result element tells which question was answered: the variant with notes
        // is tried first, then the plain one, which also carries the update type.
        const QtSoapType* result = &method[QStringLiteral("FindUpdateWithNotesResult")];
        if (result->isValid()) {
            data.withNotes = true;
        } else {
            result = &method[QStringLiteral("FindUpdateResult")];
            ASSERT_BARE(result->isValid());
            ASSERT_BARE(method[QStringLiteral("updateType")].isValid());
            m_updateType = method[QStringLiteral("updateType")].toString();
        }
        data.resultCode = result->toString();
        if (data.resultCode == QLatin1String("NoError")) {
            // From here on an automatic check may show its result too; the flag stays set for the
            // request for notes that can follow.
            m_reportResult = true;
            data.newVersion = method[QStringLiteral("newVersion")].toString();
            data.downloadURL = method[QStringLiteral("downloadURL")].toString();
            // The notes travel as Base64 of UTF-8 text, so they are decoded to bytes first and
            // then to a string.
            const QString notes = method[QStringLiteral("releaseNotesB64")].toString();
            if (!notes.isEmpty())
                data.releaseNotes = QString::fromUtf8(QByteArray::fromBase64(notes.toLatin1()));
        }
    }
    // The plain question never shows anything itself. After a fault the update type is still
    // empty, so an automatic check ends quietly here.
    if (!m_withNotes) {
        // An automatic check asks for the notes only for an "Auto" update.
        if (m_updateType == QLatin1String("Auto"))
            checkForUpdateRequest(true);
        return;
    }
    showResult(data);
}

void CCheckForUpdateManager::showResult(const SCheckForUpdateData& data)
{
    // The settings file is written (and flushed to disk) off the GUI thread.
    CSettings::setValuesInBackground(
        {{key(UpdateCheckSettingsKeys::kLastCheckDate), QDateTime::currentDateTime().toString(Qt::ISODate)}});
    // The check date above is stored even for a silent result, but nothing below runs for one.
    if (!m_reportResult)
        return;
    // Emitted before any box opens, since the dialog's exec() returns only after the user has
    // answered.
    emit checkForUpdateStopAnimation();
    const QString skipped = CSettings().value(key(UpdateCheckSettingsKeys::kSkippedVersion)).toString();
    // The versions are compared as plain text. If 7.1 was skipped and 7.1 is offered, an automatic
    // check shows neither the dialog nor the "latest version" box, while a forced one shows the
    // dialog.
    const bool isSkipped = !m_forced && !skipped.isEmpty() && skipped == data.newVersion;
    if (!data.newVersion.isEmpty() && !isSkipped && !data.downloadURL.isEmpty()) {
        CCheckForUpdateDialog dialog(m_parentWidget, data.releaseNotes,
                                     [this](const QUrl& url) { openOfferedPage(url); });
        // Accepting opens the download page, "Remind me later" forgets the skipped version and
        // "Skip this update" stores the offered one. Closing the dialog in another way leaves the
        // setting as it was.
        if (dialog.exec() == QDialog::Accepted)
            openOfferedPage(QUrl(data.downloadURL, QUrl::StrictMode));
        else if (dialog.remindMeLater())
            CSettings::setValuesInBackground({{key(UpdateCheckSettingsKeys::kSkippedVersion), QString()}});
        else if (dialog.skipUpdate())
            CSettings::setValuesInBackground({{key(UpdateCheckSettingsKeys::kSkippedVersion), data.newVersion}});
    } else if (!data.errorString.isEmpty()) {
        CMessageBox::critical(m_parentWidget, kProductName, tr("Check for update error: %1").arg(data.errorString),
                              QMessageBox::Ok);
    } else if (!isSkipped) {
        CMessageBox::information(m_parentWidget, kProductName,
                                 tr("You are using the latest version of %1.").arg(kProductName), QMessageBox::Ok);
    }
}

// The download page and the links in the notes both pass through here, so one rule decides for
// both.
void CCheckForUpdateManager::openOfferedPage(const QUrl& url)
{
    if (!isOfferedPageAllowed(url)) {
        // The query and the user information are left out of the log.
        LOG_W("Update check: not opening " << url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        return;
    }
    m_openUrl(url);
}

} // namespace QOV_ztnv7
