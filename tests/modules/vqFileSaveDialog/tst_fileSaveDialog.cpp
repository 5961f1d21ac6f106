/*
 * Checks the options dialogs that CFileSaveDialog shows for JPEG and TIFF, through the static
 * calls that return the chosen options. Such a call comes back only after the dialog has been
 * answered, so a test first gives the answerer a handler, then makes the call, and then checks the
 * handler's findings, the output arguments and the stored settings. The settings are the state
 * shared between the dialogs and the tests; they are cleared before each test, and a test that
 * wants the JPEG dialog must first switch the default quality off.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <vqFileSaveDialog/FileSaveDialog.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <uiControls/Slider.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row.
class CFileSaveDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaultJpegQualityNeedsNoDialog();
    void jpegDialogRemembersLastQuality();
    void tiffDialogChoices_data();
    void tiffDialogChoices();
    void cancelStoresNothing();
    void enterSaves_data();
    void enterSaves();
};

// Qt Test calls this before each test function and each data row. The keys are removed rather than
// set to defaults because some tests check that a key is still absent afterwards.
void CFileSaveDialogTest::init()
{
    QOV_ztnv7::CSettings settings;
    for (const char* name : {ApplicationSettingsKeys::kUseDefaultJpegQuality, ApplicationSettingsKeys::kUserJpegQuality,
                             SaveDialogSettingsKeys::kJpegCompression, SaveDialogSettingsKeys::kTiffParams})
        settings.remove(key(name));
}

void CFileSaveDialogTest::defaultJpegQualityNeedsNoDialog()
{
    // With "app.use_def_jpg" absent the quality is 75, or the stored default quality, without a dialog.
    int quality = 0;
    // No answerer exists in this test, so nothing would answer a dialog. The quality starts at 0,
    // so 75 can only have been written by the call.
    QVERIFY(CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr));
    QCOMPARE(quality, 75);
    QOV_ztnv7::CSettings().setValue(key(ApplicationSettingsKeys::kUserJpegQuality), 90);
    QVERIFY(CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr));
    QCOMPARE(quality, 90);
    // The key for the quality last confirmed in the dialog must stay unset when no dialog was
    // shown.
    QVERIFY(!QOV_ztnv7::CSettings().contains(key(SaveDialogSettingsKeys::kJpegCompression)));
}

void CFileSaveDialogTest::jpegDialogRemembersLastQuality()
{
    // The dialog opens at 75, then at the last confirmed quality; the slider stays within 5..100.
    QOV_ztnv7::CSettings().setValue(key(ApplicationSettingsKeys::kUseDefaultJpegQuality), false);
    QovTest::CModalAnswerer answerer;
    // -1 lies outside 5..100, so the comparisons below fail if the handler never reached the
    // slider.
    int opened = -1;
    int highest = -1;
    int lowest = -1;
    QString label;
    // The handler runs while getSaveOptionsForJpeg is still waiting, so capturing these locals by
    // reference is valid.
    answerer.handleAs<CFileSaveDialog>([&](CFileSaveDialog* dialog) {
        // The program's slider, titled by the page's label.
        auto* slider = dialog->findChild<CIntegerSlider*>(QStringLiteral("jpegSlider"));
        if (!slider)
            return;
        if (auto* title = qobject_cast<QLabel*>(slider->label()))
            label = title->text();
        opened = slider->visualValue();
        // 1000 and 0 are out of range on purpose: they must read back as 100 and 5. The slider is
        // then left at 42, the value that gets saved.
        slider->innerSlider()->setValue(1000);
        highest = slider->visualValue();
        slider->innerSlider()->setValue(0);
        lowest = slider->visualValue();
        slider->innerSlider()->setValue(42);
        QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("saveButton"));
    });
    int quality = 0;
    QVERIFY(CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("JPEG Options")});
    QCOMPARE(label, QStringLiteral("JPEG quality:"));
    QCOMPARE(opened, 75);
    QCOMPARE(highest, 100);
    QCOMPARE(lowest, 5);
    QCOMPARE(quality, 42);
    QCOMPARE(QOV_ztnv7::CSettings().value(key(SaveDialogSettingsKeys::kJpegCompression)).toInt(), 42);

    // This handler leaves the slider alone. The variable still holds 75 from the first dialog, so
    // 42 shows that the second one was read and began at the confirmed quality.
    answerer.handleAs<CFileSaveDialog>([&opened](CFileSaveDialog* dialog) {
        if (auto* slider = dialog->findChild<CIntegerSlider*>(QStringLiteral("jpegSlider")))
            opened = slider->visualValue();
        QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("saveButton"));
    });
    QVERIFY(CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(opened, 42);
}

void CFileSaveDialogTest::tiffDialogChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("eightBits");
    // The first column is both the object name of the radio button and the text expected in the
    // settings. Compression is offered with 8 bits only, hence three rows and not four.
    QTest::newRow("8 bit compressed") << "rb8BitCompressed" << true << true;
    QTest::newRow("8 bits") << "rb8Bits" << false << true;
    QTest::newRow("16 bits") << "rb16Bits" << false << false;
}

void CFileSaveDialogTest::tiffDialogChoices()
{
    // Each option gives its two flags and is stored; the next dialog opens on "8 bit compressed".
    QFETCH(QString, button);
    QFETCH(bool, compressed);
    QFETCH(bool, eightBits);
    QovTest::CModalAnswerer answerer;
    answerer.handleAs<CFileSaveDialog>([button](CFileSaveDialog* dialog) {
        dialog->findChild<QRadioButton*>(button)->setChecked(true);
        QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("saveButton"));
    });
    // Both flags start as the opposite of the expected result, so a call that leaves them
    // unwritten fails.
    bool isCompressed = !compressed;
    bool isEightBits = !eightBits;
    QVERIFY(CFileSaveDialog::getSaveOptionsForTiff(true, isCompressed, isEightBits, nullptr));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("TIFF Options")});
    QCOMPARE(isCompressed, compressed);
    QCOMPARE(isEightBits, eightBits);
    QCOMPARE(QOV_ztnv7::CSettings().value(key(SaveDialogSettingsKeys::kTiffParams)).toString(), button);

    bool startsCompressed = false;
    bool sixteenVisible = true;
    // Visibility has to be read inside the handler, because a child of a closed dialog is not
    // visible in any case. With false as first argument the 16-bit button must be hidden.
    answerer.handleAs<CFileSaveDialog>([&](CFileSaveDialog* dialog) {
        startsCompressed = dialog->findChild<QRadioButton*>(QStringLiteral("rb8BitCompressed"))->isChecked();
        sixteenVisible = dialog->findChild<QRadioButton*>(QStringLiteral("rb16Bits"))->isVisible();
        QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("saveButton"));
    });
    QVERIFY(CFileSaveDialog::getSaveOptionsForTiff(false, isCompressed, isEightBits, nullptr));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(startsCompressed);
    QVERIFY(!sixteenVisible);
}

void CFileSaveDialogTest::cancelStoresNothing()
{
    // Cancelling either dialog returns false and leaves outputs and settings alone.
    QOV_ztnv7::CSettings().setValue(key(ApplicationSettingsKeys::kUseDefaultJpegQuality), false);
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("cancelButton"), QStringLiteral("JPEG Options"));
    // 13 is neither the default 75 nor a value used elsewhere, so finding it again shows that the
    // output was not written.
    int quality = 13;
    QVERIFY(!CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr));
    QCOMPARE(quality, 13);

    answerer.press(QStringLiteral("cancelButton"), QStringLiteral("TIFF Options"));
    bool compressed = false;
    bool eightBits = false;
    QVERIFY(!CFileSaveDialog::getSaveOptionsForTiff(true, compressed, eightBits, nullptr));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!compressed && !eightBits);
    QOV_ztnv7::CSettings settings;
    QVERIFY(!settings.contains(key(SaveDialogSettingsKeys::kJpegCompression)));
    QVERIFY(!settings.contains(key(SaveDialogSettingsKeys::kTiffParams)));
}

void CFileSaveDialogTest::enterSaves_data()
{
    QTest::addColumn<bool>("tiff");
    QTest::newRow("JPEG Options") << false;
    QTest::newRow("TIFF Options") << true;
}

void CFileSaveDialogTest::enterSaves()
{
    // Enter, wherever the dialog put the focus, saves with what the dialog shows; Escape cancels.
    QFETCH(bool, tiff);
    QOV_ztnv7::CSettings().setValue(key(ApplicationSettingsKeys::kUseDefaultJpegQuality), false);
    // Builds a handler that sends one key. The key is captured by value because the handler runs
    // after this lambda has returned. Without a focused child the dialog itself gets the key.
    const auto pressKey = [](Qt::Key pressed) {
        return [pressed](CFileSaveDialog* dialog) {
            QWidget* focused = dialog->focusWidget();
            QTest::keyClick(focused ? focused : dialog, pressed);
        };
    };
    // Gives both dialogs one signature, so the checks below run the same for each row. The JPEG
    // branch leaves the two flags untouched, the TIFF branch the quality.
    const auto ask = [tiff](int& quality, bool& compressed, bool& eightBits) {
        return tiff ? CFileSaveDialog::getSaveOptionsForTiff(true, compressed, eightBits, nullptr)
                    : CFileSaveDialog::getSaveOptionsForJpeg(quality, nullptr);
    };
    QovTest::CModalAnswerer answerer;
    answerer.handleAs<CFileSaveDialog>(pressKey(Qt::Key_Return));
    int quality = 0;
    bool compressed = false;
    bool eightBits = false;
    QVERIFY(ask(quality, compressed, eightBits));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    if (tiff) {
        // Nothing was chosen in the dialog, so these are its opening values: 8 bit compressed
        // here, 75 for JPEG.
        QVERIFY(compressed && eightBits);
        QCOMPARE(QOV_ztnv7::CSettings().value(key(SaveDialogSettingsKeys::kTiffParams)).toString(),
                 QStringLiteral("rb8BitCompressed"));
    } else {
        QCOMPARE(quality, 75);
        QCOMPARE(QOV_ztnv7::CSettings().value(key(SaveDialogSettingsKeys::kJpegCompression)).toInt(), 75);
    }

    answerer.handleAs<CFileSaveDialog>(pressKey(Qt::Key_Escape));
    quality = 13;
    QVERIFY(!ask(quality, compressed, eightBits));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(quality, 13);
}

// The test class is declared in this source file, so its moc output is included below, after the
// class definition.
QOV_TEST_MAIN(CFileSaveDialogTest)
#include "tst_fileSaveDialog.moc"
