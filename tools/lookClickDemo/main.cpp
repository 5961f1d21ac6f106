// lookClickDemo --photo FILE --preset ID [--settings [--palette NAME]] [--screenshot FILE]
//
// Shows the editor window on the real engine with the photo open, clicks the
// tile of the look ID in the strip as a user does, and waits for its picture:
// the tile stands beside the picture it gives. With --settings the settings
// panel shows how its controls take the look, the palette NAME (an object
// name, such as toningGroup) unfolded and scrolled to. It stays open until closed, or
// writes the screen to the screenshot file and quits; it prints what it did.

#include "demoSession.h"

#include <programWindow.h>

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <mainWindow/MainWindow.h>
#include <settingWidget/SettingsWidget.h>
#include <uiControls/GroupBox.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("photo"), QStringLiteral("the photo to open"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("preset"), QStringLiteral("the look whose tile is clicked"), QStringLiteral("id")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("shows the settings panel after the click")});
    parser.addOption({QStringLiteral("palette"), QStringLiteral("a palette of the panel to unfold and show"),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("writes the screen to the file, then quits"),
                      QStringLiteral("file")});
    parser.process(app);
    QTextStream out(stdout);

    QTemporaryDir userData;
    QovTest::CProgramSession session;
    if (!QovTools::startDemoSession(session, userData, "lookClickDemo"))
        return 2;
    if (!session.showWindow())
        return 2;
    CMainWindow& window = *session.window;
    window.resize(1900, 1040);
    window.move(10, 10);
    if (!session.open(parser.value(QStringLiteral("photo")))) {
        out << "The photo did not open\n";
        return 1;
    }
    window.openPresets(true);
    const QString id = parser.value(QStringLiteral("preset"));
    const QModelIndex tile = window.filmWidget()->filmView()->indexById(id);
    if (!tile.isValid()) {
        out << "No tile for " << id << "\n";
        return 1;
    }
    const QImage picture = session.afterOf([&] { session.clickTile(tile); });
    out << "Clicked " << tile.data(Qt::DisplayRole).toString() << ": picture " << picture.width() << "x"
        << picture.height() << "\n";
    if (parser.isSet(QStringLiteral("settings"))) {
        window.openPresets(false);
        const QString name = parser.value(QStringLiteral("palette"));
        if (auto* palette = window.settingsWidget()->findChild<GroupBox*>(name)) {
            palette->setChecked(true);
            QCoreApplication::processEvents();
            if (auto* area = window.settingsWidget()->findChild<QScrollArea*>())
                area->ensureWidgetVisible(palette, 0, 0);
        } else if (!name.isEmpty()) {
            out << "No palette " << name << "\n";
        }
    }
    session.settle();
    if (parser.isSet(QStringLiteral("screenshot"))) {
        QTimer::singleShot(800, &window, [&] {
            const QString file = parser.value(QStringLiteral("screenshot"));
            const bool written = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
            out << (written ? "Screenshot written to " : "Screenshot NOT written to ") << file << "\n";
            out.flush();
            QCoreApplication::exit(written ? 0 : 1);
        });
    }
    return QApplication::exec();
}
