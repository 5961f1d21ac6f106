// The link between our programs: the bytes on the wire, the envelope, and two
// transports talking over loopback, with peers that break the protocol.

#include <interprocessApi/applicationCommands.h>
#include <interprocessApi/dataExchange.h>
#include <interprocessApi/jsonProtocolData.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/saverProcessFiles.h>
#include <interprocessApi/tcpTransport.h>
#include <interprocessApi/transportMessage.h>

#include <logCapture.h>
#include <qovTestSupport.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSize>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace IPC;

namespace {

const QByteArray kToken = QByteArrayLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QByteArray lengthLE(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(length, bytes.data());
    return bytes;
}

// Longest time the event loop went without running a 1 ms timer while it
// was alive: a blocking read would show as a gap of seconds.
class CLoopHeartbeat
{
public:
    CLoopHeartbeat()
    {
        m_clock.start();
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestGapMs = std::max(m_longestGapMs, m_clock.restart()); });
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestGapMs = 0;
};

// A saver with the token connects to the main program's transport and sends
// one block; true when it arrives.
bool peerWithTheTokenGetsThrough(CTcpTransport& main, const QByteArray& block)
{
    QSignalSpy received(&main, &CTcpTransport::incomingDataReceived);
    CTcpTransport saver(kImageSaverId, kToken);
    if (!saver.open())
        return false;
    saver.setReceiverPort(kMainProgramId, main.port());
    saver.sendData(kMainProgramId, block);
    return QTest::qWaitFor([&received] { return received.count() == 1; }, 5000)
           && received.at(0).at(1).toByteArray() == block;
}

} // namespace

class TestIpcTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void frameGoldenBytes();
    void envelopeGoldenBytes();
    void envelopeRefusals_data();
    void envelopeRefusals();
    void valueTypes_data();
    void valueTypes();
    void frameDecoder_data();
    void frameDecoder();
    void finishedWithoutCodeIsFailure_data();
    void finishedWithoutCodeIsFailure();
    void dictionaryTextRoundTrip();

    void queuedBlocksGoFirstInOrder();
    void portsTakenBeforehandDoNotStopTheLink();
    void hostilePeerIsDropped_data();
    void hostilePeerIsDropped();
    void unprovedConnectionsAreCapped();
    void inputSocketErrorsAreLogged_data();
    void inputSocketErrorsAreLogged();
    void badCommandsDropTheConnection_data();
    void badCommandsDropTheConnection();
    void exchangeRelaysThePeersReports();
    void leftoverTemporaryFiles_data();
    void leftoverTemporaryFiles();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_ipcTransport")};
};

void TestIpcTransport::frameGoldenBytes()
{
    // Frame: little-endian length; message: big-endian UTF-16 name length,
    // name, big-endian block length, block.
    const QByteArray expected = QByteArray::fromHex("0f000000"
                                                    "00000004"
                                                    "00410042"
                                                    "00000003"
                                                    "78797a");
    QCOMPARE(frame(packMessage(QStringLiteral("AB"), "xyz")), expected);
    const std::optional<STransportMessage> back = unpackMessage(expected.mid(4));
    QVERIFY(back);
    QCOMPARE(back->senderId, QStringLiteral("AB"));
    QCOMPARE(back->block, QByteArray("xyz"));
    // Trailing bytes or a cut message are not a message.
    QVERIFY(!unpackMessage(expected.mid(4) + "!"));
    QVERIFY(!unpackMessage(expected.mid(4).chopped(1)));
}

