#pragma once

// The network access every client of the program uses: each reply is held to
// a size and to time limits, so a server that answers too much, never stops
// or never answers ends the request with an error instead of filling memory
// or leaving it pending.

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QNetworkAccessManager>

#include <chrono>

namespace QOV_ztnv7 {

struct CReplyLimits
{
    // Bytes of one reply body; a reply that declares or delivers more is
    // cut off.
    qint64 maxReplyBytes = qint64(4) << 20;
    // Longest silence while a request is under way.
    std::chrono::milliseconds idleTimeout{30000};
    // Longest time from sending a request to the end of its reply.
    std::chrono::milliseconds totalTimeout{120000};
};

class UTILSWIDGETS_EXPORT CBoundedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit CBoundedNetworkAccessManager(QObject* parent = nullptr);

    // The limits of the replies of requests made from now on; new managers
    // start with defaultReplyLimits().
    void setReplyLimits(const CReplyLimits& limits);
    const CReplyLimits& replyLimits() const { return m_limits; }

    static CReplyLimits defaultReplyLimits();
    // Changes the limits new managers start with (tests shorten the waits).
    static void setDefaultReplyLimits(const CReplyLimits& limits);

    // Why a reply was cut off by its limits, or "" when it was not.
    static QString limitReached(const QNetworkReply* reply);

protected:
    // Every request of every operation passes here: the reply it makes is
    // aborted when it passes a limit (it then finishes with
    // OperationCanceledError, and limitReached() says why).
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    CReplyLimits m_limits;
};

} // namespace QOV_ztnv7
