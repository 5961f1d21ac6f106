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
    // Every caller gets the same block; the XML header other programs read, the product name
    // filled in, and a place for the file name.
    const CommonTexts* first = &commonTexts();
    QCOMPARE(&commonTexts(), first);
    QCOMPARE(first->xmlHeader, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    QVERIFY(first->unsupportedCamera.endsWith(QStringLiteral("this version of Qov Tintora.")));
    QVERIFY(first->cannotCreateFile.contains(QStringLiteral("%1")));
}

QOV_TEST_GUILESS_MAIN(CCommonTextsTest)
#include "tst_commonTexts.moc"
