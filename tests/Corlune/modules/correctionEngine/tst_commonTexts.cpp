#include <qovTestSupport.h>

#include <correctionEngine/commonTexts.h>


class CCommonTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void oneBlockWithFixedTexts();
};

void CCommonTextsTest::oneBlockWithFixedTexts()
{
    // Every caller gets the same block; the fixed texts read as given.
    const CommonTexts* first = &commonTexts();
    QCOMPARE(&commonTexts(), first);
    QCOMPARE(first->xmlHeader, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    QCOMPARE(first->savedImageSuffix, QStringLiteral("_QovPE"));
    QVERIFY(first->unsupportedCamera.endsWith(QStringLiteral("this version of Qov Tintora.")));
    QVERIFY(first->cannotCreateFile.contains(QStringLiteral("%1")));
    QCOMPARE(first->defaultBlackAndWhite, QStringLiteral("Default B&W"));
    QCOMPARE(first->exportAllPresets, QStringLiteral("Export all presets"));
}

QOV_TEST_GUILESS_MAIN(CCommonTextsTest)
#include "tst_commonTexts.moc"
