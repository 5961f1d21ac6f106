/*
 * Tests a dialog base class and a folder chooser built on Qt's file dialog. The base dialog is
 * examined directly, through its window flags, its meta-object and its position. The chooser tests
 * register a handler with a CModalAnswerer before calling getExistingDirectory; the handler gets
 * the open dialog, copies what it sees into captured locals and closes it. The copies are compared
 * only once the call has returned.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <utilsWidgets/widgets/baseDialog.h>
#include <utilsWidgets/widgets/folderSelectDialog.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace QOV_ztnv7;

namespace {

// The using-declarations make the base constructors and canUseInAATSignalService public here, so
// the test can call them whatever access the base gives them.
class CDerivedDialog : public CBaseDialog
{
public:
    using CBaseDialog::CBaseDialog;
    using CBaseDialog::canUseInAATSignalService;
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class CBaseDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // Minimise, maximise and help buttons are stripped whatever flags are given.
    void buttonsStripped()
    {
        CDerivedDialog dialog(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(dialog.canUseInAATSignalService());
        dialog.setObjectName(QStringLiteral("named"));
        QString name;
        // Lookup by name works only while getObjectName is known to the meta-object and returns a
        // QString; otherwise invokeMethod gives false and the test fails here.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "getObjectName", Q_RETURN_ARG(QString, name)));
        QCOMPARE(name, QStringLiteral("named"));
    }

    // A dialog hidden, moved and shown again stays where it was put.
    void keepsPositionWhenShownAgain()
    {
        QWidget parent;
        // Centred on this parent, a 200x100 dialog would sit near (300, 300), far from the (7, 9)
        // used below, so a second placement on show would be noticed.
        parent.setGeometry(100, 100, 600, 500);
        parent.show();
        CBaseDialog dialog(&parent);
        dialog.resize(200, 100);
        dialog.show();
        // Waits until the first show has reached the screen, so that hide and move act on a dialog
        // that has really been shown once.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.hide();
        dialog.move(7, 9);
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(7, 9));
    }

    // Accepting without a selection returns the folder shown; a typed subfolder wins; cancel gives "".
    void folderPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected"); // relative to the start folder; "-" for empty
        QTest::newRow("ok in the folder shown") << QString() << true << QStringLiteral(".");
        QTest::newRow("subfolder selected") << QStringLiteral("sub") << true << QStringLiteral("sub");
        QTest::newRow("cancel") << QString() << false << QStringLiteral("-");
    }
    void folderPicker()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
        QString title;
        QString okText;
        QovTest::CModalAnswerer answerer;
        // The lambda captures by reference; the locals it writes are declared before the answerer
        // and so outlive it.
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            okText = dialog->labelText(QFileDialog::Accept);
            if (!typed.isEmpty()) {
                // "fileNameEdit" is the object name of the line edit inside Qt's own file dialog.
                // A native dialog has no such child, and the typed text would then be skipped.
                if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    nameEdit->setText(typed);
            }
            // QFileDialog::accept is protected, so it is reached through the meta-object, while
            // reject is a public slot.
            if (accept)
                QMetaObject::invokeMethod(dialog, "accept");
            else
                dialog->reject();
        });
        const QString chosen = CWindowsFolderSelectDialog::getExistingDirectory(
            nullptr, QStringLiteral("Choose"), QStringLiteral("Images"), QStringLiteral("*.jpg"),
            QStringLiteral("Pick a folder"), root.path());
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(title, QStringLiteral("Pick a folder"));
        QCOMPARE(okText, QStringLiteral("Choose"));
        // "-" stands for an empty result because "." already means the start folder: filePath(".")
        // yields root/. and cleanPath reduces that to root.
        if (expected == QStringLiteral("-"))
            QCOMPARE(chosen, QString());
        else
            QCOMPARE(chosen, QDir::cleanPath(QDir(root.path()).filePath(expected)));
    }

    // The photos of the filter show beside the folders, whichever way the
    // patterns are separated; other files do not.
    void folderPickerListsPhotos_data()
    {
        QTest::addColumn<QString>("patterns");
        QTest::newRow("shell form") << QStringLiteral("*.jpg;*.tif");
        QTest::newRow("dialog form") << QStringLiteral("*.jpg *.tif");
    }
    void folderPickerListsPhotos()
    {
        QFETCH(QString, patterns);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
        // With "sub" the folder holds four entries, of which three should be listed.
        for (const char* name : {"beach.jpg", "harbour.tif", "notes.txt"}) {
            QFile file(QDir(root.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList listed;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            if (model) {
                const QModelIndex folder = model->index(root.path());
                // The model fills in the background, hence the wait for "sub" and two photos. A
                // timeout is not asserted; the comparison of the list reports it.
                [[maybe_unused]] const bool loaded = QTest::qWaitFor([&] { return model->rowCount(folder) >= 3; }, 5000);
                QTest::qWait(200); // a late row the filter should have hidden
                for (int row = 0; row < model->rowCount(folder); ++row)
                    listed.append(model->index(row, 0, folder).data().toString());
            }
            dialog->reject();
        });
        CWindowsFolderSelectDialog::getExistingDirectory(nullptr, QString(), QStringLiteral("Images"), patterns,
                                                         QString(), root.path());
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        // Sorted so that the comparison does not depend on the model's row order.
        listed.sort();
        QCOMPARE(listed, QStringList({QStringLiteral("beach.jpg"), QStringLiteral("harbour.tif"), QStringLiteral("sub")}));
    }

    // A start folder that does not exist leaves the chooser where it would open anyway.
    void missingStartFolder()
    {
        QString shown;
        QovTest::CModalAnswerer answerer;
        answerer.handleAs<QFileDialog>([&](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        QTemporaryDir root;
        // The temporary folder is new and nothing creates "nope" in it, so the path cannot exist.
        const QString missing = QDir(root.path()).filePath(QStringLiteral("nope"));
        QCOMPARE(CWindowsFolderSelectDialog::getExistingDirectory(nullptr, QString(), QString(), QString(), QString(),
                                                                  missing),
                 QString());
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != missing);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QOV_TEST_MAIN(CBaseDialogTest)
#include "tst_baseDialog.moc"
