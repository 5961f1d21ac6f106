#pragma once

// Asks, without blocking, whether the maker's web host answers: a TCP
// connection to "name[:port]" (port 80 by default), nothing sent. The answer
// comes once, when the connection succeeds or fails or after the time limit.

#include <QObject>
#include <QPointer>

class QTcpSocket;
class QTimer;

class COnboardingProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 3000;

    explicit COnboardingProbe(QObject* parent = nullptr);
    ~COnboardingProbe() override;

    void start(const QString& host, int timeoutMs = kTimeoutMs);

signals:
    void answered(bool reachable);

private:
    void finish(bool reachable);

    QPointer<QTcpSocket> m_socket;
    QTimer* m_timer = nullptr;
    bool m_answered = false;
};