void TestIpcTransport::envelopeGoldenBytes()
{
    const QByteArray expected = "[\n"
                                "    {\n"
                                "        \"_JsonCommandPriority\": 0,\n"
                                "        \"_JsonCommandVersion\": \"7.11.0.566\",\n"
                                "        \"_JsonDataId\": \"CQuitCommand\"\n"
                                "    },\n"
                                "    {\n"
                                "    }\n"
                                "]\n";
    const CJSonProtocolData quit = ApplicationCommand::plainCommand(ApplicationCommand::kQuitCommand);
    QCOMPARE(quit.toByteArray(), expected);
    const std::unique_ptr<CJSonProtocolData> back = CJSonProtocolData::fromByteArray(expected);
    QVERIFY(back);
    QCOMPARE(back->getDataId(), QStringLiteral("CQuitCommand"));
    QCOMPARE(back->getPriority(), 0);
    QCOMPARE(back->keyCount(), 0);
}

void TestIpcTransport::envelopeRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray header =
        R"({"_JsonCommandPriority":0,"_JsonCommandVersion":"7.11.0.566","_JsonDataId":"CQuitCommand"})";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("[{\"_JsonDataId\":");
    QTest::newRow("object at the top") << QByteArray("{}");
    QTest::newRow("three elements") << QByteArray("[" + header + ",{},{}]");
    QTest::newRow("one element") << QByteArray("[" + header + "]");
    QTest::newRow("no priority") << QByteArray(
        R"([{"_JsonCommandVersion":"7.11.0.566","_JsonDataId":"CQuitCommand"},{}])");
    QTest::newRow("other version") << QByteArray(
        R"([{"_JsonCommandPriority":0,"_JsonCommandVersion":"7.10.0.1","_JsonDataId":"CQuitCommand"},{}])");
    QTest::newRow("empty kind") << QByteArray(
        R"([{"_JsonCommandPriority":0,"_JsonCommandVersion":"7.11.0.566","_JsonDataId":""},{}])");
}

void TestIpcTransport::envelopeRefusals()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!CJSonProtocolData::fromByteArray(bytes));
}

void TestIpcTransport::valueTypes_data()
{
    QTest::addColumn<QByteArray>("payloadValue");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text") << QByteArray(R"("a b")") << QVariant(QStringLiteral("a b"));
    QTest::newRow("whole number") << QByteArray("90") << QVariant(qlonglong(90));
    QTest::newRow("number") << QByteArray("12.5") << QVariant(12.5);
    QTest::newRow("flag") << QByteArray("true") << QVariant(true);
    QTest::newRow("list of texts") << QByteArray(R"(["a","b"])") << QVariant(QStringList{"a", "b"});
    // Shapes the protocol never uses come back as nothing, so a peer cannot
    // make us build other types (a [type id, data] pair included).
    QTest::newRow("type id and data") << QByteArray(R"([21,"AAAAAQAAAAE="])") << QVariant();
    QTest::newRow("object") << QByteArray(R"({"x":1})") << QVariant();
    QTest::newRow("null") << QByteArray("null") << QVariant();
}

void TestIpcTransport::valueTypes()
{
    QFETCH(QByteArray, payloadValue);
    QFETCH(QVariant, expected);
    const QByteArray bytes =
        R"([{"_JsonCommandPriority":0,"_JsonCommandVersion":"7.11.0.566","_JsonDataId":"CFileProcessCommand"},{"k":)"
        + payloadValue + "}]";
    const std::unique_ptr<CJSonProtocolData> data = CJSonProtocolData::fromByteArray(bytes);
    QVERIFY(data);
    bool present = false;
    QCOMPARE(data->getKey("k", &present), expected);
    QVERIFY(present);
    data->getKey("missing", &present);
    QVERIFY(!present);

    // Writing refuses the same shapes.
    CJSonProtocolData out(QStringLiteral("CFileProcessCommand"));
    QVERIFY(!out.addKey("size", QSize(3, 4)));
    QVERIFY(!out.addKey("", 1));
    QCOMPARE(out.keyCount(), 0);
    QVERIFY(out.addKey("list", QStringList{"x"}));
    QCOMPARE(CJSonProtocolData::fromByteArray(out.toByteArray())->getKey("list"), QVariant(QStringList{"x"}));
}

