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
    void initTestCase() { installInterfaceHooks(); }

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
};

QOV_TEST_MAIN(CProgramFileWarningTest)
#include "tst_programFileWarning.moc"
