#include <qovTestSupport.h>

#include <utilsDll/qovConstants.h>

#include <QCoreApplication>
#include <QFile>

class CEmbeddedResourcesTest : public QObject
{
    Q_OBJECT
private slots:
    // A program that links the library opens its resources without registering anything.
    void resourcesAreRegisteredAtLoad()
    {
        QFile sheet(QStringLiteral(":/qss/extra-en.qss"));
        QVERIFY(sheet.exists());
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(sheet.size(), 0);
    }

    // A constant built from another at load holds it: the acknowledgements carry the separator twice.
    void constantsAreBuiltAtLoad()
    {
        QVERIFY(!QOV_ztnv7::kAboutPageSeparator.isEmpty());
        QCOMPARE(QOV_ztnv7::kAboutPageAcknowledgements.count(QOV_ztnv7::kAboutPageSeparator), 2);
    }
};

QOV_TEST_GUILESS_MAIN(CEmbeddedResourcesTest)
#include "tst_embeddedResources.moc"
