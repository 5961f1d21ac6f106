// uiControlsGallery: shows the controls of the widget kit on pages, in the
// application's dark style.
//
//   uiControlsGallery                      every page, one tab each
//   uiControlsGallery --page NAME          one page
//   uiControlsGallery --page NAME --screenshot FILE [--photo FILE]
//                                          writes the page (with its open
//                                          popups) to FILE and exits; 0 only
//                                          when the page was built, painted
//                                          and saved
//   uiControlsGallery --list               the page names

#include "galleryPages.h"

#include <storageLocation/processStart.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Upper limit for the whole screenshot run, so that a page that never reports readiness cannot
// keep the process waiting forever.
constexpr int kScreenshotTimeoutMs = 60000;
// Lets animations started by prepareScreenshot() settle before the shot.
constexpr int kSettleMs = 400;

// Remembers that a paint event reached the watched widget. Events are passed on unchanged, so
// watching does not alter how the page behaves.
class CPaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The window with every other visible window (popups, menus) painted where
// it is on screen relative to it; independent of the display's depth.
QImage grabWithPopups(QWidget* window)
{
    // The area grows to enclose every popup. A window at (100, 100) of 900 x 640 and a popup at
    // (950, 700) of 200 x 150 give an area at (100, 100) of 1050 x 750, with the popup drawn at
    // (850, 600). A popup above or left of the window shifts the window inside the image instead.
    QRect area = window->geometry();
    QList<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != window && widget->isVisible() && widget->isWindow()) {
            popups.append(widget);
            area = area.united(widget->geometry());
        }
    }
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the enclosing rectangle can have corners that
    // neither the window nor a popup covers.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    for (QWidget* popup : popups)
        painter.drawPixmap(popup->geometry().topLeft() - area.topLeft(), popup->grab());
    return image;
}

// Returns the exit code so that main() can report and leave in one statement; the callbacks ignore
// it and call app.exit(1) themselves.
int fail(const QString& message)
{
    QTextStream(stderr) << "uiControlsGallery: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("uiControlsGallery"))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("uiControlsGallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The controls of the widget kit, page by page."));
    parser.addHelpOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Shows only this page."),
                                        QStringLiteral("name"));
    const QCommandLineOption photoOption(
        QStringLiteral("photo"), QStringLiteral("A photograph for pages that render one."), QStringLiteral("file"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Writes the page to this image file and exits."),
                                        QStringLiteral("file"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Prints the page names."));
    parser.addOptions({pageOption, photoOption, shotOption, listOption});
    parser.process(app);

    // Answered before fonts, style and pages are set up, as the names come from the registry
    // alone.
    if (parser.isSet(listOption)) {
        QTextStream(stdout) << CGalleryPages::names().join(QLatin1Char('\n')) << Qt::endl;
        return 0;
    }

    QOV_ztnv7::addApplicationFonts();
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());

    SGalleryOptions options;
    options.photoPath = parser.value(photoOption);

    QWidget window;
    window.setObjectName(QStringLiteral("uiControlsGallery"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);

    const QString pageName = parser.value(pageOption);
    // Stays null when all pages are shown in tabs, and becomes null by itself if the page is
    // destroyed.
    QPointer<CGalleryPage> shownPage;
    if (pageName.isEmpty()) {
        // Readiness is reported by a single page, and the screenshot code below uses shownPage
        // without a check, so it depends on this exit.
        if (parser.isSet(shotOption))
            return fail(QStringLiteral("--screenshot needs --page"));
        auto* tabs = new QTabWidget(&window);
        // The names are the keys of a QMap, so the tabs appear in sorted order, not in order of
        // registration.
        for (const QString& name : CGalleryPages::names()) {
            if (CGalleryPage* page = CGalleryPages::create(name, options))
                tabs->addTab(page, name);
        }
        layout->addWidget(tabs);
    } else {
        shownPage = CGalleryPages::create(pageName, options);
        if (!shownPage)
            return fail(QStringLiteral("no page \"%1\"; pages: %2")
                            .arg(pageName, CGalleryPages::names().join(QStringLiteral(", "))));
        layout->addWidget(shownPage);
    }
    window.setWindowTitle(QStringLiteral("Controls gallery"));
    // Each dimension is raised separately: a hint of 700 x 800 becomes 900 x 800.
    window.resize(window.sizeHint().expandedTo(QSize(900, 640)));
    window.show();

    if (!parser.isSet(shotOption))
        return app.exec();

    CPaintWatcher watcher;
    shownPage->installEventFilter(&watcher);
    const QString shotPath = parser.value(shotOption);
    // Starts as failure; only a saved image sets it to 0.
    int result = 1;
    // Started before the page is prepared, so that preparation counts towards the limit. The
    // callbacks here capture locals of main() by reference, which works because those live until
    // app.exec() has returned.
    QTimer::singleShot(kScreenshotTimeoutMs, &app, [&] {
        fail(QStringLiteral("page \"%1\" was not ready within %2 s").arg(pageName).arg(kScreenshotTimeoutMs / 1000));
        app.exit(1);
    });
    // Connected before prepareScreenshot() is called, so a page that emits the signal straight
    // away is heard too.
    QObject::connect(shownPage, &CGalleryPage::readyForScreenshot, &app, [&](bool ok) {
        if (!ok) {
            fail(QStringLiteral("page \"%1\" could not be prepared").arg(pageName));
            app.exit(1);
            return;
        }
        QTimer::singleShot(kSettleMs, &app, [&] {
            const QImage image = grabWithPopups(&window);
            if (!watcher.painted) {
                fail(QStringLiteral("page \"%1\" was never painted").arg(pageName));
                app.exit(1);
            } else if (!image.save(shotPath)) {
                fail(QStringLiteral("cannot write %1").arg(shotPath));
                app.exit(1);
            } else {
                result = 0;
                app.exit(0);
            }
        });
    });
    // Runs once the event loop is going: app.exit() has no effect before exec(), and the window's
    // show and paint events need the loop as well.
    QTimer::singleShot(0, shownPage, [&] { shownPage->prepareScreenshot(); });
    const int code = app.exec();
    // The loop can also end with 0 because the window was closed before the shot; result is then
    // still 1, so the run does not count as a success.
    return code == 0 ? result : code;
}
