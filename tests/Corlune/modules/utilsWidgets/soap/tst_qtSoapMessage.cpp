/*
 * Checks the SOAP message class in both directions without a network. Built messages are written
 * with toXmlString and read again by a namespace-aware QDomDocument, which judges the text
 * independently of the class; replies go in through setContent and are read back through method,
 * returnValue and the fault accessors. Each test makes its own message, but the namespace prefixes
 * live in a registry shared by the whole process, so a prefix has to be registered before the
 * message that needs it is written.
 */
#include <qovTestSupport.h>

#include <utilsWidgets/soap/qtSoapMessage.h>

#include <QDomDocument>

using namespace QOV_ztnv7;

namespace {

const QString kEnvelopeUri = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSchemaInstanceUri = QStringLiteral("http://www.w3.org/1999/XMLSchema-instance");

// No XML declaration is written, because one may only stand at the very start of a document and
// some tests put their own text in front.
QByteArray envelope(const QByteArray& body)
{
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body
           + "</soap:Body></soap:Envelope>";
}

// The code is plain element text, so a prefix inside it, such as x: or SOAP-ENV:, need not be
// declared for the reply to be well-formed XML.
QByteArray faultReply(const QByteArray& code)
{
    return envelope("<soap:Fault><faultcode>" + code
                    + "</faultcode><faultstring>Busy now</faultstring>"
                      "<detail>later</detail></soap:Fault>");
}

} // namespace

