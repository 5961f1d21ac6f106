#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <aboutDlg/aboutDlg.h>

#include <QDir>
#include <QLabel>
#include <QTextBrowser>

using namespace QOV_ztnv7;

class CAboutDlgProgramFolderTest : public QObject
{
    Q_OBJECT
private slots:
    // Without an installation value the shipped notices in the "Licenses" folder beside the program are shown.
    void shippedNoticesBesideProgram()
    {
        const QStringList shipped =
            QDir(QovBuildTree::qPath(QOV_SHIPPED_LICENSES_DIR)).entryList(QStringList{QStringLiteral("*.txt")});
        QVERIFY(shipped.size() >= 10);
        QVERIFY(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Licenses")).exists());

        CAboutDlg dialog;
        emit dialog.findChild<QLabel*>(QStringLiteral("copyrightTextLabel"))
            ->linkActivated(QStringLiteral("Qov Tintora"));
        const QString text = dialog.findChild<QTextBrowser*>(QStringLiteral("description"))->toPlainText();
        for (const char* library : {"Qt 6", "log4cplus", "zlib", "minizip", "libjpeg-turbo", "LibTIFF", "LibRaw",
                                    "Exiv2", "Little CMS", "Lensfun", "Roboto", "Open Sans", "Quicksand"})
            QVERIFY2(text.contains(QLatin1String(library)), library);
        // The acknowledgement holds two separators; one more between each two notices.
        QCOMPARE(text.count(QString(54, QLatin1Char('*'))), 2 + shipped.size() - 1);
    }
};

QOV_TEST_MAIN(CAboutDlgProgramFolderTest)
#include "tst_aboutDlgProgramFolder.moc"