void TestIpcTransport::frameDecoder_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<bool>("failed");
    const QByteArray one = lengthLE(3) + "abc";
    const QByteArray two = lengthLE(2) + "de";
    QList<QByteArray> byteByByte;
    for (char c : one)
        byteByByte.append(QByteArray(1, c));
    QTest::newRow("byte by byte") << byteByByte << QList<QByteArray>{"abc"} << false;
    QTest::newRow("two in a burst") << QList<QByteArray>{one + two} << QList<QByteArray>{"abc", "de"} << false;
    QTest::newRow("zero length skipped") << QList<QByteArray>{lengthLE(0) + one} << QList<QByteArray>{"abc"} << false;
    QTest::newRow("half a frame") << QList<QByteArray>{one.left(5)} << QList<QByteArray>{} << false;
    QTest::newRow("4 GiB length") << QList<QByteArray>{lengthLE(0xFFFFFFFFu)} << QList<QByteArray>{} << true;
    QTest::newRow("at the cap") << QList<QByteArray>{lengthLE(kMaxFrameBytes)} << QList<QByteArray>{} << true;
    QTest::newRow("a frame, then over the cap")
        << QList<QByteArray>{one + lengthLE(kMaxFrameBytes + 1)} << QList<QByteArray>{"abc"} << true;
}

void TestIpcTransport::frameDecoder()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(bool, failed);
    CFrameDecoder decoder(kMaxFrameBytes);
    QList<QByteArray> got;
    for (const QByteArray& piece : pieces) {
        decoder.append(piece);
        while (std::optional<QByteArray> payload = decoder.takeFrame())
            got.append(*payload);
    }
    QCOMPARE(got, frames);
    QCOMPARE(decoder.failed(), failed);
}

void TestIpcTransport::finishedWithoutCodeIsFailure_data()
{
    QTest::addColumn<QByteArray>("codeMember");
    QTest::addColumn<int>("expected");
    QTest::newRow("saved") << QByteArray(R"(,"ErrorCode":0)") << int(ApplicationCommand::NoError);
    QTest::newRow("canceled") << QByteArray(R"(,"ErrorCode":7)") << int(ApplicationCommand::OperationCanceled);
    QTest::newRow("no code") << QByteArray() << int(ApplicationCommand::ProcessingError);
    QTest::newRow("text code") << QByteArray(R"(,"ErrorCode":"0")") << int(ApplicationCommand::ProcessingError);
    QTest::newRow("code out of range") << QByteArray(R"(,"ErrorCode":42)") << int(ApplicationCommand::ProcessingError);
}

void TestIpcTransport::finishedWithoutCodeIsFailure()
{
    QFETCH(QByteArray, codeMember);
    QFETCH(int, expected);
    const QByteArray bytes = R"([{"_JsonCommandPriority":0,"_JsonCommandVersion":"7.11.0.566",)"
                             R"("_JsonDataId":"CFileProcessingFinishedCommand"},{"OutputFileName":"/x.jpg")"
                             + codeMember + "}]";
    const std::unique_ptr<CJSonProtocolData> finished = CJSonProtocolData::fromByteArray(bytes);
    QVERIFY(finished);
    QCOMPARE(int(ApplicationCommand::finishedErrorCode(*finished)), expected);
}

void TestIpcTransport::dictionaryTextRoundTrip()
{
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("Exposure", Qov::Value(0.5));
    dictionary.SetValueForKey("ColorRenderingType", Qov::Value("DefaultBW"));
    const QString text = ApplicationCommand::dictionaryToString(dictionary);
    QVERIFY(!text.isEmpty());
    const std::optional<Qov::Dictionary> back = ApplicationCommand::dictionaryFromString(text);
    QVERIFY(back);
    QCOMPARE(ApplicationCommand::dictionaryToString(*back), text);
    QCOMPARE(ApplicationCommand::dictionaryToString(Qov::Dictionary()), QString());
    QVERIFY(ApplicationCommand::dictionaryFromString(QString())->Count() == 0);
    // Code is not data.
    QVERIFY(!ApplicationCommand::dictionaryFromString(QStringLiteral("Dictionary = os.execute('true')")));
}

