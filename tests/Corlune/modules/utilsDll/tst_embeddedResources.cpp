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

    // Constants built at load hold their values.
    void constantsAreBuiltAtLoad()
    {
        QCOMPARE(QOV_ztnv7::kProductNameQ, QStringLiteral("Qov Tintora 7"));
        QCOMPARE(QOV_ztnv7::kNoCorrectionSnapshotId.toString(QUuid::WithBraces).toUpper(),
                 QStringLiteral("{77A27C3C-BE20-49EA-A3EB-FFA7CD92A0D4}"));
        QVERIFY(QOV_ztnv7::kAboutPageAcknowledgements.count(QOV_ztnv7::kAboutPageSeparator) == 2);
        QCOMPARE(QOV_ztnv7::kAboutPageSeparator.count(QLatin1Char('*')), 54);
    }
};

QOV_TEST_GUILESS_MAIN(CEmbeddedResourcesTest)
#include "tst_embeddedResources.moc"
