// Puts the calibration-module lines of the notification bar through a run:
// a module downloaded slowly from a server on 127.0.0.1 (the download line),
// the offer to apply it, and the question which lens took a picture. Each
// state is written as a PNG of the window into the folder given (default:
// the current one), and of the whole screen with xwd when it is there.
//
// Usage: calibration_prompts_demo [output folder]

#include <storageLocation/processStart.h>
#include <caf/CafDownloader.h>
#include <caf/CalibrationModuleLoader.h>
#include <previewViews/NotificationContainerWidget.h>
#include <storageLocation/storageLocation.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Runs a nested event loop instead of sleeping. Server, downloader and window share this thread,
// so a plain sleep would stall the download and the painting that the pictures are to show.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void write(QWidget& window, const QDir& out, const QString& name)
{
    // Gives pending layout and paint events time to finish before the window is grabbed.
    settle(200);
    const QString path = out.filePath(name + QStringLiteral(".png"));
    std::printf("%s %s\n", window.grab().save(path) ? "wrote" : "cannot write", qPrintable(path));
    // A picture of the screen needs an X display; without one only the window's own picture is
    // written. A failure of either is printed and the run goes on.
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        const QString screen = out.filePath(name + QStringLiteral("-screen.png"));
        const int status = QProcess::execute(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -display \"$DISPLAY\" | xwdtopnm "
                                                                        "2>/dev/null | pnmtopng > '%1'")
                                                             .arg(screen)});
        std::printf("%s %s\n", status == 0 ? "wrote" : "cannot write", qPrintable(screen));
    }
}

// Answers HEAD with 200 and GET with the module, sent in small pieces over
// about three seconds so that the download line shows its progress.
class CSlowModuleServer : public QObject
{
public:
    explicit CSlowModuleServer(QByteArray module)
        : m_module(std::move(module))
    {
        // One signal can stand for several waiting connections, so they are taken until none is
        // left.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
        // Port 0 lets the system choose a free one. Listening starts in the constructor, so port()
        // is valid as soon as the object exists.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const bool head = request.startsWith("HEAD");
        // HEAD and GET get the same header. The length tells the client the total, without which
        // it could not work out its progress.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_module.size())
                      + "\r\nConnection: close\r\n\r\n");
        if (head) {
            socket->disconnectFromHost();
            return;
        }
        // Owned by the socket, so a connection that goes away takes its timer with it.
        auto* timer = new QTimer(socket);
        // Shared because the count must outlive this call: the timer's lambda keeps using it after
        // answer() has returned.
        auto sent = std::make_shared<qsizetype>(0);
        // With 50,000 bytes a piece is 2,500, so 20 ticks of 150 ms take 3 seconds. With 50,010 a
        // 21st tick sends the last 10, as mid() stops at the end. The lower bound of 1 keeps a
        // module under 20 bytes moving.
        const qsizetype piece = std::max<qsizetype>(1, m_module.size() / 20);
        connect(timer, &QTimer::timeout, socket, [this, socket, sent, piece, timer] {
            socket->write(m_module.mid(*sent, piece));
            *sent += piece;
            if (*sent >= m_module.size()) {
                timer->stop();
                // Closes only after the data still waiting has been written, so the last piece is
                // not cut off.
                socket->disconnectFromHost();
            }
        });
        timer->start(150);
    }

    QTcpServer m_server;
    QByteArray m_module;
};

// The module writer works on a file, so the module is written to the folder and read back as bytes
// for the server. The result is empty if the file cannot be opened.
QByteArray moduleBytes(const Qov::CAFList::Entry& entry, const QString& folder)
{
    const QString path = folder + QStringLiteral("/served.caf");
    Qov::CalibrationModule::WriteModuleFile(path.toStdString(), entry.cid, entry.maker, entry.model, entry.lensMaker,
                                            entry.lens);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("calibration_prompts_demo"))
        return 1;
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Holds the demo's preferences and modules apart from the user's. Declared before the server,
    // window and downloader, it is removed after they are gone.
    QTemporaryDir storage;
    const QString modules = storage.filePath(QStringLiteral("Modules"));
    QDir().mkpath(modules);

    Qov::CAFList::Entry entry;
    if (!Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "Canon EF 24-105mm f/4L IS USM", entry)) {
        std::printf("the lens database does not know the demo's lens\n");
        return 1;
    }
    // Has to be listening before the preferences are written, because they carry its port.
    CSlowModuleServer server(moduleBytes(entry, storage.path()));
    const QString preferences = storage.filePath(QStringLiteral("Preferences.ini"));
    {
        // The block around this object matters: its destructor writes the file, which must be on
        // disk before initializeFromPreferencesFile() is given its path.
        QSettings values(preferences, QSettings::IniFormat);
        values.setValue(QStringLiteral("CAF/CafModulesPath"), modules + QLatin1Char('/'));
        values.setValue(QStringLiteral("CheckForUpdate/CafModulesHostName"),
                        QStringLiteral("127.0.0.1:%1").arg(server.port()));
        // The server above speaks plain HTTP, so HTTPS has to be off for the download to work.
        values.setValue(QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0"));
    }
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferences);

    QWidget window;
    window.setObjectName(QStringLiteral("demoWindow"));
    window.setStyleSheet(QStringLiteral("#demoWindow { background: #1e1e1e; } QLabel { color: #d0d0d0; }"));
    window.resize(1200, 420);
    window.move(100, 100);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new NotificationContainerWidget(&window);
    layout->addWidget(bar);
    auto* preview = new QLabel(QStringLiteral("(preview of the photo)"), &window);
    preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(preview, 1);
    bar->hide();
    window.show();

    // Declared after the window, so it is destroyed before the bar it was given.
    CafDownloader downloader;
    downloader.setNotifyInterface(bar);
    // Accepts a downloaded file only if it is the module for the requested id, camera and lens.
    // The entry is captured by value, so the check has its own copy.
    downloader.setModuleCheck([entry](const QString& cid, const QString& path) {
        return CalibrationModuleLoader::isModuleFor(path, cid, QString::fromStdString(entry.maker),
                                                    QString::fromStdString(entry.model),
                                                    QString::fromStdString(entry.lens));
    });
    downloader.download(QString::fromStdString(entry.cid), DownloadedModuleData::AutoDownload);
    // Sending takes about 3 seconds, so the first picture falls near the middle of the download.
    // The further 4.5 seconds below leave time for it to finish and for the offer to appear.
    settle(1500);
    write(window, out, QStringLiteral("cafDownloadLine"));
    settle(4500);
    write(window, out, QStringLiteral("cafApplyConfirmation"));

    QList<CafAmbiguityStructure> choices;
    for (const char* lens : {"Canon EF 24-105mm f/4L IS USM", "Canon EF 50mm f/1.8 II", "EF70-200mm f/4L IS USM"}) {
        Qov::CAFList::Entry choice;
        // A lens the database does not know for this camera is left out, so the question may show
        // fewer than three choices.
        if (Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", lens, choice))
            choices << CafAmbiguityStructure{QString::fromStdString(choice.cid), QString::fromStdString(choice.lens),
                                             QString()};
    }
    std::sort(choices.begin(), choices.end());
    downloader.reset();
    downloader.showAmbiguityWidget(choices);
    write(window, out, QStringLiteral("cafLensChoice"));
    // There is no app.exec(): the loops in settle() have handled the events, and the demo ends
    // after its last picture.
    return 0;
}