class CQtSoapMessageTest : public QObject
{
    Q_OBJECT
private slots:
    // A new message writes only the Envelope with its two attributes; reading method() adds an empty Body.
    void emptyMessageText()
    {
        QtSoapMessage message;
        QDomDocument written;
        // The second argument turns namespace processing on. Without it the prefix, localName and
        // namespaceURI checks below would find nothing to compare.
        QVERIFY(written.setContent(message.toXmlString(), true));
        const QDomElement root = written.documentElement();
        QCOMPARE(root.prefix(), QStringLiteral("SOAP-ENV"));
        QCOMPARE(root.localName(), QStringLiteral("Envelope"));
        QCOMPARE(root.namespaceURI(), kEnvelopeUri);
        QCOMPARE(root.attributeNS(kEnvelopeUri, QStringLiteral("encodingStyle")),
                 QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
        // This is a namespace declaration and not a value to look up with attributeNS, so it is
        // searched for in the raw text.
        QVERIFY(message.toXmlString().contains(QStringLiteral("xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\"")));
        QVERIFY(!root.hasChildNodes());
        QVERIFY(!message.toXmlString().startsWith(QStringLiteral("<?xml")));

        // This call has to come after the check for no child nodes, since it changes the message:
        // the answer is invalid, but a Body now exists.
        QVERIFY(!message.method().isValid());
        QVERIFY(written.setContent(message.toXmlString(), true));
        QCOMPARE(written.documentElement().firstChildElement().prefix(), QStringLiteral("SOAP-ENV"));
        QCOMPARE(written.documentElement().firstChildElement().localName(), QStringLiteral("Body"));
    }

    // A method call writes its arguments in call order with their xsd types, and parses back.
    void methodRequestText()
    {
        // The registration has to precede toXmlString, which takes the prefix for urn:m from the
        // registry.
        QtSoapNamespaces::instance().registerNamespace(QStringLiteral("m"), QStringLiteral("urn:m"));
        QtSoapMessage message;
        message.setMethod(QStringLiteral("Call"), QStringLiteral("urn:m"));
        // The text contains characters with a meaning in XML. The writer has to escape them, or
        // the document below would not parse or would give another text.
        message.addMethodArgument(QStringLiteral("a"), QStringLiteral("urn:m"), QStringLiteral("text & <more>"));
        // The C++ type of the value decides the xsd type: the bool is written as the word true
        // with xsd:boolean, the number 42 with xsd:int.
        message.addMethodArgument(QStringLiteral("b"), QString(), true, 0);
        message.addMethodArgument(QStringLiteral("c"), QString(), 42);

        QDomDocument written;
        QVERIFY(written.setContent(message.toXmlString(), true));
        // The first step down from the Envelope reaches the Body, the second the method element.
        const QDomElement method = written.documentElement().firstChildElement().firstChildElement();
        QCOMPARE(method.prefix(), QStringLiteral("m"));
        QCOMPARE(method.localName(), QStringLiteral("Call"));
        QCOMPARE(method.namespaceURI(), QStringLiteral("urn:m"));
        QStringList names;
        QStringList types;
        QStringList texts;
        for (QDomElement e = method.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            names << e.localName();
            types << e.attributeNS(kSchemaInstanceUri, QStringLiteral("type"));
            texts << e.text();
        }
        QCOMPARE(names, QStringList({"a", "b", "c"}));
        QCOMPARE(types, QStringList({"xsd:string", "xsd:boolean", "xsd:int"}));
        QCOMPARE(texts, QStringList({"text & <more>", "true", "42"}));

        QtSoapMessage parsed;
        QVERIFY(parsed.setContent(message.toXmlString().toUtf8()));
        QCOMPARE(parsed.method().name().name(), QStringLiteral("Call"));
        // The argument was added as a in urn:m but is found by A without a URI: the lookup ignores
        // case, and a key without a URI matches by name alone.
        QCOMPARE(parsed.method()[QStringLiteral("A")].toString(), QStringLiteral("text & <more>"));
        QVERIFY(!parsed.isFault());
    }

    // An argument before any method warns and leaves the message as it was.
    void argumentWithoutMethod()
    {
        QtSoapMessage message;
        const QString before = message.toXmlString();
        // The expected warning has to be announced before the call that causes it. Qt Test fails
        // the test if it does not arrive, and the text shows the name as URI, colon, local name.
        QTest::ignoreMessage(QtWarningMsg, "Attempted to add argument (urn:q:x) without first setting method");
        message.addMethodArgument(new QtSoapSimpleType(QtSoapQName(QStringLiteral("x"), QStringLiteral("urn:q")), 1));
        QVERIFY(!message.method().isValid());
        QVERIFY(message.toXmlString() != before); // only the empty Body that method() created
        QDomDocument written;
        QVERIFY(written.setContent(message.toXmlString(), true));
        // The Body is there but empty, which proves that the refused argument was not placed
        // directly under it.
        QVERIFY(!written.documentElement().firstChildElement().hasChildNodes());
    }

    // Fault calls append; faultCode reads the first code; building a method clears the fault.
    void builtFaults()
    {
        QtSoapMessage message;
        message.setFaultCode(QtSoapMessage::Client);
        // The second code does not replace the first, so faultCode still answers Client below.
        message.setFaultCode(QtSoapMessage::Server);
        message.setFaultString(QStringLiteral("went wrong"));
        QCOMPARE(message.faultCode(), QtSoapMessage::Client);
        QVERIFY(message.isFault());
        QCOMPARE(message.faultString().toString(), QStringLiteral("went wrong"));

        // A message carries either a call or a fault; setting a method on a faulty message makes
        // it usable as a request again.
        message.setMethod(QStringLiteral("Again"));
        QVERIFY(!message.isFault());
        QCOMPARE(message.method().name().name(), QStringLiteral("Again"));
    }

    // Fault codes of replies: the part before '.', without prefix and case.
    void replyFaultCodes_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("expected");
        // Cutting the prefix leaves Server.Busy, and the part before the dot is Server.
        QTest::newRow("server with subcode") << QByteArray("SOAP-ENV:Server.Busy") << int(QtSoapMessage::Server);
        QTest::newRow("lower-case client") << QByteArray("soap:client") << int(QtSoapMessage::Client);
        QTest::newRow("version mismatch") << QByteArray("VersionMismatch") << int(QtSoapMessage::VersionMismatch);
        QTest::newRow("must understand") << QByteArray("x:MustUnderstand") << int(QtSoapMessage::MustUnderstand);
        // Receiver is none of the four known codes, so it maps to Other.
        QTest::newRow("anything else") << QByteArray("soap:Receiver") << int(QtSoapMessage::Other);
    }
    void replyFaultCodes()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, expected);
        QtSoapMessage reply;
        QVERIFY(reply.setContent(faultReply(code)));
        QCOMPARE(int(reply.faultCode()), expected);
        // isFault goes by the code, not by the presence of a Fault element: the soap:Receiver
        // reply contains one, yet isFault is false. Its fault string and detail can still be read,
        // as the next two checks show.
        QCOMPARE(reply.isFault(), expected != QtSoapMessage::Other);
        QCOMPARE(reply.faultString().toString(), QStringLiteral("Busy now"));
        QCOMPARE(reply.faultDetail().toString(), QStringLiteral("later"));
    }

    // Replies that are not SOAP become VersionMismatch faults with the reason.
    void parseFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("faultString");
        QTest::addColumn<QString>("detailName");
        QTest::addColumn<QString>("detail");
        // The body tag is never closed, so the XML parser gives up. The detail column stays empty
        // because that text is matched by a pattern further down.
        QTest::newRow("not XML") << QByteArray("<html><body>Not Found</html>") << "XML parse error"
                                 << "ParseError"
                                 << "";
        // The message names the root twice, both times without its prefix x.
        QTest::newRow("root not Envelope")
            << QByteArray("<x:Root xmlns:x=\"urn:r\"><Body/></x:Root>") << "SOAP structure invalid"
            << "extra"
            << "root element \"Root\"/\"Root\" is not envelope";
        QTest::newRow("header only") << QByteArray("<e:Envelope xmlns:e=\"" + kEnvelopeUri.toLatin1()
                                                   + "\"><e:Header/></e:Envelope>")
                                     << "SOAP structure invalid"
                                     << "extra"
                                     << "mandatory body element missing";
        QTest::newRow("empty envelope") << QByteArray("<e:Envelope xmlns:e=\"" + kEnvelopeUri.toLatin1() + "\"/>")
                                        << "SOAP structure invalid"
                                        << "extra"
                                        << "mandatory body element missing";
        // Name and Body are right here, so the foreign namespace alone causes the rejection.
        QTest::newRow("other namespace") << QByteArray("<e:Envelope xmlns:e=\"urn:other\"><e:Body/></e:Envelope>")
                                         << "SOAP structure invalid"
                                         << "extra"
                                         << "Unsupported namespace for envelope element";
        // The first node is the comment, which has no name, hence the two empty names. A complete
        // envelope follows, but it is not looked for behind a comment.
        QTest::newRow("comment first") << QByteArray("<!-- c -->") + envelope("<R/>") << "SOAP structure invalid"
                                       << "extra"
                                       << "root element \"\"/\"\" is not envelope";
    }
    void parseFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, faultString);
        QFETCH(QString, detailName);
        QFETCH(QString, detail);
        QtSoapMessage reply;
        // A failed setContent does not leave the message empty: it returns false and turns the
        // message into a fault that explains why.
        QVERIFY(!reply.setContent(bytes));
        QCOMPARE(reply.faultCode(), QtSoapMessage::VersionMismatch);
        QCOMPARE(reply.faultString().toString(), faultString);

        // Details sit under Faultdetail in the written message.
        QDomDocument written;
        QVERIFY(written.setContent(reply.toXmlString(), true));
        // If the element is missing, item(0) is a null node, and so is its conversion to an
        // element; the next check catches that.
        const QDomElement detailElement = written.elementsByTagName(detailName).item(0).toElement();
        QVERIFY(!detailElement.isNull());
        QCOMPARE(detailElement.parentNode().toElement().localName(), QStringLiteral("Faultdetail"));
        // The input has one line, so the line number is fixed at 1, while the column and the
        // wording before it are left to the parser.
        if (detailName == QLatin1String("ParseError"))
            QVERIFY(detailElement.text().contains(QRegularExpression(QStringLiteral(" at line 1, column \\d+$"))));
        else
            QCOMPARE(detailElement.text(), detail);
    }

    // A processing instruction before the Envelope is fine; method, return value and lookups by text.
    void replyWithDeclaration()
    {
        QtSoapMessage reply;
        QVERIFY(reply.setContent("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + envelope("<R><Value>7</Value></R>")));
        QCOMPARE(reply.method().name().name(), QStringLiteral("R"));
        QCOMPARE(reply.returnValue().name().name(), QStringLiteral("Value"));
        // The element has no type attribute, so its content is read as the text 7 and not as a
        // number.
        QCOMPARE(reply.method()[QStringLiteral("vALUE")].toString(), QStringLiteral("7"));
        QVERIFY(!reply.isFault());
    }

    // A parsed Body that is not a struct does not break later building.
    void oddBodyStaysSound()
    {
        QtSoapMessage reply;
        // An empty Body is accepted as well formed, but it has no child elements that would make
        // it a struct. Setting a fault code afterwards still has to find a place to store it.
        QVERIFY(reply.setContent(envelope("")));
        reply.setFaultCode(QtSoapMessage::Server);
        QCOMPARE(reply.faultCode(), QtSoapMessage::Server);
    }
};

QOV_TEST_GUILESS_MAIN(CQtSoapMessageTest)
#include "tst_qtSoapMessage.moc"
