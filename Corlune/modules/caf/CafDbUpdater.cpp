/*
 * Asks the update service over SOAP whether a newer calibration list exists and downloads it into
 * a file of its own. checkNewCafDbVersion sends the request and keeps the version it asked about;
 * onCheckNewCafDbVersionFinished compares the answer with it and may start a download, whose
 * outcome the two download slots pass on as signals. The version and the download id in the
 * private object tie these steps together. The list in use is not touched here: the new file waits
 * at downloadedListPath().
 */
#include "CafDbUpdater.h"

#include "CAFUtils.h"
#include "CafServiceAddress.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/soap/qtSoapHttpTransport.h>
#include <utilsWidgets/soap/qtSoapMessage.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>


namespace {

// Namespace and action prefix of the update service's SOAP calls.
const char* const kServiceNamespace = "http://tempuri.org/CheckForUpdates";
const char* const kServicePath = "/CheckForUpdates/WSCheckForUpdates.asmx";
const char* const kLastCheckKey = "CafListLastCheckUpdateTime";

QString lastCheckKey()
{
    // With the product name added the key reads "CafListLastCheckUpdateTimeCAFListVQ7", so a list
    // under another name has a daily limit of its own.
    return QString::fromLatin1(kLastCheckKey) + CafDbUpdater::productName();
}

QString preference(const char* key, const QString& defaultValue)
{
    return QOV_ztnv7::CSettings::getStringFromPreferencesFile(QString::fromLatin1(key), defaultValue);
}

// True when newVersion is greater than currentVersion, both dotted numbers
// with the same number of parts.
bool isNewerVersion(const QString& newVersion, const QString& currentVersion)
{
    const QStringList newParts = newVersion.split(QLatin1Char('.'));
    const QStringList currentParts = currentVersion.split(QLatin1Char('.'));
    if (newParts.size() != currentParts.size())
        return false;
    for (qsizetype i = 0; i < newParts.size(); ++i) {
        bool newOk = false;
        bool currentOk = false;
        const qulonglong newPart = newParts.at(i).toULongLong(&newOk);
        const qulonglong currentPart = currentParts.at(i).toULongLong(&currentOk);
        if (!newOk || !currentOk || newPart < currentPart)
            return false;
        if (newPart > currentPart)
            return true;
    }
    return false;
}

} // namespace

// State that must last between calls: the answer and the download arrive later through signals and
// are matched against currentVersion and downloadId.
class CafDbUpdaterPrivate
{
public:
    QOV_ztnv7::QtSoapHttpTransport transport;
    QPointer<CDowloadManager> downloadManager;
    QString downloadId;
    QString currentVersion;
};

CafDbUpdater::CafDbUpdater()
    : m_d(std::make_unique<CafDbUpdaterPrivate>())
{
    m_d->downloadManager = new CDowloadManager;
    connect(&m_d->transport, qOverload<>(&QOV_ztnv7::QtSoapHttpTransport::responseReady), this,
            &CafDbUpdater::onCheckNewCafDbVersionFinished);
    connect(m_d->downloadManager.data(), &CDowloadManager::downloaded, this, &CafDbUpdater::onDownloadManagerFinished);
    connect(m_d->downloadManager.data(), &CDowloadManager::error, this, &CafDbUpdater::onDownloadManagerError);
}

CafDbUpdater::~CafDbUpdater()
{
    // The manager has no parent, so it must be released here; deleteLater leaves that to the event
    // loop, so a signal it is still sending can end first.
    if (m_d->downloadManager)
        m_d->downloadManager->deleteLater();
}

QString CafDbUpdater::productName()
{
    return QStringLiteral("CAFListVQ%1").arg(7);
}

