/*
 * Checks the error texts, first untranslated and then with the English translation, and the
 * message box that displays them. The box tests go through an answerer that is set up beforehand,
 * because showing a modal box does not return until something closes it.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <utilsWidgets/errors/errStrings.h>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTranslator>

using QOV_ztnv7::CErrStrings;

class CErrStringsTest : public QObject
{
    Q_OBJECT
private slots:
    // Without a translation the texts are the source texts with their blanks filled in: the volume
    // of the temporary folder, the product name twice.
    void sourceTexts()
    {
        const CErrStrings strings;
        const QString volume = QStorageInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).rootPath();
        QCOMPARE(strings.m_smallFreeSpaceText, QStringLiteral("Windows small space message on drive ") + volume);
        // Counting two product names and finding no percent sign left shows that every blank was
        // filled.
        QCOMPARE(strings.m_outOfMemoryInPhotoshopText.count(QStringLiteral("Qov Tintora 7")), 2);
        QVERIFY(!strings.m_outOfMemoryInPhotoshopText.contains(QLatin1Char('%')));
    }

    // With the English translation installed, Retranslate gives the English texts.
    void englishTexts()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/translations/qov_en.qm")));
        // The translator must be installed before Retranslate, which looks the texts up anew.
        QCoreApplication::installTranslator(&english);
        CErrStrings strings;
        strings.Retranslate();
        // Removed before the comparisons, since a failing QCOMPARE leaves the function at once;
        // the texts already fetched stay English.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(strings.m_unsupportedImageText, QStringLiteral("This file cannot be opened by Qov Tintora."));
        QCOMPARE(strings.m_outOfMemoryText,
                 QStringLiteral("Qov Tintora must close because there is not enough memory available.\n"
                                "Please close some other programs and try to start Qov Tintora again."));
        // Only the beginning is compared, because the disk name that follows depends on the
        // machine.
        QVERIFY(strings.m_smallFreeSpaceText.startsWith(
            QStringLiteral("Qov Tintora cannot start since there is not enough free space on disk ")));
        QCOMPARE(strings.m_unhandledExceptionText,
                 QStringLiteral("Qov Tintora must close because of an unhandled exception."));
    }

    // The box is a critical box with the caption and text, owned by the active window; it blocks until closed.
    void boxShowsText()
    {
        QWidget owner;
        owner.show();
        owner.activateWindow();
        // Activation is asynchronous, and the box can take the owner as parent only once that
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        CErrStrings strings;
        QString shownText, shownCaption;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        Qt::TextFormat shownFormat = Qt::AutoText;
        QWidget* shownParent = nullptr;
        QovTest::CModalAnswerer answerer;
        // The handler runs while the call below is blocked. It copies the properties out, as the
        // box may be gone by the time they are compared, and accept then lets the call return.
        answerer.handleAs<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            shownCaption = box->windowTitle();
            shownIcon = box->icon();
            shownParent = box->parentWidget();
            shownFormat = box->textFormat();
            box->accept();
        });
        strings.ShowUnsupportedImageDialog();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(shownText, strings.m_unsupportedImageText);
        QCOMPARE(shownCaption, strings.m_caption);
        QCOMPARE(shownIcon, QMessageBox::Critical);
        QCOMPARE(shownParent, &owner);
        // Plain text keeps markup characters in a message from being interpreted.
        QCOMPARE(shownFormat, Qt::PlainText);
    }

    // An empty text shows no box at all.
    void emptyTextShowsNothing()
    {
        CErrStrings strings;
        strings.m_outOfMemoryText.clear();
        // No handler is registered, so a box that did appear would be reported as a problem.
        QovTest::CModalAnswerer answerer;
        strings.ShowOutOfMemoryDialog();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QVERIFY(answerer.texts().isEmpty());
    }
};

// Message boxes need a QApplication, so this is the variant of the main macro with a GUI.
QOV_TEST_MAIN(CErrStringsTest)
#include "tst_errStrings.moc"
