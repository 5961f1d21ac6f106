/*
 * Checks the SOAP HTTP transport against a stub HTTP server on the local machine, from the URL it
 * builds to the message it holds after a good, bad or refused reply. Each test gets a fresh
 * transport pointed at the running server. A typical test scripts the server's answer, submits an
 * echo request, waits for responseReady and then reads getResponse or the requests the server
 * recorded. Scripted answers and signal spies have to be in place before submitRequest, because
 * they only act on what happens afterwards.
 */
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <utilsWidgets/soap/qtSoapHttpTransport.h>

#include <QSignalSpy>

using namespace QOV_ztnv7;

namespace {

// The body goes in as raw markup without escaping, so callers pass well-formed XML. The soap
// prefix is bound on the Envelope, which lets a body use soap:Fault without declaring it again.
QByteArray envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// The method is set before its argument, because an argument needs a method element to go under.
QtSoapMessage echoRequest(const QString& word)
{
    QtSoapMessage request;
    request.setMethod(QStringLiteral("Echo"), QStringLiteral("urn:test"));
    request.addMethodArgument(QStringLiteral("word"), QString(), word);
    return request;
}

} // namespace

class CQtSoapHttpTransportTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so no transport
    // carries its last response into the next case.
    void init()
    {
        QVERIFY(m_server.start());
        m_transport = std::make_unique<QtSoapHttpTransport>();
        // The server has to be started first, as the port used here is that of the running server.
        m_transport->setHost(QStringLiteral("127.0.0.1"), int(m_server.port()));
    }
    void cleanup()
    {
        // The transport goes before the server it talks to, so no client is left pointing at a
        // stopped server.
        m_transport.reset();
        m_server.stop();
    }

    // Scheme and port chosen by setHost.
    void hostSettings_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("expectedPort");
        // Port 0 asks for the default of the scheme. QUrl::port() gives -1 when a URL has no port,
        // so expecting 80 and 443 requires setHost to write the default into the URL.
        QTest::newRow("http default") << false << 0 << "http" << 80;
        QTest::newRow("https default") << true << 0 << "https" << 443;
        QTest::newRow("https 8443") << true << 8443 << "https" << 8443;
        QTest::newRow("http 8080") << false << 8080 << "http" << 8080;
    }
    void hostSettings()
    {
        QFETCH(bool, secure);
        QFETCH(int, port);
        QFETCH(QString, scheme);
        QFETCH(int, expectedPort);
        // A separate transport is used because nothing is sent here; only the URL is inspected,
        // and the host name need not resolve.
        QtSoapHttpTransport transport;
        transport.setHost(QStringLiteral("example.invalid"), secure, port);
        QCOMPARE(transport.url().scheme(), scheme);
        QCOMPARE(transport.url().port(), expectedPort);
        QCOMPARE(transport.url().host(), QStringLiteral("example.invalid"));
    }

    // The request is a POST with the SOAP content type, the action as given and the message as body;
    // a 200 reply with a response body is no fault.
    void requestHeadersAndValidReply()
    {
        m_server.enqueueReply(
            CStubHttpServer::Reply::soap(200, envelope("<EchoResponse><EchoResult>hello</EchoResult></EchoResponse>")));
        m_transport->setAction(QStringLiteral("urn:test/Echo"));
        // responseReady is overloaded, so qOverload has to name the signal meant. One spy watches
        // the form that carries the message, the other the form without arguments; a single reply
        // must trigger both, the bare one exactly once.
        QSignalSpy ready(m_transport.get(), qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady));
        QSignalSpy bare(m_transport.get(), qOverload<>(&QtSoapHttpTransport::responseReady));
        m_transport->submitRequest(echoRequest(QStringLiteral("hello")), QStringLiteral("/svc/Echo.asmx"));
        QVERIFY(ready.wait(10000));
        QCOMPARE(bare.count(), 1);

        const CStubHttpServer::Request request = m_server.requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/svc/Echo.asmx"));
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml;charset=utf-8"));
        QCOMPARE(request.header("SOAPAction"), QByteArray("urn:test/Echo"));
        // The body is parsed back instead of compared as bytes, so the check does not depend on
        // prefixes or attribute order in the written text.
        QtSoapMessage sent;
        QVERIFY(sent.setContent(request.body));
        QCOMPARE(sent.method()[QStringLiteral("word")].toString(), QStringLiteral("hello"));

        const QtSoapMessage& response = m_transport->getResponse();
        QVERIFY(!response.isFault());
        QCOMPARE(response.method().name().name(), QStringLiteral("EchoResponse"));
        QCOMPARE(response.returnValue().toString(), QStringLiteral("hello"));
    }

    // An empty action still sends a SOAPAction header, as the empty quoted text.
    void emptyAction()
    {
        m_server.enqueueReply(CStubHttpServer::Reply::soap(200, envelope("<R/>")));
        QSignalSpy ready(m_transport.get(), qOverload<>(&QtSoapHttpTransport::responseReady));
        m_transport->submitRequest(echoRequest(QStringLiteral("x")), QStringLiteral("/"));
        QVERIFY(ready.wait(10000));
        QVERIFY(m_server.requests().last().hasHeader("SOAPAction"));
        // The expected value is two quote characters, so a header that is present but has no value
        // fails too.
        QCOMPARE(m_server.requests().last().header("SOAPAction"), QByteArray("\"\""));
    }

    // Error replies become faults: body read for 404 and for SOAP faults in a 500.
    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("faultCode");
        QTest::addColumn<QString>("faultStringStart");
        // The body element is never closed, so the page is not well-formed XML and the parse error
        // supplies the fault.
        QTest::newRow("404 page") << 404 << QByteArray("text/html") << QByteArray("<html><body>gone</html>")
                                  << int(QtSoapMessage::VersionMismatch) << "XML parse error";
        // This envelope parses, yet a 404 must not pass as a success, so a Client fault is
        // expected. The empty start text means that the fault string is not checked.
        QTest::newRow("404 envelope without fault")
            << 404 << QByteArray("text/xml") << envelope("<R/>") << int(QtSoapMessage::Client) << "";
        QTest::newRow("500 with SOAP fault")
            << 500 << QByteArray("text/xml")
            << envelope("<soap:Fault><faultcode>soap:Server.Busy</faultcode><faultstring>Try later</faultstring>"
                        "</soap:Fault>")
            << int(QtSoapMessage::Server) << "Try later";
        // This page is well-formed XML but no SOAP fault, so the network error is reported
        // instead. Only the start of the text is compared, up to the error number, because the
        // wording after it comes from elsewhere.
        QTest::newRow("500 page")
            << 500 << QByteArray("text/html") << QByteArray("<html>oops</html>") << int(QtSoapMessage::Client)
            << QString("Network transport error (%1): ").arg(int(QNetworkReply::InternalServerError));
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, faultCode);
        QFETCH(QString, faultStringStart);
        CStubHttpServer::Reply reply = CStubHttpServer::Reply::soap(status, body);
        // The assignment replaces the whole header list of the prepared reply, so the row's
        // content type is the one sent.
        reply.headers = {{"Content-Type", contentType}};
        m_server.enqueueReply(reply);
        QSignalSpy ready(m_transport.get(), qOverload<>(&QtSoapHttpTransport::responseReady));
        m_transport->submitRequest(echoRequest(QStringLiteral("x")), QStringLiteral("/"));
        QVERIFY(ready.wait(10000));

        const QtSoapMessage& response = m_transport->getResponse();
        QCOMPARE(int(response.faultCode()), faultCode);
        if (!faultStringStart.isEmpty())
            QVERIFY2(response.faultString().toString().startsWith(faultStringStart),
                     qPrintable(response.faultString().toString()));
        // Exactly one fault code: the 404 page is not given a second one.
        QCOMPARE(response.toXmlString().count(QStringLiteral("<Faultcode")),
                 faultCode == QtSoapMessage::Server ? 0 : 1);
    }

    // A refused connection is a Client fault naming the network error.
    void refusedConnection()
    {
        // This overrides the address set by init, so the stub server is not contacted.
        m_transport->setHost(QStringLiteral("127.0.0.1"), int(CStubHttpServer::refusingPort()));
        QSignalSpy ready(m_transport.get(), qOverload<>(&QtSoapHttpTransport::responseReady));
        m_transport->submitRequest(echoRequest(QStringLiteral("x")), QStringLiteral("/"));
        QVERIFY(ready.wait(10000));
        const QtSoapMessage& response = m_transport->getResponse();
        QCOMPARE(response.faultCode(), QtSoapMessage::Client);
        QVERIFY2(response.faultString().toString().startsWith(
                     QStringLiteral("Network transport error (%1): ").arg(int(QNetworkReply::ConnectionRefusedError))),
                 qPrintable(response.faultString().toString()));
    }

    // Two overlapping requests: each announcement carries the answer of its own reply.
    void overlappingRequests()
    {
        // The answer is computed from the request, so each reply can be matched to its question.
        // The last argument, 400 for slow and 0 for fast, holds the first request's reply back so
        // that the second overtakes it.
        m_server.setResponder([](const CStubHttpServer::Request& request) {
            QtSoapMessage received;
            received.setContent(request.body);
            const QByteArray word = received.method()[QStringLiteral("word")].toString().toUtf8();
            return CStubHttpServer::Reply::soap(
                200, envelope("<EchoResponse><EchoResult>" + word + "</EchoResult></EchoResponse>"),
                word == "slow" ? 400 : 0);
        });
        // The reply pointers serve as identities and are compared but not dereferenced, so the
        // objects need not exist any more when the checks run.
        QList<QPair<QNetworkReply*, QString>> answers;
        connect(m_transport.get(), qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady), this,
                [&](const QtSoapMessage& response) {
                    // The signal has to pass the transport's own response object, not a copy. If
                    // this fails, QCOMPARE leaves the lambda before the append, and the wait for
                    // two answers fails as well.
                    QCOMPARE(&response, &m_transport->getResponse());
                    answers.append({m_transport->networkReply(), response.returnValue().toString()});
                });
        QNetworkReply* slow = m_transport->submitRequest(echoRequest(QStringLiteral("slow")), QStringLiteral("/"));
        QNetworkReply* fast = m_transport->submitRequest(echoRequest(QStringLiteral("fast")), QStringLiteral("/"));
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
        QCOMPARE(answers.at(0), qMakePair(fast, QStringLiteral("fast")));
        QCOMPARE(answers.at(1), qMakePair(slow, QStringLiteral("slow")));
        // getResponse holds the answer announced last, not that of the request submitted last.
        QCOMPARE(m_transport->getResponse().returnValue().toString(), QStringLiteral("slow"));
    }

private:
    // Members are destroyed in reverse order, so the transport would also go before the server
    // without cleanup.
    CStubHttpServer m_server;
    std::unique_ptr<QtSoapHttpTransport> m_transport;
};

// The moc file included after this holds the meta-object code of the Q_OBJECT class above, so it
// has to come after the class definition.
QOV_TEST_GUILESS_MAIN(CQtSoapHttpTransportTest)
#include "tst_qtSoapHttpTransport.moc"
