#include <logCapture.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <storageLocation/storageLocation.h>
#include <utilsWidgets/widgets/interfaceHooksInstall.h>

#include <QApplication>

using namespace QOV_ztnv7;

class CProgramFileWarningTest : public QObject
{
    Q_OBJECT
private slots:
    // The warning box is the widget library's hook, which programs with windows install.
    void initTestCase()
    {
        m_log.start();
        installInterfaceHooks();
    }

    // A missing program file warns the user once per run, however often it is looked up.
    void missingFileWarnsOnce()
    {
        QovTest::CModalAnswerer answerer;
        answerer.accept();
        answerer.accept(QStringLiteral("Error opening Frames.lua file at path: "));

        for (int i = 0; i < 3; ++i) {
            CStorageLocation::lsnGPAPath(true);
            CStorageLocation::framePackPath(true);
        }
        CStorageLocation::featureTogglePath(false);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QCOMPARE(answerer.texts().size(), 2);
    }

    // No camera modules folder is installed beside the program: every start looks it up, and that
    // is no fault to log or to warn of.
    void missingCameraModulesFolderIsNoFault()
    {
        QovTest::CModalAnswerer answerer;
        m_log.newLines();
        QCOMPARE(CStorageLocation::cameraModulesFolderPath(), QString());
        const QStringList lines = m_log.newLines();
        QVERIFY2(lines.filter(QStringLiteral("ASSERT")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.filter(QStringLiteral("camera modules folder")).size(), 1);
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QVERIFY(answerer.texts().isEmpty());
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_programFileWarning")};
};

QOV_TEST_MAIN(CProgramFileWarningTest)
#include "tst_programFileWarning.moc"
