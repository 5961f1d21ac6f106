// foundationWidgetsDemo --shots DIR
//
// Shows the shared widget library's boxes and panels in the program's style
// and fonts, and writes a picture of each into DIR:
//   box-information.png, box-warning.png, box-critical.png, box-question.png
//                                  the four general message boxes
//   box-save-discard-cancel.png    the question before unsaved work is closed
//   box-yes-no-check.png           the yes/no question with a check box
//   folder-picker.png              the image-folder picker over a folder
//                                  holding two photos, a note and a
//                                  subfolder (the note is not listed)
//   overlays.png                   the processing and zoom indicators over a
//                                  dark picture area
//   about.png, about-licenses.png  the about box and its licences page
// The picker and the about box belong to a window styled as the program's.
// Each box is answered (closed) once photographed; the tool prints what it
// wrote and exits.

#include "shotsFolder.h"

#include <aboutDlg/aboutDlg.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>
#include <utilsWidgets/widgets/folderSelectDialog.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

const int kSettleMs = 400;

class CShots
{
public:
    CShots(const QDir& folder, QTextStream& out)
        : m_folder(folder)
        , m_out(out)
    {
    }

    bool save(QWidget* widget, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        const bool saved = widget && widget->grab().save(path);
        m_out << (saved ? "Wrote " : "Could not write ") << path << "\n";
        m_allSaved = m_allSaved && saved;
        return saved;
    }

    // Photographs the modal dialog that `open` shows, then rejects it.
    void modal(const QString& name, const std::function<void()>& open)
    {
        QTimer::singleShot(kSettleMs, [this, name] {
            QWidget* dialog = QApplication::activeModalWidget();
            save(dialog, name);
            if (auto* asDialog = qobject_cast<QDialog*>(dialog))
                asDialog->reject();
        });
        open();
    }

    bool allSaved() const { return m_allSaved; }

private:
    QDir m_folder;
    QTextStream& m_out;
    bool m_allSaved = true;
};

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void photographBoxes(CShots& shots)
{
    using QOV_ztnv7::CMessageBox;
    const QString text = QStringLiteral("The photo was saved as a copy beside the original.");
    shots.modal("box-information.png", [&] { CMessageBox::information(nullptr, "Information", text); });
    shots.modal("box-warning.png",
                [] { CMessageBox::warning(nullptr, "Warning", "The current folder is no longer reachable."); });
    shots.modal("box-critical.png", [] { CMessageBox::critical(nullptr, "Error", "The file could not be opened."); });
    shots.modal("box-question.png",
                [] { CMessageBox::question(nullptr, "Question", "Apply the look to every selected photo?"); });
    shots.modal("box-save-discard-cancel.png", [] {
        CMessageBox::saveDiscardCancelMessage(nullptr, "Qov Tintora 7", "Do you want to save the changes?");
    });
    shots.modal("box-yes-no-check.png", [] {
        CMessageBox::yesNoMessageWithCheckBox(nullptr, "Qov Tintora 7", "Delete this preset?", "Do not ask again",
                                              false);
    });
}

void photographFolderPicker(CShots& shots, const QString& folder, QWidget* window)
{
    QDir(folder).mkpath(QStringLiteral("Summer"));
    for (const char* name : {"beach.jpg", "harbour.tif", "notes.txt"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
    shots.modal("folder-picker.png", [&] {
        QOV_ztnv7::CWindowsFolderSelectDialog::getExistingDirectory(window, "Select Folder", "Image Files",
                                                                    "*.jpg;*.tif", "Open folder", folder);
    });
}

void photographOverlays(CShots& shots)
{
    QWidget area;
    area.setObjectName(QStringLiteral("demoPictureArea"));
    area.setStyleSheet(QStringLiteral("QWidget#demoPictureArea { background: #3c3c3c; }"));
    QOV_ztnv7::setCustomStyleSheet(&area, QOV_ztnv7::LoadBaseStyleSheets | QOV_ztnv7::KeepWidgetStyleSheet);
    area.resize(640, 400);
    auto* progress = new QOV_ztnv7::ProgressPainter(&area, &area);
    auto* zoom = new QOV_ztnv7::ZoomPainter(&area, &area);
    area.show();
    progress->onStartProgress(false);
    zoom->showZoom(QStringLiteral("150"), 20);
    settle();
    shots.save(&area, QStringLiteral("overlays.png"));
}

void photographAbout(CShots& shots, QWidget* window)
{
    QOV_ztnv7::CAboutDlg about(window);
    about.myExec();
    settle();
    shots.save(&about, QStringLiteral("about.png"));
    if (auto* pages = about.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))) {
        QMetaObject::invokeMethod(&about, "onLinkClicked", Q_ARG(QString, QStringLiteral("Qov Tintora")));
        settle();
        shots.save(&about, QStringLiteral("about-licenses.png"));
        pages->setCurrentIndex(0);
    }
    about.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<QDir> folder = QovTools::shotsFolder(app, "foundationWidgetsDemo");
    if (!folder)
        return 3;
    QTextStream out(stdout);
    QOV_ztnv7::addApplicationFonts();
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());

    // The program's window carries the style sheets; its dialogs take them
    // from it (a box without parent loads its own).
    QWidget window;
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    QTemporaryDir pictures;
    CShots shots(*folder, out);
    photographBoxes(shots);
    photographFolderPicker(shots, pictures.path(), &window);
    photographOverlays(shots);
    photographAbout(shots, &window);
    out.flush();
    return shots.allSaved() ? 0 : 1;
}
