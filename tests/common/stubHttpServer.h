#pragma once

// A scripted HTTP/1.1 server for tests, listening on 127.0.0.1 on a port the
// system chooses. Each incoming request takes the next queued reply (or the
// default reply when the queue is empty); every request is recorded. Every
// reply closes its connection.
//
//   CStubHttpServer server;
//   QVERIFY(server.start());
//   server.enqueueReply(CStubHttpServer::Reply::soap(200, body));
//   ... send to server.url("/path") ...
//   QTRY_COMPARE(server.requests().size(), 1);

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

class CStubHttpServer final : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;             // wait before answering
        bool dropConnection = false; // close the connection without a reply
        bool silent = false;         // never answer; the connection stays open
        // After the headers, this many filler bytes in place of `body`,
        // written as the client takes them and never held in memory;
        // kEndless: no Content-Length, and no end. With trickleMs, one small
        // piece every trickleMs milliseconds instead.
        qint64 streamedBytes = 0;
        int trickleMs = 0;
        static constexpr qint64 kEndless = -1;

        static Reply soap(int status, const QByteArray& body, int delayMs = 0);
        static Reply html(int status, const QByteArray& body);
        static Reply streamed(qint64 bytes, int trickleMs = 0);
        static Reply silence();
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // First header of that name (case-insensitive); null when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    explicit CStubHttpServer(QObject* parent = nullptr);
    ~CStubHttpServer() override;

    bool start();
    void stop();
    quint16 port() const;
    QUrl url(const QString& path = QString()) const;

    void enqueueReply(const Reply& reply);
    void setDefaultReply(const Reply& reply);
    // Answers requests that find the queue empty, in place of the default reply.
    void setResponder(std::function<Reply(const Request&)> responder);
    QList<Request> requests() const;

    // A loopback port with nothing listening: connections are refused.
    static quint16 refusingPort();

signals:
    void requestReceived(int index);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);
    void stream(QTcpSocket* socket, qint64 bytes, int trickleMs);

    QTcpServer m_server;
    QList<Reply> m_queue;
    Reply m_defaultReply;
    std::function<Reply(const Request&)> m_responder;
    QList<Request> m_requests;
};