void TestIpcTransport::queuedBlocksGoFirstInOrder()
{
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    QSignalSpy sent(&main, &CTcpTransport::dataWasSent);
    // Sent before the saver exists: they wait for its hello.
    main.sendData(kImageSaverId, "first");
    main.sendData(kImageSaverId, "second block");
    main.sendData(kMainProgramId, "to ourselves: never sent");
    main.sendData(kImageSaverId, QByteArray());

    CTcpTransport saver(kImageSaverId, kToken);
    QVERIFY(saver.open());
    QVERIFY(saver.port() != main.port());
    QSignalSpy received(&saver, &CTcpTransport::incomingDataReceived);
    saver.setReceiverPort(kMainProgramId, main.port());
    saver.sendData(kMainProgramId, "hello from the saver");
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("first"));
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("second block"));
    QCOMPARE(received.at(0).at(0).toString(), kMainProgramId);
    // Each block counts with its 4-byte length, as it travels in its message.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(1).toLongLong(), qint64(4 + 5));
    QCOMPARE(sent.at(1).at(1).toLongLong(), qint64(4 + 12));

    main.sendData(kImageSaverId, "third");
    QTRY_COMPARE(received.count(), 3);
    QCOMPARE(received.at(2).at(1).toByteArray(), QByteArray("third"));
    QVERIFY(main.isPeerConnected(kImageSaverId));
    // The port key now names the port each listens on.
    QCOMPARE(QOV_ztnv7::CSettings().value(kServerPortKeyPrefix + kMainProgramId).toInt(), int(main.port()));
}

void TestIpcTransport::portsTakenBeforehandDoNotStopTheLink()
{
    // Somebody (another user, in life) holds the ports that were the link's
    // defaults and the ones after them, and the stored port: the link still
    // listens, at a port the system gave it from its own range, and writes
    // it where the user's programs look, for the user's eyes only.
    std::vector<std::unique_ptr<QTcpServer>> squatters;
    for (quint16 port = 10501; port < 10501 + 200; ++port) {
        auto squatter = std::make_unique<QTcpServer>();
        if (squatter->listen(QHostAddress::LocalHost, port))
            squatters.push_back(std::move(squatter));
    }
    QVERIFY(squatters.size() > 150);
    QOV_ztnv7::CSettings().setValue(kServerPortKeyPrefix + kMainProgramId, 10501);
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    QVERIFY(range.open(QIODevice::ReadOnly));
    const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
    QCOMPARE(bounds.size(), 2);

    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    QVERIFY2(main.port() >= bounds.at(0).toInt() && main.port() <= bounds.at(1).toInt(),
             qPrintable(QString::number(main.port())));
    QCOMPARE(QOV_ztnv7::CSettings().value(kServerPortKeyPrefix + kMainProgramId).toInt(), int(main.port()));
    const QString portFile = CTcpTransport::portFilePath(kMainProgramId);
    QVERIFY(!portFile.isEmpty());
    QFile written(portFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toInt(), int(main.port()));
    QCOMPARE(written.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(peerWithTheTokenGetsThrough(main, "through"));
}

void TestIpcTransport::hostilePeerIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray goodHello = frame(packMessage(kImageSaverId, packHello(SHello{kToken, 0})));
    QTest::newRow("silence, no token") << QByteArray() << "no token in time";
    QTest::newRow("wrong token") << frame(packMessage(kImageSaverId, packHello(SHello{QByteArray(64, 'x'), 0})))
                                 << "the session token was not proved";
    QTest::newRow("a command before the token") << frame(
        packMessage(kImageSaverId, ApplicationCommand::plainCommand(ApplicationCommand::kQuitCommand).toByteArray()))
                                                << "the session token was not proved";
    QTest::newRow("4 GiB length") << QByteArray(lengthLE(0xFFFFFFFFu) + "xx") << "frame over the size limit";
    // Before the token a frame may be no larger than a hello: a frame the
    // link would take later is refused at its length, its bytes never read.
    QTest::newRow("a 10 MiB frame before the token")
        << QByteArray(lengthLE(kMaxFrameBytes - 1) + QByteArray(256 * 1024, 'x')) << "frame over the size limit";
    QTest::newRow("a whole 1 KiB frame before the token")
        << QByteArray(lengthLE(1024) + QByteArray(1024, 'x')) << "frame over the size limit";
    QTest::newRow("4 GiB length after the token")
        << QByteArray(goodHello + lengthLE(0xFFFFFFFFu)) << "frame over the size limit";
    QTest::newRow("half a frame then silence")
        << QByteArray(goodHello + lengthLE(100) + "only a part") << "frame left incomplete";
    QTest::newRow("bytes that are no message")
        << QByteArray(goodHello + lengthLE(3) + "???") << "not a transport message";
}

