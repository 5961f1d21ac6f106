#pragma once

// A small HTTPS/1.1 server for tests on 127.0.0.1 (a port the system
// chooses), presenting the certificate it is given. Each request (GET, HEAD,
// or one with a body of the Content-Length it names) is answered by the
// responder and the connection closed; the paths asked for and the bodies
// sent are recorded, handshakes that failed are counted.
//
//   CLoopbackTlsServer server;
//   QVERIFY(server.start(QovTest::testDataPath("tls/loopbackServer.pem"),
//                        QovTest::testDataPath("tls/loopbackServer.key")));
//   server.setResponder([](const QByteArray& method, const QByteArray& path) { ... });

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QUrl>

#include <functional>

class CLoopbackTlsServer final : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType; // none when empty
    };
    using Responder = std::function<Answer(const QByteArray& method, const QByteArray& path)>;

    explicit CLoopbackTlsServer(QObject* parent = nullptr);
    ~CLoopbackTlsServer() override;

    // Listens with the PEM certificate and key at those paths.
    bool start(const QString& certificatePath, const QString& keyPath);
    quint16 port() const;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    QList<QByteArray> requestedPaths() const { return m_paths; }
    QList<QByteArray> requestBodies() const { return m_bodies; }
    int failedHandshakes() const { return m_failedHandshakes; }

    // The certificates of a PEM file (a test authority to trust).
    static QList<QSslCertificate> certificates(const QString& pemPath);

private:
    void onReadyRead(QSslSocket* socket);

    QSslServer m_server;
    Responder m_responder;
    QList<QByteArray> m_paths;
    QList<QByteArray> m_bodies;
    int m_failedHandshakes = 0;
};
