/*
 * Builds usage events as JSON and sends each as a GET request, keeping the open replies in
 * m_pending. send() passes the output of eventDocument() through requestUrl(), checks the address
 * and only then touches the network. A reply joins m_pending when the request starts, and its
 * finished handler takes it out and schedules its deletion. finishPending() depends on that
 * handler having run, because an emptied list is what ends its wait early.
 */
#include "statisticSender.h"

#include <keys/statisticsNames.h>
#include <keys/textHelpers.h>
#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/productVersion.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/launchFlags.h>
#include <utilsWidgets/network/boundedNetworkAccessManager.h>
#include <utilsWidgets/network/serviceUrl.h>

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>

namespace QOV_ztnv7 {

namespace {

const QString kHostKey = QStringLiteral("Statistics/HostName");
const QString kTokenKey = QStringLiteral("Statistics/Token");
// No analytics project exists for this build: the built-in host never
// resolves and the token is empty until a deployment sets them.
const QString kDefaultHost = QStringLiteral("analytics.qovlabs.invalid");
const QString kTrackPath = QStringLiteral("/track/");
constexpr std::chrono::milliseconds kRequestTimeout{10000};

QString name(const char* packed)
{
    return uncompressHexString(packed);
}

} // namespace

CStatisticSender::CStatisticSender(const QString& instanceName, const QString& token, const QUrl& serviceUrl,
                                   QObject* parent)
    : QObject(parent)
    , m_token(token)
    , m_userId(getUserID())
    , m_serviceUrl(serviceUrl)
    , m_instanceName(instanceName)
    , m_network(new CBoundedNetworkAccessManager(this))
{
    // The current limits are read first and written back, so limits not named here keep the
    // manager's values. A reply may hold up to 65536 bytes, and both times are 10000 ms.
    CReplyLimits limits = m_network->replyLimits();
    limits.maxReplyBytes = 64 * 1024;
    limits.idleTimeout = kRequestTimeout;
    limits.totalTimeout = kRequestTimeout;
    m_network->setReplyLimits(limits);
}

CStatisticSender::~CStatisticSender()
{
    for (QNetworkReply* reply : std::as_const(m_pending))
        reply->abort();
}

// Adds the standard properties first and the caller's pairs last. QJsonObject::insert replaces an
// existing key, so a pair named "token" would override m_token, and of two pairs with the same key
// the later one stays. hardware may be null.
QByteArray CStatisticSender::eventDocument(const ComputerData* hardware, const QString& eventName,
                                           const StatisticPairs& pairs) const
{
    QJsonObject properties;
    properties.insert(QStringLiteral("token"), m_token);
    properties.insert(QStringLiteral("distinct_id"), m_userId);
    properties.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    properties.insert(name(StatisticsNames::kBuildNumber), productBuildNumber());
    properties.insert(name(StatisticsNames::kLanguage), CLanguageManager::getInstance().settingsAbbrv());
    properties.insert(name(StatisticsNames::kProductVersion), productVersion());
    // Null hardware gives "Linux", but an empty platform string is sent as it is. The version
    // below differs: null hardware and an empty version both fall back to the system's product
    // name.
    properties.insert(name(StatisticsNames::kPlatform), hardware ? hardware->platform : QStringLiteral("Linux"));
    properties.insert(name(StatisticsNames::kOSVersion),
                      hardware && !hardware->version.isEmpty() ? hardware->version : QSysInfo::prettyProductName());
    properties.insert(name(StatisticsNames::kInstance), m_instanceName);
    properties.insert(name(StatisticsNames::kQovUserID), m_userId);
    for (const auto& [key, value] : pairs)
        properties.insert(key, value);
    QJsonObject root;
    root.insert(QStringLiteral("event"), eventName);
    root.insert(QStringLiteral("properties"), properties);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Works on a copy of m_serviceUrl, replacing its path and query while keeping scheme, host and
// port. The document "{}" becomes "e30=" in Base64, then "e30%3D", so the query reads
// ip=0&data=e30%3D.
QUrl CStatisticSender::requestUrl(const QByteArray& document) const
{
    QUrl url = m_serviceUrl;
    url.setPath(kTrackPath);
    // The Base64 text is percent-encoded, so "+", "/" and "=" reach the
    // service as they are.
    url.setQuery(QStringLiteral("ip=0&data=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(document.toBase64()))),
                 QUrl::StrictMode);
    return url;
}

void CStatisticSender::send(const ComputerData* hardware, const QString& eventName, const StatisticPairs& pairs)
{
    const QUrl url = requestUrl(eventDocument(hardware, eventName, pairs));
    // The check comes before the request is created, so a refused event leaves nothing in
    // m_pending and is dropped, not queued for later.
    if (!isAllowedServiceUrl(url)) {
        LOG_W("Statistics: refusing to send to " << url.host());
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(kRequestTimeout.count()));
    QNetworkReply* reply = m_network->get(request);
    m_pending << reply;
    // With this as context object the handler cannot run once the sender is gone. The reply is
    // still emitting its signal here, hence deleteLater() instead of delete.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_pending.removeOne(reply);
        if (reply->error() != QNetworkReply::NoError)
            LOG_D("Statistics: request failed: " << reply->errorString());
        reply->deleteLater();
    });
}

void CStatisticSender::finishPending(int timeoutMs)
{
    if (m_pending.isEmpty())
        return;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (QNetworkReply* reply : std::as_const(m_pending))
        connect(reply, &QNetworkReply::finished, &loop, [this, &loop] {
            // The reply's own handler runs first and takes it off the list.
            QTimer::singleShot(0, &loop, [this, &loop] {
                if (m_pending.isEmpty())
                    loop.quit();
            });
        });
    deadline.start(timeoutMs);
    // User input is held back while this nested loop runs, so the user cannot start new actions in
    // the middle of the wait. Network and timer events still get through.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // abort() emits finished at once, and the handler from send() then removes the reply from
    // m_pending. The loop therefore walks a copy, which those removals do not change.
    const QList<QNetworkReply*> left = m_pending;
    for (QNetworkReply* reply : left)
        reply->abort();
}

QUrl CStatisticSender::configuredServiceUrl()
{
    return serviceUrl(kHostKey, kDefaultHost, kTrackPath);
}

QString CStatisticSender::configuredToken()
{
    return preferencesFileValue(kTokenKey);
}

} // namespace QOV_ztnv7
