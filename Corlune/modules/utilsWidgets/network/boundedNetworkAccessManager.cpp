/*
 * Holds each reply made by Qt to the limits by wiring its signals and two timers to cutOff, which
 * stores the reason as a property on the reply and aborts it; limitReached reads that property
 * back. The process-wide defaults sit behind a mutex and are copied into a manager at
 * construction. The manager's own limits are copied again for each request, so a later change does
 * not reach requests already under way.
 */
#include "boundedNetworkAccessManager.h"

#include <loggerSupport/qovLog.h>

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace QOV_ztnv7 {

namespace {

const char kLimitProperty[] = "qovReplyLimitReached";

QMutex& defaultsMutex()
{
    static QMutex mutex;
    return mutex;
}

CReplyLimits& defaults()
{
    static CReplyLimits limits;
    return limits;
}

void cutOff(QNetworkReply* reply, const QString& why)
{
    // The first limit to trip keeps its reason, and a reply that has already finished is not
    // marked as stopped afterwards.
    if (!reply->property(kLimitProperty).toString().isEmpty() || reply->isFinished())
        return;
    LOG_W("Network request to " << reply->url().host() << " stopped: " << why);
    // Stored before abort(), which emits finished() before it returns, so handlers of that signal
    // can already read the reason.
    reply->setProperty(kLimitProperty, why);
    reply->abort();
}

} // namespace

CBoundedNetworkAccessManager::CBoundedNetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
    , m_limits(defaultReplyLimits())
{
}

void CBoundedNetworkAccessManager::setReplyLimits(const CReplyLimits& limits)
{
    m_limits = limits;
}

CReplyLimits CBoundedNetworkAccessManager::defaultReplyLimits()
{
    const QMutexLocker locker(&defaultsMutex());
    return defaults();
}

void CBoundedNetworkAccessManager::setDefaultReplyLimits(const CReplyLimits& limits)
{
    const QMutexLocker locker(&defaultsMutex());
    defaults() = limits;
}

QString CBoundedNetworkAccessManager::limitReached(const QNetworkReply* reply)
{
    return reply ? reply->property(kLimitProperty).toString() : QString();
}

QNetworkReply* CBoundedNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                           QIODevice* outgoingData)
{
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    const CReplyLimits limits = m_limits;
    // Past this the reply stops reading from the network until its buffer
    // is read, so it never holds much more than the limit.
    reply->setReadBufferSize(limits.maxReplyBytes + 1);

    QPointer<QNetworkReply> guarded(reply);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [guarded, limits] {
        const QVariant declared = guarded->header(QNetworkRequest::ContentLengthHeader);
        // A reply that announces no length passes here and is caught by the count of received
        // bytes below.
        if (declared.isValid() && declared.toLongLong() > limits.maxReplyBytes)
            cutOff(guarded, QStringLiteral("the reply announces %1 bytes, more than the %2 allowed")
                                .arg(declared.toLongLong())
                                .arg(limits.maxReplyBytes));
    });

    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, reply, [guarded, limits] {
        cutOff(guarded, QStringLiteral("nothing arrived for %1 ms").arg(limits.idleTimeout.count()));
    });
    // Progress in either direction restarts the wait, so a long upload does not count as silence.
    const auto restartIdle = [idle, limits] { idle->start(limits.idleTimeout); };
    connect(reply, &QNetworkReply::uploadProgress, idle, restartIdle);
    connect(reply, &QNetworkReply::downloadProgress, idle, restartIdle);
    connect(reply, &QNetworkReply::downloadProgress, reply, [guarded, limits](qint64 received, qint64) {
        // With 4194304 bytes allowed, a body of exactly that size passes; one more byte, which the
        // read buffer still has room for, trips the limit.
        if (received > limits.maxReplyBytes)
            cutOff(guarded, QStringLiteral("the reply is larger than the %1 bytes allowed").arg(limits.maxReplyBytes));
    });

    // Started once and not restarted by progress, so a server that trickles just enough bytes to
    // keep the idle timer from firing is still stopped.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [guarded, limits] {
        cutOff(guarded, QStringLiteral("no complete reply within %1 ms").arg(limits.totalTimeout.count()));
    });
    connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    // Started before any progress signal, so a server that never answers at all is covered too.
    idle->start(limits.idleTimeout);
    deadline->start(limits.totalTimeout);
    return reply;
}

} // namespace QOV_ztnv7
