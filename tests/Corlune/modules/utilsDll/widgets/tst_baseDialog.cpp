/*
 * Checks the common dialog base class and the folder chooser. The dialog tests look at window
 * flags and position directly. Choosing a folder blocks the caller until the chooser closes, so
 * those tests first register a step that a polling timer runs on the open chooser, then make the
 * call, and compare the captured values after it returns.
 */
#include <qovTestSupport.h>

#include <utilsDll/widgets/baseDialog.h>
#include <utilsDll/widgets/folderSelectDialog.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace QOV_ztnv7;

namespace {

// Runs `step` on the folder chooser once it is open.
void whenChooserOpens(std::function<void(QFileDialog*)> step)
{
    // On the heap because it has to live on after this function returns; it deletes itself once
    // the chooser is found.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        // The cast gives null when no modal widget is open or when it is of another type, and
        // polling then goes on every 20 ms.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the step so that it cannot fire again if the step processes events.
            // Deletion is deferred because this code runs from the timer's own signal.
            poll->stop();
            poll->deleteLater();
            step(dialog);
        }
    });
    poll->start(20);
}

// The using-declarations take over the base constructors and make canUseInAATSignalService()
// callable from the test.
class CDerivedDialog : public CBaseDialog
{
public:
    using CBaseDialog::CBaseDialog;
    using CBaseDialog::canUseInAATSignalService;
};

} // namespace

class CBaseDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // Minimise, maximise and help buttons are stripped whatever flags are given.
    void buttonsStripped()
    {
        // WindowMinMaxButtonsHint combines the minimise and maximise flags, so all three buttons
        // checked below are requested explicitly.
        CDerivedDialog dialog(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(dialog.canUseInAATSignalService());
        dialog.setObjectName(QStringLiteral("named"));
        QString name;
        // Calling by name works only if the method is known to the meta-object; invokeMethod()
        // returns false otherwise.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "getObjectName", Q_RETURN_ARG(QString, name)));
        QCOMPARE(name, QStringLiteral("named"));
    }

    // A dialog hidden, moved and shown again stays where it was put.
    void keepsPositionWhenShownAgain()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 600, 500);
        parent.show();
        CBaseDialog dialog(&parent);
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.hide();
        // Far from where centring would put it: the parent's centre is (400, 350), so a centred
        // 200 x 100 dialog would sit near (300, 300).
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
        // The subfolder has to exist before the chooser opens, as one row types its name.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
        QString title;
        QString okText;
        // Registered before the blocking call below. The lambda may refer to locals because that
        // call does not return until the chooser is closed.
        whenChooserOpens([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            okText = dialog->labelText(QFileDialog::Accept);
            if (!typed.isEmpty()) {
                // "fileNameEdit" is the object name inside Qt's own file dialog, so this depends
                // on the widget-based chooser and not a native one.
                auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(nameEdit);
                nameEdit->setText(typed);
            }
            // accept() is protected in QFileDialog, hence the call by name; reject() is public.
            if (accept)
                QMetaObject::invokeMethod(dialog, "accept");
            else
                dialog->reject();
        });
        const QString chosen = CWindowsFolderSelectDialog::getExistingDirectory(
            nullptr, QStringLiteral("Choose"), QStringLiteral("Images"), QStringLiteral("*.jpg"),
            QStringLiteral("Pick a folder"), root.path());
        QCOMPARE(title, QStringLiteral("Pick a folder"));
        QCOMPARE(okText, QStringLiteral("Choose"));
        // For a root of /tmp/x, "." becomes /tmp/x/. and is cleaned to /tmp/x, while "sub" becomes
        // /tmp/x/sub.
        if (expected == QStringLiteral("-"))
            QCOMPARE(chosen, QString());
        else
            QCOMPARE(chosen, QDir::cleanPath(QDir(root.path()).filePath(expected)));
    }

    // A start folder that does not exist leaves the chooser where it would open anyway.
    void missingStartFolder()
    {
        QString shown;
        whenChooserOpens([&](QFileDialog* dialog) {
            // Read while the chooser is open, before it is rejected.
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        QTemporaryDir root;
        // The path lies in a fresh temporary folder and is never created.
        const QString missing = QDir(root.path()).filePath(QStringLiteral("nope"));
        QCOMPARE(CWindowsFolderSelectDialog::getExistingDirectory(nullptr, QString(), QString(), QString(), QString(),
                                                                  missing),
                 QString());
        // An empty value would mean that the step never ran, and the next check would then pass
        // for the wrong reason.
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != missing);
    }
};

QOV_TEST_MAIN(CBaseDialogTest)
#include "tst_baseDialog.moc"
