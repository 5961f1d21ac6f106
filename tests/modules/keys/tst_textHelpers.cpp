/*
 * Checks the helpers that parse booleans and unpack hexadecimal qCompress data, then puts a sample
 * of the stored statistics names through the same unpacking. Two of the slots have the same names
 * as the helpers they test, so the bodies call the free functions with a leading ::, without which
 * the name would resolve to the slot.
 */
#include <qovTestSupport.h>

#include <keys/statisticsNames.h>
#include <keys/textHelpers.h>

#include <QCoreApplication>

class CTextHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    // "true" and "false" in any case are booleans; anything else is false and not ok.
    void stringToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << true << true;
        QTest::newRow("True") << QStringLiteral("True") << true << true;
        QTest::newRow("true") << QStringLiteral("true") << true << true;
        QTest::newRow("FALSE") << QStringLiteral("FALSE") << false << true;
        QTest::newRow("empty") << QString() << false << false;
        // Blanks are not trimmed, so the caller has to strip them first.
        QTest::newRow("leading blank") << QStringLiteral(" true") << false << false;
        QTest::newRow("1") << QStringLiteral("1") << false << false;
        QTest::newRow("yes") << QStringLiteral("yes") << false << false;
        // The whole text has to match; beginning with "true" is not enough.
        QTest::newRow("truely") << QStringLiteral("truely") << false << false;
    }
    void stringToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a helper that left it untouched would
        // fail the comparison below.
        bool parsed = !ok;
        QCOMPARE(::stringToBool(text, &parsed), value);
        QCOMPARE(parsed, ok);
        QCOMPARE(::stringToBool(text), value); // no ok flag wanted
    }

    // Hexadecimal qCompress data unpacks; malformed input gives empty text.
    void uncompressHexString_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("expected");
        // qCompress data opens with the unpacked length as four big-endian bytes, here 00000004
        // for the four letters of "None"; the zlib stream follows.
        QTest::newRow("example") << QByteArray("00000004789cf3cbcf4b050003ca0191") << QStringLiteral("None");
        QTest::newRow("upper-case digits") << QByteArray("00000004789CF3CBCF4B050003CA0191") << QStringLiteral("None");
        QTest::newRow("abc") << QByteArray("00000003789c4b4c4a0600024d0127") << QStringLiteral("abc");
        QTest::newRow("abc, upper case") << QByteArray("00000003789C4B4C4A0600024D0127") << QStringLiteral("abc");
        // The length counts UTF-8 bytes, not letters: the accented capital takes two and "preuve"
        // six, which makes 8.
        QTest::newRow("accented letter") << QByteArray("00000008789c3bdc5950945a5a960a0012fd03e4")
                                         << QString::fromUtf8("\xc3\x89preuve");
        // The text ends at a zero byte.
        QTest::newRow("zero byte inside") << QByteArray("00000005789c4b4c62484e0100049c018b") << QStringLiteral("ab");
        // Valid data can give empty text as well, so an empty result alone does not prove that the
        // input was malformed.
        QTest::newRow("zero byte first") << QByteArray("00000004789c63484c4a0600024e0127") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        // Same stream as the first row, which unpacks to 4 bytes; a stored length of 3, or of 5 in
        // the next row, is refused rather than cut or padded.
        QTest::newRow("stored length too small") << QByteArray("00000003789cf3cbcf4b050003ca0191") << QString();
        QTest::newRow("stored length too large") << QByteArray("00000005789cf3cbcf4b050003ca0191") << QString();
        // Claims 4294967295 bytes for a four-byte text and must come back empty like the other
        // wrong lengths.
        QTest::newRow("huge stored length") << QByteArray("ffffffff789cf3cbcf4b050003ca0191") << QString();
        // The first row's data without its last five bytes, so the stream never reaches its end.
        QTest::newRow("truncated stream") << QByteArray("00000004789cf3cbcf4b05") << QString();
        // One digit short of the first row, 31 instead of 32, so the last byte is incomplete.
        QTest::newRow("odd digit count") << QByteArray("00000004789cf3cbcf4b050003ca019") << QString();
        QTest::newRow("not hexadecimal") << QByteArray("00000004789cf3cbcf4b050003ca01zz") << QString();
        QTest::newRow("length only") << QByteArray("00000004") << QString();
    }
    void uncompressHexString()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, expected);
        // The helper receives a bare pointer without a length, so the digits must end in a zero
        // byte, which QByteArray supplies even when empty.
        QCOMPARE(::uncompressHexString(hex.constData()), expected);
    }

    // The stored statistics names unpack to their texts.
    void statisticsNames_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("event") << QByteArray(StatisticsNames::kAbnormalTermination)
                               << QStringLiteral("Abnormal termination");
        QTest::newRow("property") << QByteArray(StatisticsNames::kQovUserID) << QStringLiteral("Qov User ID");
        // The %1 is part of the stored text and comes out unfilled; unpacking does not replace it.
        QTest::newRow("display pattern") << QByteArray(StatisticsNames::kDisplayResolution)
                                         << QStringLiteral("Display%1 resolution");
        QTest::newRow("value") << QByteArray(StatisticsNames::kWindows81) << QStringLiteral("WINDOWS8_1");
        QTest::newRow("long event") << QByteArray(StatisticsNames::kSplitToningHighlightsWasUsed)
                                    << QStringLiteral("Split Toning highlights was used");
    }
    void statisticsNames()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, expected);
        QCOMPARE(::uncompressHexString(hex.constData()), expected);
    }
};

QOV_TEST_GUILESS_MAIN(CTextHelpersTest)
#include "tst_textHelpers.moc"