void CafDbUpdater::checkNewCafDbVersion(const QString& version)
{
    QOV_ztnv7::CSettings settings;
    // No stored time, or one that does not parse, gives an invalid date, and the check goes ahead.
    const QDateTime lastCheck = QDateTime::fromString(settings.value(lastCheckKey()).toString(), Qt::ISODate);
    // After a check on Monday at 10:00, a call on Tuesday at 9:59 stops here and one at 10:00 goes
    // on. Stopping here emits no signal.
    if (lastCheck.isValid() && QDateTime::currentDateTime() < lastCheck.addDays(1)) {
        LOG_I("No CafDb update needed, last check " << lastCheck.toString(Qt::TextDate));
        return;
    }
    // Stored before the request: a failed request counts as a check too.
    settings.setValue(lastCheckKey(), QDateTime::currentDateTime().toString(Qt::ISODate));

    const QString serviceNamespace = QString::fromLatin1(kServiceNamespace);
    QOV_ztnv7::QtSoapMessage message;
    message.setMethod(QStringLiteral("FindUpdate"), serviceNamespace);
    message.addMethodArgument(QStringLiteral("product"), QString(),
                              preference(CafService::kListProductKey, productName()));
    message.addMethodArgument(QStringLiteral("platform"), QString(), QStringLiteral("Win"));
    message.addMethodArgument(QStringLiteral("version"), QString(), version);
    m_d->currentVersion = version;
    LOG_I("Checking for CafDb update: " << message.toXmlString(0));

    const QString portText = preference(CafService::kListPortKey, QString());
    const QUrl server = CafService::serverUrl(QString::fromLatin1(CafService::kListHostKey),
                                              QString::fromLatin1(CafService::kDefaultListHost), portText.toInt());
    m_d->transport.setHost(server.host(), server.scheme() == QLatin1String("https"), server.port(0));
    m_d->transport.setAction(serviceNamespace + QStringLiteral("/FindUpdate"));
    m_d->transport.submitRequest(message, QString::fromLatin1(kServicePath));
}

void CafDbUpdater::onCheckNewCafDbVersionFinished()
{
    QNetworkReply* reply = m_d->transport.networkReply();
    if (reply && reply->error() == QNetworkReply::NoError) {
        const QOV_ztnv7::QtSoapType& method = m_d->transport.getResponse().method();
        const QString newVersion = method[QStringLiteral("newVersion")].toString();
        if (method[QStringLiteral("FindUpdateResult")].toString() == QLatin1String("NoError")) {
            LOG_D("New caflist version: " << newVersion);
            if (!newVersion.isEmpty() && isNewerVersion(newVersion, m_d->currentVersion)) {
                // Emitted before the download starts, and also when the answer brings no address
                // to download from.
                emit detectedNewCafListVersion(m_d->currentVersion, newVersion);
                const QString url = method[QStringLiteral("downloadURL")].toString();
                if (!url.isEmpty() && m_d->downloadManager) {
                    LOG_D("New caflist downloading started from url: " << url);
                    CDownloadChecks checks;
                    checks.maxBytes = kMaxListBytes;
                    // Kept only when it is a list of the version announced.
                    checks.accept = [newVersion](const QString& path) {
                        // The texts must be equal, not just the numbers. newVersion is captured by
                        // value because the check runs after this method has returned.
                        return CafFiles::listVersion(path) == newVersion;
                    };
                    m_d->downloadId = m_d->downloadManager->startDownload(QUrl(url, QUrl::TolerantMode),
                                                                          CafFiles::downloadedListPath(), checks);
                }
            }
        }
    } else {
        LOG_D("CafDb update check failed: " << (reply ? reply->errorString() : QStringLiteral("no reply")));
    }
    // Ends the check whether it failed or not; a download started above reports later, through
    // dbDownloaded or dbDownloadingError.
    emit cafDbVersionCheckFinished();
}

void CafDbUpdater::onDownloadManagerFinished(const QString& id)
{
    if (id == m_d->downloadId)
        emit dbDownloaded();
}

void CafDbUpdater::onDownloadManagerError(const QString& id, CDowloadManager::DownloadError error)
{
    LOG_E("Download id: " << id << ", error: " << int(error));
    // Errors are logged for any id but passed on only for the latest list download.
    if (id == m_d->downloadId)
        emit dbDownloadingError(error);
}

#include "moc_CafDbUpdater.cpp"