void TestIpcTransport::hostilePeerIsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    QSignalSpy errors(&main, &CTcpTransport::readingErrorOccurred);
    QSignalSpy received(&main, &CTcpTransport::incomingDataReceived);
    CLoopHeartbeat heartbeat;

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, main.port());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(bytes);
    peer.flush();
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QAbstractSocket::UnconnectedState, 15000);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toString(), reason);
    QCOMPARE(received.count(), 0);
    // The wait for the slow peer never held up the event loop (a blocking
    // read would have stopped it for seconds).
    QVERIFY2(heartbeat.longestGapMs() < 2000, qPrintable(QString::number(heartbeat.longestGapMs())));

    // A well-behaved peer still gets through afterwards.
    QSignalSpy connected(&main, &CTcpTransport::peerConnected);
    QVERIFY(peerWithTheTokenGetsThrough(main, "still listening"));
    QCOMPARE(connected.count(), 1);
}

// A flood of connections that never prove the token: only the newest few are
// kept, each older one is dropped as the next arrives, and a peer with the
// token still gets through.
void TestIpcTransport::unprovedConnectionsAreCapped()
{
    constexpr int kFlood = 200;
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    QSignalSpy errors(&main, &CTcpTransport::readingErrorOccurred);
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& socket = *flood.back();
        socket.connectToHost(QHostAddress::LocalHost, main.port());
        // One by one, so none waits in the system's queue of the listener.
        QTRY_VERIFY(socket.state() == QAbstractSocket::ConnectedState);
        // Half a hello's length: nothing the transport could act on.
        socket.write(lengthLE(100).left(2));
    }
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= kFlood - kMaxUnprovedConnections, 20000);
    for (const QList<QVariant>& error : std::as_const(errors)) {
        QCOMPARE(error.at(0).toString(), QString());
        QCOMPARE(error.at(1).toString(), QStringLiteral("too many connections without the token"));
    }

    QVERIFY(peerWithTheTokenGetsThrough(main, "through the flood"));
}

void TestIpcTransport::inputSocketErrorsAreLogged_data()
{
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    QTest::addColumn<QString>("logged"); // empty: no line
    QTest::newRow("network error") << QAbstractSocket::NetworkError << "Input connection socket error: 7 (";
    QTest::newRow("out of resources") << QAbstractSocket::SocketResourceError << "Input connection socket error: 4 (";
    // The peer's close is its end of the link, not an error of it.
    QTest::newRow("peer closed") << QAbstractSocket::RemoteHostClosedError << "";
}

