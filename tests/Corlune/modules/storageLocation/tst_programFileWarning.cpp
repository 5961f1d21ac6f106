#include <qovTestSupport.h>

#include <storageLocation/storageLocation.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace QOV_ztnv7;

class CProgramFileWarningTest : public QObject
{
    Q_OBJECT
private slots:
    // A missing program file warns the user once per run, however often it is looked up.
    void missingFileWarnsOnce()
    {
        int boxes = 0;
        QString lastText;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                lastText = box->text();
                box->accept();
            }
        });
        closer.start(10);

        for (int i = 0; i < 3; ++i) {
            CStorageLocation::lsnGPAPath(true);
            CStorageLocation::framePackPath(true);
        }
        CStorageLocation::featureTogglePath(false);
        QCOMPARE(boxes, 2);
        QVERIFY(lastText.startsWith(QStringLiteral("Error opening Frames.lua file at path: ")));
    }
};

QOV_TEST_MAIN(CProgramFileWarningTest)
#include "tst_programFileWarning.moc"
