/*
 * Tests whether a host accepts a TCP connection by racing the socket's connect and error signals
 * against a timer; whichever comes first reaches finish, which reports it.
 */
#include "onboardingProbe.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

COnboardingProbe::COnboardingProbe(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(false); });
}

COnboardingProbe::~COnboardingProbe() = default;

void COnboardingProbe::start(const QString& host, int timeoutMs)
{
    // The scheme lets QUrl split "name:8080" into host and port.
    const QUrl address = QUrl::fromUserInput(QStringLiteral("http://") + host);
    m_answered = false;
    if (!address.isValid() || address.host().isEmpty()) {
        // Deferred, so answered is not emitted before start returns.
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
    m_timer->start(timeoutMs);
    m_socket->connectToHost(address.host(), quint16(address.port(80)));
}

void COnboardingProbe::finish(bool reachable)
{
    if (m_answered)
        return;
    // Set before abort and emit, so a late signal finds the question settled.
    m_answered = true;
    m_timer->stop();
    if (m_socket) {
        m_socket->abort();
        m_socket->deleteLater();
    }
    emit answered(reachable);
}