// An error of a connection the peer opened to us is logged with its number
// and the socket's text.
void TestIpcTransport::inputSocketErrorsAreLogged()
{
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(QString, logged);
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, main.port());
    QVERIFY(peer.waitForConnected(5000));
    QTcpSocket* accepted = nullptr;
    QTRY_VERIFY((accepted = main.findChild<QTcpSocket*>()) != nullptr);
    m_log.newLines();
    emit accepted->errorOccurred(error);
    const QStringList lines = m_log.newLines().filter(QStringLiteral("Input connection socket error"));
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().contains(QStringLiteral(" ERROR ")) && lines.constFirst().contains(logged),
                 qPrintable(lines.constFirst()));
    }
}

void TestIpcTransport::badCommandsDropTheConnection_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("bad JSON") << QByteArray("[{not json");
    QTest::newRow("unknown type") << QByteArray(
        R"([{"_JsonCommandPriority":0,"_JsonCommandVersion":"7.11.0.566","_JsonDataId":"CFormatDisk"},{}])");
}

void TestIpcTransport::badCommandsDropTheConnection()
{
    QFETCH(QByteArray, block);
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    CDataExchange exchange(&main, kImageSaverId);
    QSignalSpy commands(&exchange, &CDataExchange::commandReceived);
    QSignalSpy errors(&exchange, &CDataExchange::readingErrorOccurred);

    CTcpTransport saver(kImageSaverId, kToken);
    QVERIFY(saver.open());
    saver.setReceiverPort(kMainProgramId, main.port());
    saver.sendData(kMainProgramId, ApplicationCommand::progressCommand(50, 0, 1).toByteArray());
    saver.sendData(kMainProgramId, block);
    saver.sendData(kMainProgramId, ApplicationCommand::progressCommand(60, 0, 1).toByteArray());
    QTRY_COMPARE(errors.count(), 1);
    QTRY_VERIFY(!main.isPeerConnected(kImageSaverId));
    // The good command before the bad one came through; nothing after it.
    QCOMPARE(commands.count(), 1);
    QTest::qWait(100);
    QCOMPARE(commands.count(), 1);
    // Logged at error level, with the reason the connection was dropped for.
    const QString reason = errors.at(0).at(0).toString();
    QVERIFY(!reason.isEmpty());
    const QStringList logged =
        m_log.newLines().filter(QStringLiteral("IPC::CDataExchange::onReadingErrorOccurred: IPC reading error occurred: ")
                                + reason);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.at(0).contains(QStringLiteral(" ERROR ")), qPrintable(logged.at(0)));
}

// What the transport tells about the peer reaches the layer above without the
// peer's name, errors logged; about anyone else, or from a transport the
// exchange was bound to before, nothing does.
void TestIpcTransport::exchangeRelaysThePeersReports()
{
    CTcpTransport main(kMainProgramId, kToken);
    QVERIFY(main.open());
    CDataExchange exchange(nullptr, kImageSaverId);
    QSignalSpy sent(&exchange, &CDataExchange::dataWasSent);
    QSignalSpy sendingErrors(&exchange, &CDataExchange::sendingErrorOccurred);
    QSignalSpy readingErrors(&exchange, &CDataExchange::readingErrorOccurred);
    const CJSonProtocolData progress = ApplicationCommand::progressCommand(50, 0, 1);
    m_log.newLines();

    // Unbound: the command goes nowhere, and says so.
    exchange.sendCommand(progress);
    QCOMPARE(m_log.countNew(QStringLiteral("no transport to send CProcessingProgressCommand")), 1);

    exchange.setTransport(&main);
    CTcpTransport saver(kImageSaverId, kToken);
    QVERIFY(saver.open());
    QSignalSpy received(&saver, &CTcpTransport::incomingDataReceived);
    saver.setReceiverPort(kMainProgramId, main.port());
    saver.sendData(kMainProgramId, progress.toByteArray()); // its hello tells its port
    exchange.sendCommand(progress);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toLongLong(), qint64(progress.toByteArray().size() + 4));

    emit main.sendingErrorOccurred(kImageSaverId, QStringLiteral("Connection refused"));
    emit main.sendingErrorOccurred(QStringLiteral("SomebodyElse"), QStringLiteral("Connection refused"));
    emit main.readingErrorOccurred(QString(), QStringLiteral("no token in time"));
    QCOMPARE(sendingErrors.count(), 1);
    QCOMPARE(sendingErrors.at(0).at(0).toString(), QStringLiteral("Connection refused"));
    QCOMPARE(readingErrors.count(), 0);
    const QStringList lines = m_log.newLines();
    const QStringList logged = lines.filter(
        QStringLiteral("IPC::CDataExchange::onSendingErrorOccurred: IPC sending error occurred: Connection refused"));
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.at(0).contains(QStringLiteral(" ERROR ")), qPrintable(logged.at(0)));
    QCOMPARE(lines.filter(QStringLiteral("IPC reading error occurred")).size(), 0);

    // Bound elsewhere: the old transport's reports stay there.
    CTcpTransport other(kMainProgramId, kToken);
    exchange.setTransport(&other);
    emit main.sendingErrorOccurred(kImageSaverId, QStringLiteral("Connection refused"));
    emit main.dataWasSent(kImageSaverId, 10);
    QCOMPARE(sendingErrors.count(), 1);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(exchange.transport(), &other);
}

