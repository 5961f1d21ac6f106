// preferencesDemo --shots DIR
//
// Shows the editor window on the real engine, opens the preferences dialog
// through the window's own menu action and writes, into DIR:
//   preferences-general.png, preferences-processing.png  as it opens
//   preferences-clicked.png  after clicking two check boxes of the
//                            Processing tab (one on, one off) and focusing
//                            the JPEG quality slider
//   rewrite-question.png     the question before a file is written again,
//                            with "Remember this choice" on
// It then closes everything and exits; it prints what it wrote.

#include "demoSession.h"
#include "shotsFolder.h"

#include <programWindow.h>

#include <mainWindow/MainWindow.h>
#include <uiControls/Slider.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>
#include <vqStandalone/application/mainWindowParts.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

bool save(QWidget* widget, const QDir& folder, const QString& name, QTextStream& out)
{
    const QString path = folder.filePath(name);
    const bool saved = widget->grab().save(path);
    out << (saved ? "Wrote " : "Could not write ") << path << "\n";
    return saved;
}

// Takes the pictures of the open preferences dialog, then closes it.
bool photographPreferences(QDialog* dialog, const QDir& folder, QTextStream& out)
{
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("preferencesTab"));
    if (!tabs)
        return false;
    bool saved = save(dialog, folder, QStringLiteral("preferences-general.png"), out);
    tabs->setCurrentIndex(1);
    saved = save(dialog, folder, QStringLiteral("preferences-processing.png"), out) && saved;
    for (const char* name : {"separateJPEGCheckBox", "keepImgSettingsWhenNavigateCheckBox"}) {
        if (auto* box = dialog->findChild<QCheckBox*>(QString::fromLatin1(name)))
            box->click();
    }
    if (auto* quality = dialog->findChild<CIntegerSlider*>(QStringLiteral("jpegSlider")))
        quality->innerSlider()->setFocus();
    QCoreApplication::processEvents();
    saved = save(dialog, folder, QStringLiteral("preferences-clicked.png"), out) && saved;
    dialog->reject();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<QDir> shots = QovTools::shotsFolder(app, "preferencesDemo");
    if (!shots)
        return 3;
    const QDir& folder = *shots;
    QTextStream out(stdout);

    // The settings and presets of a fresh installation.
    QTemporaryDir userData;
    QovTest::CProgramSession session;
    if (!QovTools::startDemoSession(session, userData, "preferencesDemo") || !session.showWindow())
        return 2;
    CMainWindow& window = *session.window;
    window.move(10, 10);

    bool saved = false;
    QTimer::singleShot(1500, &window, [&] {
        // The dialog runs modally: it is photographed from inside its own loop.
        QTimer::singleShot(800, &window, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            saved = dialog && photographPreferences(dialog, folder, out);
        });
        window.findChild<QAction*>(QStringLiteral("actionView_Settings"))->trigger();

        QOV_ztnv7::RewriteConfirmation question(folder.filePath(QStringLiteral("Photo.jpg")), &window);
        QTimer::singleShot(500, &question, [&] {
            for (QCheckBox* box : question.findChildren<QCheckBox*>())
                box->setChecked(true);
            saved = save(&question, folder, QStringLiteral("rewrite-question.png"), out) && saved;
            question.reject();
        });
        question.exec();
        out.flush();
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return app.exec();
}
