// Puts the background-saving strip through its runs (saving 2 of 5 with the
// time left, failures coming in, failures at the end, canceled, done) and
// opens the popup of failed images; writes each state as a PNG into the
// folder given (default: the current one).
//
// Usage: saving_strip_demo [output folder]

#include <backgroundSaver/errorDialog.h>
#include <backgroundSaver/progressStrip.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool write(QWidget& widget, const QString& path)
{
    settle(150);
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QWidget window;
    window.setObjectName(QStringLiteral("demoWindow"));
    window.setStyleSheet(QStringLiteral("#demoWindow { background: #2b2b2b; }"));
    window.resize(900, 300);
    window.move(200, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* strip = new CBackgroundSaverProgressWidget(&window);
    layout->addWidget(strip);
    window.show();

    using namespace ApplicationCommand;
    // Five files: the first saved, the second half-way, with the time left.
    strip->onFilesAddedForProcessing(5);
    strip->updateProgress(10, 0, 5);
    settle(600);
    strip->onImageSaveComplete(QFileInfo("/photos/a.jpg"), QFileInfo("/out/a.jpg"));
    strip->updateProgress(20, 1, 5);
    settle(600);
    strip->updateProgress(50, 1, 5);
    settle(300);
    bool ok = write(window, out.filePath(QStringLiteral("strip-saving.png")));

    // Failures come while it saves: the link after the time left.
    strip->onImageSaveError(QFileInfo("/photos/Holiday 2026/beach at sunset.jpg"), OutputFileExists);
    strip->updateProgress(60, 2, 5);
    settle(300);
    ok = write(window, out.filePath(QStringLiteral("strip-saving-errors.png"))) && ok;

    strip->onImageSaveError(QFileInfo("/photos/Holiday 2026/harbour.jpg"), OutputFileExists);
    strip->onImageSaveError(QFileInfo("/photos/Holiday 2026/portrait with a very long name indeed.jpg"),
                            ProcessingError);
    strip->onImageSaveComplete(QFileInfo("/photos/Holiday 2026/market.jpg"), QFileInfo());
    strip->updateProgress(0, 0, 0);
    ok = write(window, out.filePath(QStringLiteral("strip-errors.png"))) && ok;

    // The popup above the link, over the window.
    strip->onLinkActivated(QLatin1String(CBackgroundSaverProgressWidget::kErrorsLink));
    settle(400);
    const QPixmap screen = window.screen()->grabWindow(0);
    const bool popupOk = screen.save(out.filePath(QStringLiteral("error-popup.png")));
    std::printf("%s %s\n", popupOk ? "wrote" : "cannot write",
                qPrintable(out.filePath(QStringLiteral("error-popup.png"))));
    ok = popupOk && ok;
    if (QWidget* popup = strip->errorPopup())
        popup->close();
    settle(100);

    // A canceled run, then one that ends well.
    strip->runHideAnimation();
    settle(400);
    strip->onFilesAddedForProcessing(3);
    strip->updateProgress(30, 0, 3);
    settle(400);
    strip->setCanceled();
    strip->onImageSaveError(QFileInfo("/photos/f.jpg"), OperationCanceled);
    strip->onImageSaveError(QFileInfo("/photos/g.jpg"), OperationCanceled);
    strip->onImageSaveComplete(QFileInfo("/photos/h.jpg"), QFileInfo());
    strip->updateProgress(0, 0, 0);
    ok = write(window, out.filePath(QStringLiteral("strip-canceled.png"))) && ok;
    strip->onFilesAddedForProcessing(1);
    strip->updateProgress(0, 0, 1);
    strip->onImageSaveComplete(QFileInfo("/photos/i.jpg"), QFileInfo());
    strip->updateProgress(0, 0, 0);
    ok = write(window, out.filePath(QStringLiteral("strip-done.png"))) && ok;
    return ok ? 0 : 1;
}