// Temporary files beside a target: those of one writer go with
// removeUnfinishedSaveFiles(pid); those whose writer no longer runs go with
// removeOrphanedSaveFiles; a running writer's file, another target's file
// and a name without a writer stay.
void TestIpcTransport::leftoverTemporaryFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removedAsOrphan");
    QTest::addColumn<bool>("removedAsDeadWritersFile");
    // {ended}: a writer that has ended, {self}: this running process.
    QTest::newRow("ended writer") << ".out.jpg.qovsave-{ended}-AbC123.jpg" << true << true;
    // {zombie}: a writer that has ended and that its parent has not collected yet.
    QTest::newRow("ended writer not collected") << ".out.jpg.qovsave-{zombie}-AbC123.jpg" << true << false;
    QTest::newRow("running writer") << ".out.jpg.qovsave-{self}-AbC123.jpg" << false << false;
    QTest::newRow("another target") << ".other.jpg.qovsave-{ended}-AbC123.jpg" << false << false;
    QTest::newRow("no writer in the name") << ".out.jpg.qovsave-x-AbC123.jpg" << false << false;
    QTest::newRow("the target itself") << "out.jpg" << false << false;
}

void TestIpcTransport::leftoverTemporaryFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, removedAsOrphan);
    QFETCH(bool, removedAsDeadWritersFile);
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    // A child that ends at once and stays a zombie until it is waited for.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    QVERIFY(zombie > 0);
    const auto collect = qScopeGuard([zombie] { ::waitpid(zombie, nullptr, 0); });
    QTRY_VERIFY(QovTest::readFile(QStringLiteral("/proc/%1/stat").arg(zombie)).contains(") Z "));
    const QString folder = QovTest::scratchFolder(QStringLiteral("leftovers"));
    const QString target = folder + QStringLiteral("/out.jpg");
    const QString file = folder + QLatin1Char('/')
                         + QString(name)
                               .replace(QStringLiteral("{ended}"), QString::number(endedPid))
                               .replace(QStringLiteral("{zombie}"), QString::number(zombie))
                               .replace(QStringLiteral("{self}"), QString::number(QCoreApplication::applicationPid()));

    for (const bool byPid : {true, false}) {
        QVERIFY(QovTest::writeFile(file, "partial"));
        const int removed = byPid ? removeUnfinishedSaveFiles(target, endedPid) : removeOrphanedSaveFiles(target);
        const bool expected = byPid ? removedAsDeadWritersFile : removedAsOrphan;
        QCOMPARE(removed, expected ? 1 : 0);
        QCOMPARE(QFile::exists(file), !expected);
    }
}

QOV_TEST_GUILESS_MAIN(TestIpcTransport)
#include "tst_ipcTransport.moc"
