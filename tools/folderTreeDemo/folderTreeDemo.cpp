// folder_tree_demo [folder] [--menu] [--shot out.png] [--quit-after ms]
//
// Shows the volumes of this computer in the file browser's folder tree,
// opened down to `folder` (default: the home folder) and selected there. A
// folder picked in the tree is named on the right, as the browser's page
// would show it. --menu opens the tree's context menu on the selected folder
// after a second; --shot saves the screen three seconds after the start (with
// the menu open, if asked) and quits; --quit-after ends the program.

#include <dirView/FolderTreeView.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString folder = QDir::homePath();
    bool menu = false;
    int quitAfterMs = -1;
    QString shot;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--menu"))
            menu = true;
        else if (args.at(i) == QLatin1String("--shot") && i + 1 < args.size())
            shot = args.at(++i);
        else if (args.at(i) == QLatin1String("--quit-after") && i + 1 < args.size())
            quitAfterMs = args.at(++i).toInt();
        else
            folder = args.at(i);
    }

    QSplitter window;
    window.setWindowTitle(QStringLiteral("Folder tree"));
    auto* tree = new CFolderTreeView(&window);
    auto* shown = new QLabel(&window);
    shown->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    shown->setMargin(12);
    window.addWidget(tree);
    window.addWidget(shown);
    window.setSizes({360, 840});
    window.resize(1200, 800);

    QTextStream out(stdout);
    QObject::connect(tree, &CFolderTreeView::browseRequested, shown, [&](const QString& path) {
        shown->setText(QStringLiteral("Browse: ") + path);
        out << "browse " << path << Qt::endl;
    });
    QObject::connect(tree, &CFolderTreeView::showInFileManagerRequested, shown,
                     [&](const QString& path) { out << "show in file manager " << path << Qt::endl; });
    window.show();
    if (!tree->expandToFolder(folder))
        out << "cannot show " << folder << Qt::endl;
    shown->setText(QStringLiteral("Shown: ") + QDir::cleanPath(folder));

    if (menu) {
        QTimer::singleShot(1000, tree, [tree] {
            const QRect rect = tree->visualRect(tree->currentIndex());
            const QPoint at = rect.center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &event);
        });
    }
    const auto closePopupsAndQuit = [] {
        // A context menu may be open in its own loop: close it first.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::quit();
    };
    if (!shot.isEmpty()) {
        // Grabbed from inside: a menu open in its own loop is painted by then.
        QTimer::singleShot(3000, &app, [&] {
            const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            out << (saved ? "saved " : "cannot save ") << shot << Qt::endl;
            closePopupsAndQuit();
        });
    }
    if (quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, &app, closePopupsAndQuit);
    return app.exec();
}
