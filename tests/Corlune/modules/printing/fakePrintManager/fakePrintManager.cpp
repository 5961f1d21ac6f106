// A stand-in for the print manager program that speaks the print link and
// records what arrives, for the print sender's tests. The mode comes from
// QOV_FAKE_PRINT_MODE: "record" (default) answers a show command with print
// sizes and keeps each image; "stall" connects and never reads; "garbage"
// asks for an impossible print size. With QOV_FAKE_PRINT_GATE set it
// connects only once that file exists.

#include <interprocessApi/printLinkData.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

using namespace PrintingGlobalData;

namespace {

// Asks the socket only for what is still missing, so bytes of the next command stay buffered there
// for the next call. Gives false when nothing arrives for 10 s or the link closes; out then holds
// the part that came. A size of 0 succeeds at once with an empty out, as for an image without a
// name.
bool readExactly(QLocalSocket& socket, qint64 size, QByteArray& out)
{
    out.clear();
    while (out.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            return false;
        out += socket.read(size - out.size());
    }
    return true;
}

// The file is created on first use and closed on return, so a test that polls it sees each record
// as soon as it was appended.
void appendTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(bytes);
}

// The wait and the pause after each chunk make it likely that the receiver gets the chunks in
// separate reads instead of one merged block.
void sendInChunks(QLocalSocket& socket, const QList<QByteArray>& chunks)
{
    for (const QByteArray& chunk : chunks) {
        socket.write(chunk);
        socket.waitForBytesWritten(1000);
        QThread::msleep(30);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // process() ends the program on an option it does not know, so each option the sender passes
    // has to be registered here.
    for (const QString& option : {kStandaloneCrashFlagOption, kManagerToSenderServerNameOption,
                                  kSenderToManagerServerNameOption, QStringLiteral("preferencesFile")})
        parser.addOption({option, option, QStringLiteral("value")});
    parser.process(app);
    const QByteArray mode = qgetenv("QOV_FAKE_PRINT_MODE");
    const QString folder = QString::fromLocal8Bit(qgetenv("QOV_FAKE_PRINT_DIR"));

    const QString gate = QString::fromLocal8Bit(qgetenv("QOV_FAKE_PRINT_GATE"));
    // Polls every 20 ms for about 20 s at most, then connects even if the gate file never
    // appeared.
    for (int waited = 0; !gate.isEmpty() && !QFile::exists(gate) && waited < 20000; waited += 20)
        QThread::msleep(20);

    QLocalSocket toSender;
    QLocalSocket fromSender;
    toSender.connectToServer(parser.value(kManagerToSenderServerNameOption));
    fromSender.connectToServer(parser.value(kSenderToManagerServerNameOption));
    if (!toSender.waitForConnected(5000) || !fromSender.waitForConnected(5000))
        return 2;

    // A parent id of 1 means the parent has died and init adopted this process.
    if (mode == "stall") {
        // Never reads, so the sender's writes pile up; ends with its parent.
        while (getppid() != 1 && toSender.state() == QLocalSocket::ConnectedState)
            QThread::msleep(50);
        return 0;
    }
    if (mode == "garbage") {
        // Unit and resolution are ordinary values, so only the two sizes can make the receiver
        // refuse these parameters.
        SPrintParams params;
        params.imageWidth = std::nan("");
        params.imageHeight = 1e300;
        params.setUnit(QStringLiteral("in"));
        params.printerDpi = 300;
        sendInChunks(toSender, {QByteArray(1, char(PrintManParamsCommand)) + params.toBytes()});
        // Staying until the sender hangs up, for at most 10 s, keeps the link from closing because
        // of this side.
        fromSender.waitForDisconnected(10000);
        return 0;
    }

    int images = 0;
    QByteArray bytes;
    while (readExactly(fromSender, 1, bytes)) {
        // char may be signed; the cast keeps bytes above 127 comparable with the command values.
        const auto command = std::uint8_t(bytes.at(0));
        // Recorded before the payload is read, so a command whose payload is cut short still shows
        // up in the list.
        appendTo(folder + QStringLiteral("/commands"), bytes);
        if (command == PrintManShowWndCommand) {
            if (!readExactly(fromSender, SShowWndParams::kWireSize, bytes))
                return 3;
            appendTo(folder + QStringLiteral("/shows"), bytes);
            SPrintParams params;
            params.imageWidth = 4.5;
            params.imageHeight = 6.25;
            params.setUnit(QStringLiteral("cm"));
            params.printerDpi = 300;
            // Split across reads, with the next command right behind it.
            const QByteArray wire = QByteArray(1, char(PrintManParamsCommand)) + params.toBytes();
            // Bytes 0 to 4 go first (the command and 4 payload bytes), then bytes 5 to 16, then
            // the rest joined with the next command's byte.
            sendInChunks(toSender, {wire.left(5), wire.mid(5, 12),
                                    wire.mid(17) + QByteArray(1, char(PrintManActivateMainWindowCommand))});
        } else if (command == PrintManImageCommand) {
            QByteArray header;
            QByteArray name;
            QByteArray pixels;
            if (!readExactly(fromSender, SImageParams::kWireSize, header))
                return 3;
            // The header has to be decoded first, because it alone tells how many name and pixel
            // bytes follow.
            const std::optional<SImageParams> params = SImageParams::fromBytes(header);
            if (!params || !readExactly(fromSender, params->nameSizeInBytes, name)
                || !readExactly(fromSender, params->imageSizeInBytes, pixels))
                return 4;
            // QSaveFile puts the file under its final name only at commit(), so a waiting test
            // never reads half an image. Numbering starts at image1.
            QSaveFile file(folder + QStringLiteral("/image%1").arg(++images));
            if (!file.open(QIODevice::WriteOnly))
                return 5;
            file.write(header + name + pixels);
            file.commit();
        } else if (command == PrintManCrashCommand) {
            std::_Exit(134);
        }
    }
    return 0;
}
