// The batch dialog's form, the progress dialog's texts and cancel, the
// overwrite question and the summary at the end of a run.

#include "batchPresetChoice.h"

#include <programSession.h>

#include <buttonLooks.h>
#include <modalAnswerer.h>

#include <vqStandalone/batchProcessing/batchRunTally.h>
#include <vqStandalone/batchProcessing/batchSummary.h>
#include <vqStandalone/batchProcessing/progressDlg.h>
#include <vqStandalone/batchProcessing/standaloneBatchDlg.h>
#include <vqStandalone/batchProcessing/standaloneBatchProcessing.h>

#include <linkButtons/vq5ToolButton.h>
#include <uiControls/Slider.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace ApplicationCommand;

namespace {

// The opening tag that the progress and summary tests put before each highlighted part; they add
// the closing span themselves. Whole strings are compared, so a change of colour or of quoting in
// the dialogs has to be repeated here.
const QString kHighlightOpen = QStringLiteral("<span style=\"color:#a13f1b;\">");

// Searches the whole tree below parent by class and object name together, so a widget of the right
// name but another class counts as missing. On a miss it returns null, after a warning that names
// the child.
template <typename TWidget>
TWidget* child(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<TWidget*>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Returns the row texts from top to bottom. The rows show bare file names while files() returns
// full paths, so the tests check the two separately.
QStringList listedNames(QWidget* dialog)
{
    QStringList names;
    auto* list = child<QListWidget>(dialog, "fileListWidget");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table that its namesake reads with QFETCH, once per row. The members are set in initTestCase
// and just read after that, so a test does not depend on what an earlier one left in a dialog.
class TestBatchDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formListsLoadableFilesOnce();
    void refusedFilesAreNamedWithTheirReason_data();
    void refusedFilesAreNamedWithTheirReason();
    void processNeedsFilesAndAPreset();
    void formatSwitchesItsSettings();
    void buttonsShowHoverAndPressedLooks_data();
    void buttonsShowHoverAndPressedLooks();
    void destinationButtonsKeepOneChecked();
    void sixteenBitsFollowTheListedFiles();
    void suffixRefusesPathCharacters_data();
    void suffixRefusesPathCharacters();

    void progressTexts_data();
    void progressTexts();
    void elapsedTexts_data();
    void elapsedTexts();
    void elapsedTimeInLabelAndTitle();
    void cancelWays_data();
    void cancelWays();

    void overwriteAnswers_data();
    void overwriteAnswers();
    void overwriteElidesLongPath();

    void summaryTexts_data();
    void summaryTexts();

    void runTally_data();
    void runTally();

    void windowCommandRunsOneDialog();

private:
    // Started in initTestCase, before a dialog is built, and stopped in cleanupTestCase.
    QovTest::CProgramSession m_session;
    // Holds both photo copies, the bad files the tests write, and so also the destination folder
    // the dialog is expected to propose.
    QString m_folder;
    QString m_jpeg;
    // The photo that permits 16-bit output; the sixteen-bit test sets it against m_jpeg.
    QString m_tiff16;
};

void TestBatchDialogs::initTestCase()
{
    QVERIFY(m_session.startProgram());
    // Working on copies gives the photos short, known names and lets the tests put broken files
    // beside them without changing the test data.
    m_folder = QovTest::scratchFolder(QStringLiteral("photos"));
    m_jpeg = m_folder + QStringLiteral("/small.jpg");
    m_tiff16 = m_folder + QStringLiteral("/flower16.tif");
    // QFile::copy() does not overwrite, so a file left in the folder under this name would fail
    // the setup here.
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg"), m_jpeg));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath("flower_rgb16_small.tif"), m_tiff16));
}

void TestBatchDialogs::cleanupTestCase()
{
    m_session.stop();
}

void TestBatchDialogs::formListsLoadableFilesOnce()
{
    // A text file is dropped, and a path listed already is not listed again.
    const QString text = m_folder + QStringLiteral("/notes.txt");
    QVERIFY(QovTest::writeFile(text, "not a photo"));
    // Four paths go in and two stay, in the order given: the text file is refused and the second
    // m_jpeg is a repeat.
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg, text, m_tiff16, m_jpeg});
    QCOMPARE(listedNames(&dialog), (QStringList{QStringLiteral("small.jpg"), QStringLiteral("flower16.tif")}));
    QCOMPARE(dialog.files(), (QStringList{m_jpeg, m_tiff16}));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tintora Batch Processing"));

    // Remove follows the selection and takes the selected file off the list.
    auto* remove = child<QPushButton>(&dialog, "removeButton");
    // Nothing is selected when the dialog opens, so there is nothing to remove yet.
    QVERIFY(!remove->isEnabled());
    auto* list = child<QListWidget>(&dialog, "fileListWidget");
    // Row 0 is small.jpg, because the list keeps the order of the constructor's paths. Selecting
    // it in code is enough to enable the button; no mouse click is needed.
    list->item(0)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(dialog.files(), QStringList{m_tiff16});
    QCOMPARE(listedNames(&dialog), QStringList{QStringLiteral("flower16.tif")});
}

void TestBatchDialogs::refusedFilesAreNamedWithTheirReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // All names end in .jpg, so the extension cannot be what gets a file refused. The reason has
    // to come from what lies at the path or, in the last row, from the name itself.
    QTest::newRow("a file of no bytes") << "empty.jpg"
                                        << "the file is empty";
    QTest::newRow("text named as a photo") << "notes.jpg"
                                           << "it is not a photo of a type the program opens";
    QTest::newRow("a file that is gone") << "gone.jpg"
                                         << "it cannot be found";
    QTest::newRow("a folder") << "folder.jpg"
                              << "it is not a file";
    // U+FFFD is the character that decoders put in place of bytes they cannot read. The test
    // creates no file under this name, so the row also shows that the reason about the name wins
    // over "it cannot be found".
    QTest::newRow("a name that is no UTF-8 text") << "caf\uFFFD.jpg"
                                                  << "its name holds bytes that are not UTF-8 text";
}

void TestBatchDialogs::refusedFilesAreNamedWithTheirReason()
{
    // A file given to the batch that does not join its list is named with
    // the reason in a message as the dialog opens; the photo beside it joins.
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = m_folder + QLatin1Char('/') + name;
    // Three of the five rows need something on disk: an empty file, a text file and a folder. For
    // the other two the path stays absent on purpose.
    if (name == QLatin1String("empty.jpg"))
        QVERIFY(QovTest::writeFile(path, QByteArray()));
    if (name == QLatin1String("notes.jpg"))
        QVERIFY(QovTest::writeFile(path, "not a photo"));
    if (name == QLatin1String("folder.jpg"))
        QVERIFY(QDir().mkpath(path));
    // The bad path comes first, so the photo after it joins the list only if a refusal does not
    // end the loading.
    CStandaloneBatchDlg dialog(nullptr, nullptr, {path, m_jpeg});
    QCOMPARE(dialog.files(), QStringList{m_jpeg});
    const QString expected = QStringLiteral("One file is not in the list:\n") + name + QStringLiteral(": ") + reason;
    // refusedFiles() holds one "name: reason" entry for each file, with the name cut from its
    // path. The message puts its heading line in front of the same entry.
    QCOMPARE(dialog.refusedFiles(), QStringList{name + QStringLiteral(": ") + reason});
    QovTest::CModalAnswerer answerer;
    // The answer is set up before show(), because the message comes up as the dialog opens and has
    // to find its answer ready. The wait further down keeps events running until the message has
    // been met.
    answerer.press(QMessageBox::Ok, expected);
    dialog.show();
    QTRY_VERIFY2(answerer.done(), qPrintable(answerer.problems()));
}

void TestBatchDialogs::processNeedsFilesAndAPreset()
{
    const QString preset = BatchTest::firstPresetId();
    // An empty identifier means that the chooser offers no preset, and the selections below would
    // then prove nothing.
    QVERIFY(!preset.isEmpty());
    {
        CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg});
        auto* process = child<QPushButton>(&dialog, "processButton");
        // A file alone is not enough: the dialog opens on "default", which does not count as a
        // choice for Process. Selecting a real preset is what enables the button.
        QCOMPARE(dialog.presetId(), QStringLiteral("default"));
        QVERIFY(!process->isEnabled());
        QVERIFY(dialog.selectPreset(preset));
        QCOMPARE(dialog.presetId(), preset);
        QVERIFY(process->isEnabled());
        // An unknown identifier is refused with false and leaves the earlier choice in place.
        QVERIFY(!dialog.selectPreset(QStringLiteral("no such preset")));
        QCOMPARE(dialog.presetId(), preset);
    }
    {
        // The opposite half of the rule: a preset is chosen but the list is empty, so Process
        // stays disabled.
        CStandaloneBatchDlg dialog(nullptr, nullptr, {});
        QVERIFY(dialog.selectPreset(preset));
        QVERIFY(!child<QPushButton>(&dialog, "processButton")->isEnabled());
    }
}

void TestBatchDialogs::formatSwitchesItsSettings()
{
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg});
    auto* format = child<QComboBox>(&dialog, "formatComboBox");
    auto* stack = child<QStackedWidget>(&dialog, "formatParamsStack");
    auto* tuning = child<QLabel>(&dialog, "tuningLabel");
    // The program's slider, titled by the tuning label, its bubble drawn on the dialog.
    auto* quality = child<CIntegerSlider>(&dialog, "jpgQualitySlider");
    QVERIFY(quality);
    // Index 0 is JPG, the choice at opening, and index 1 is TIFF. The settings page, the label
    // text and the format in outputRules() have to change together.
    QCOMPARE(format->count(), 2);
    QCOMPARE(format->currentText(), QStringLiteral("JPG"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("jpgParamsPage"));
    QCOMPARE(tuning->text(), QStringLiteral("Quality"));
    // Compares the pointers: the slider is titled by the very label whose text follows the format,
    // not by a copy of it.
    QCOMPARE(quality->label(), tuning);
    QCOMPARE(quality->innerSlider()->minimum(), 5);
    QCOMPARE(quality->innerSlider()->maximum(), 100);
    QCOMPARE(quality->visualValue(), 75);
    // The value is set on the inner slider and read from the outer control, which shows that the
    // two are connected. 90 lies within the range of 5 to 100, so it comes back unchanged.
    quality->innerSlider()->setValue(90);
    QCOMPARE(quality->visualValue(), 90);
    QCOMPARE(dialog.outputRules().format, EBatchFormat::Jpeg);

    format->setCurrentIndex(1);
    QCOMPARE(format->currentText(), QStringLiteral("TIFF"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("tiffParamsPage"));
    QCOMPARE(tuning->text(), QStringLiteral("Type"));
    QCOMPARE(dialog.outputRules().format, EBatchFormat::Tiff);
    // 8 bits is the choice at opening, the one that remains possible with a JPEG in the list.
    QVERIFY(child<QRadioButton>(&dialog, "tiffType8BitsButton")->isChecked());
}

void TestBatchDialogs::buttonsShowHoverAndPressedLooks_data()
{
    QTest::addColumn<QString>("button");
    // The expected width and height in pixels, the same for the button and for its picture, so the
    // picture fills the button.
    QTest::addColumn<int>("side");
    QTest::newRow("add photos") << "addButton" << 28;
    QTest::newRow("choose the destination") << "changeDestFolderButton" << 30;
}

// The add and folder buttons are the program's flat tool buttons: their
// picture changes under the pointer and again while pressed.
void TestBatchDialogs::buttonsShowHoverAndPressedLooks()
{
    QFETCH(QString, button);
    QFETCH(int, side);
    // A picture file that is not there shows as an empty look.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot open file")));
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg});
    dialog.show();
    // The looks are taken from the painted button, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The lookup asks for the program's own class, so a plain Qt tool button of the same name
    // gives null and fails the next check.
    auto* tool = dialog.findChild<CVQ5ToolButton*>(button);
    QVERIFY2(tool, "not the program's tool button");
    QCOMPARE(tool->size(), QSize(side, side));
    QCOMPARE(tool->iconSize(), QSize(side, side));
    const auto [normal, hover, pressed] = QovTest::paintedLooks(tool);
    QVERIFY2(!tool->icon().isNull(), "no picture");
    // Hover is compared with normal and pressed with hover, the order in which a user meets them.
    // Pressed may look like normal without failing the test.
    QVERIFY2(hover != normal, "no hover look");
    QVERIFY2(pressed != hover, "no pressed look");
}

void TestBatchDialogs::destinationButtonsKeepOneChecked()
{
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg});
    auto* same = child<QRadioButton>(&dialog, "originalFolderButton");
    auto* other = child<QRadioButton>(&dialog, "otherFolderButton");
    auto* folder = child<QLineEdit>(&dialog, "destinationDirLineEdit");
    QVERIFY(same->isChecked());
    QVERIFY(!other->isChecked());
    QVERIFY(!folder->isEnabled());
    // While the original folder is chosen, the rules carry an empty folder, not the path of one of
    // the photos.
    QVERIFY(dialog.outputRules().folder.isEmpty());

    // Other: the folder of the last file added, editable.
    other->click();
    QVERIFY(other->isChecked());
    QVERIFY(!same->isChecked());
    QVERIFY(folder->isEnabled());
    // The field shows the path with the platform's separators, while outputRules() gives it with
    // Qt's forward slashes. The two are therefore compared with different forms of m_folder.
    QCOMPARE(folder->text(), QDir::toNativeSeparators(m_folder));
    QCOMPARE(dialog.outputRules().folder, m_folder);

    // Clicking the checked button again keeps it checked.
    other->click();
    QVERIFY(other->isChecked());

    same->click();
    QVERIFY(same->isChecked());
    QVERIFY(!other->isChecked());
    QVERIFY(!folder->isEnabled());
    // Going back clears the field as well as disabling it, so no stale folder stays in view.
    QVERIFY(folder->text().isEmpty());
}

void TestBatchDialogs::sixteenBitsFollowTheListedFiles()
{
    // A 16-bit TIFF allows 16 bits; a JPEG added takes the choice back to
    // 8 bits, and removing it allows 16 bits again with 8 bits still chosen.
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_tiff16});
    auto* eight = child<QRadioButton>(&dialog, "tiffType8BitsButton");
    auto* sixteen = child<QRadioButton>(&dialog, "tiffType16BitsButton");
    QVERIFY(sixteen->isEnabled());
    // 16 bits is chosen in this first dialog, which stays alive so that the last line can show
    // that the second dialog did not disturb it.
    sixteen->setChecked(true);

    CStandaloneBatchDlg withJpeg(nullptr, nullptr, {m_tiff16, m_jpeg});
    auto* eightWith = child<QRadioButton>(&withJpeg, "tiffType8BitsButton");
    auto* sixteenWith = child<QRadioButton>(&withJpeg, "tiffType16BitsButton");
    // One JPEG is enough to rule out 16 bits for the whole list, although the TIFF beside it would
    // allow them.
    QVERIFY(!sixteenWith->isEnabled());
    QVERIFY(eightWith->isChecked());
    auto* list = child<QListWidget>(&withJpeg, "fileListWidget");
    // Row 1 is the JPEG, the second path given. Once it is removed just the 16-bit TIFF is left.
    list->item(1)->setSelected(true);
    child<QPushButton>(&withJpeg, "removeButton")->click();
    QVERIFY(sixteenWith->isEnabled());
    // Allowing 16 bits again does not select them; that stays the user's step.
    QVERIFY(eightWith->isChecked());
    QVERIFY(sixteen->isChecked() && !eight->isChecked());
}

void TestBatchDialogs::suffixRefusesPathCharacters_data()
{
    QTest::addColumn<QString>("typed");
    // What the field holds after the typing, which is also what outputRules() must return as the
    // suffix.
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << QStringLiteral("_bw") << QStringLiteral("_bw");
    // A refused character is dropped; the typing goes on after it.
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("ab");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("ab");
    // The first two characters are refused and x, typed third, is still taken, so a refusal does
    // not block the field.
    QTest::newRow("question mark and quote") << QStringLiteral("?\"x") << QStringLiteral("x");
    QTest::newRow("colon and star") << QStringLiteral("x:*") << QStringLiteral("x");
    // Twelve characters are typed and the first ten stay; the a and the b at the end are dropped.
    QTest::newRow("ten at most") << QStringLiteral("0123456789ab") << QStringLiteral("0123456789");
}

void TestBatchDialogs::suffixRefusesPathCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CStandaloneBatchDlg dialog(nullptr, nullptr, {m_jpeg});
    auto* suffix = child<QLineEdit>(&dialog, "suffixLineEdit");
    // Empties the field so that the result holds the typed text alone, whatever suffix the dialog
    // opened with.
    suffix->clear();
    // The keys are sent one at a time, as a user would type them, so each refused character is met
    // on its own. Text put in with setText() would not pass through a line edit's input checks in
    // the same way.
    QTest::keyClicks(suffix, typed);
    QCOMPARE(suffix->text(), kept);
    QCOMPARE(dialog.outputRules().suffix, kept);
}

void TestBatchDialogs::progressTexts_data()
{
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("percent");
    // The image named is the one being worked on, finished + 1, while the percentage counts
    // finished images: with 0 of 4 done it is image 1 at 0%.
    QTest::newRow("start of 4") << 0 << 4 << "Processing image 1 out of 4"
                                << "(0%)";
    QTest::newRow("1 of 4 done") << 1 << 4 << "Processing image 2 out of 4"
                                 << "(25%)";
    // 2 * 100 / 3 is 66.67 and shows as 66, so the figure is cut, not rounded.
    QTest::newRow("2 of 3: 66 truncated") << 2 << 3 << "Processing image 3 out of 3"
                                          << "(66%)";
    QTest::newRow("all done stays at N") << 3 << 3 << "Processing image 3 out of 3"
                                         << "(100%)";
    // With 7 reported out of 3, both figures are capped: image 3, not 8, and 100%, not 233%.
    QTest::newRow("more than N reported") << 7 << 3 << "Processing image 3 out of 3"
                                          << "(100%)";
    // A total of 0 must not be divided by; the text falls back to image 0 out of 0 and 0%, even
    // with 2 reported.
    QTest::newRow("no total yet") << 2 << 0 << "Processing image 0 out of 0"
                                  << "(0%)";
}

void TestBatchDialogs::progressTexts()
{
    QFETCH(int, finished);
    QFETCH(int, total);
    QFETCH(QString, image);
    QFETCH(QString, percent);
    const QString expected = image + QLatin1Char(' ') + kHighlightOpen + percent + QStringLiteral("</span>");
    QCOMPARE(CProgressDlg::progressText(finished, total), expected);

    // The dialog shows the same once it knows the total.
    CProgressDlg dialog;
    // begin() gives the dialog its total and has to come before setProgress(), which passes the
    // finished count alone.
    dialog.begin(total);
    dialog.setProgress(finished);
    QCOMPARE(dialog.topText(), expected);
}

void TestBatchDialogs::elapsedTexts_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Parts that are zero are left out, except here, where nothing else would remain to show.
    QTest::newRow("nothing yet") << qint64(0) << "0 seconds elapsed";
    QTest::newRow("59 s") << qint64(59) << "59 seconds elapsed";
    QTest::newRow("65 s") << qint64(65) << "1 minutes 5 seconds elapsed";
    // 3600 s is exactly one hour, so the zero minutes and seconds disappear. The unit words keep
    // their plural form even with 1.
    QTest::newRow("3600 s: hours alone") << qint64(3600) << "1 hours elapsed";
    // 90061 = 86400 + 3600 + 60 + 1, one of each unit.
    QTest::newRow("90061 s: every part") << qint64(90061) << "1 days 1 hours 1 minutes 1 seconds elapsed";
    // 172805 s: the hours and minutes between the days and the seconds are zero and are skipped.
    QTest::newRow("2 days 5 s") << qint64(2 * 86400 + 5) << "2 days 5 seconds elapsed";
}

void TestBatchDialogs::elapsedTexts()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(CProgressDlg::elapsedText(seconds), text);
}

void TestBatchDialogs::elapsedTimeInLabelAndTitle()
{
    // The clock is the dialog's: 65 s after the start the label and the title say so.
    QDateTime now = QDateTime::currentDateTime();
    CProgressDlg dialog;
    // The lambda holds now by reference, so moving the variable moves the dialog's clock and the
    // test need not wait. It is set before begin() so that the start and the later readings come
    // from the same clock.
    dialog.setClock([&now] { return now; });
    dialog.begin(4);
    QCOMPARE(dialog.bottomText(), QStringLiteral("0 seconds elapsed"));
    QCOMPARE(dialog.topText(),
             QStringLiteral("Processing image 1 out of 4 ") + kHighlightOpen + QStringLiteral("(0%)</span>"));
    now = now.addSecs(65);
    // Refreshes the texts by hand, so the check does not depend on when the dialog would update by
    // itself.
    dialog.updateUI();
    QCOMPARE(dialog.bottomText(), QStringLiteral("1 minutes 5 seconds elapsed"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("1 minutes 5 seconds elapsed - Tintora Batch Processing"));
}

void TestBatchDialogs::cancelWays_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("window close") << QStringLiteral("close");
}

void TestBatchDialogs::cancelWays()
{
    // Each asks for a cancel and leaves the dialog up for its owner to end;
    // a second request (a close after the first) is passed on too.
    QFETCH(QString, way);
    CProgressDlg dialog;
    // Connected before the request, since a spy does not see signals sent earlier.
    QSignalSpy canceled(&dialog, &CProgressDlg::processingCanceledSignal);
    dialog.begin(4);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* cancel = child<QPushButton>(&dialog, "cancelButton");
    if (way == QLatin1String("button"))
        cancel->click();
    else if (way == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QCOMPARE(canceled.size(), 1);
    QVERIFY(dialog.isVisible());
    // The disabled button and its new text tell the user that the request was taken while the
    // dialog waits for its owner.
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(cancel->text(), QStringLiteral("Cancelling..."));
    // Return neither closes nor cancels.
    QTest::keyClick(&dialog, Qt::Key_Return);
    // Return often presses a dialog's default button, so the count staying at 1 shows that it does
    // not reach a cancel here.
    QVERIFY(dialog.isVisible());
    QCOMPARE(canceled.size(), 1);
    dialog.close();
    QCOMPARE(canceled.size(), 2);
    QVERIFY(dialog.isVisible());
}

void TestBatchDialogs::overwriteAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("tick");
    // Skip and Cancel both end with Rejected, so the result code cannot tell them apart. The
    // caller has to ask isCancelled() as well.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("Accept") << QStringLiteral("pushButtonAccept") << false << int(QDialog::Accepted) << false;
    QTest::newRow("Accept, remembered") << QStringLiteral("pushButtonAccept") << true << int(QDialog::Accepted)
                                        << false;
    QTest::newRow("Skip") << QStringLiteral("pushButtonSkip") << false << int(QDialog::Rejected) << false;
    QTest::newRow("Skip, remembered") << QStringLiteral("pushButtonSkip") << true << int(QDialog::Rejected) << false;
    // The box is ticked here to show that rememberChoice() reports it even when the answer is
    // Cancel.
    QTest::newRow("Cancel") << QStringLiteral("pushButtonCancel") << true << int(QDialog::Rejected) << true;
    QTest::newRow("Escape is Skip") << QStringLiteral("escape") << false << int(QDialog::Rejected) << false;
    QTest::newRow("close is Skip") << QStringLiteral("close") << false << int(QDialog::Rejected) << false;
}

void TestBatchDialogs::overwriteAnswers()
{
    QFETCH(QString, action);
    QFETCH(bool, tick);
    QFETCH(int, result);
    QFETCH(bool, cancelled);
    QOV_ztnv7::RewriteConfirmation question(m_jpeg);
    QCOMPARE(child<QLabel>(&question, "lbFilename")->text(), m_jpeg);
    QCOMPARE(child<QLabel>(&question, "lbMainHint")->text(), QStringLiteral("The following file already exists:"));
    QovTest::CModalAnswerer answerer;
    // Registered before exec(), which does not return until the question is closed; the handler
    // runs while it is open. The box is ticked first, because the action that follows ends the
    // dialog. A QVERIFY in here returns from the lambda, not from the test.
    answerer.handleAs<QOV_ztnv7::RewriteConfirmation>([&](QOV_ztnv7::RewriteConfirmation* dialog) {
        child<QCheckBox>(dialog, "rememberCheckBox")->setChecked(tick);
        if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            dialog->close();
        else
            QVERIFY(QovTest::CModalAnswerer::clickButton(dialog, action));
    });
    QCOMPARE(question.exec(), result);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(question.isCancelled(), cancelled);
    QCOMPARE(question.rememberChoice(), tick);
}

void TestBatchDialogs::overwriteElidesLongPath()
{
    // A long path keeps its start and end around an ellipsis; the dialog keeps its size.
    const QString longPath = QStringLiteral("/start-of-the-path/") + QString(300, QLatin1Char('x'))
                             + QStringLiteral("/end-of-it.jpg");
    QOV_ztnv7::RewriteConfirmation shortOne(QStringLiteral("/a.jpg"));
    // This path has 19 + 300 + 14 = 333 characters, and the one-letter name above serves as the
    // measure for the dialog's size.
    QOV_ztnv7::RewriteConfirmation longOne(longPath);
    const QString shown = child<QLabel>(&longOne, "lbFilename")->text();
    QVERIFY2(shown.startsWith(QStringLiteral("/start")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("end-of-it.jpg")), qPrintable(shown));
    // U+2026 is the single ellipsis character, not three full stops.
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY(shown.size() < longPath.size());
    QCOMPARE(longOne.size(), shortOne.size());
    QVERIFY(longOne.width() >= 605);
}

void TestBatchDialogs::summaryTexts_data()
{
    QTest::addColumn<int>("processed");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("failedNames");
    // Runs parallel to failedNames: the code at index i belongs to the name at index i. The codes
    // are stored as int and turned back into SaveErrorCode in the test.
    QTest::addColumn<QList<int>>("failedCodes");
    QTest::addColumn<QString>("text");
    const QString h = kHighlightOpen;
    const QString e = QStringLiteral("</span>");
    // The period after "processed" appears when another sentence follows; with neither failures
    // nor skipped files the text ends without it.
    QTest::newRow("two done: no closing period")
        << 2 << 0 << QStringList() << QList<int>() << h + "2 image(s)" + e + " were successfully processed";
    // Failures are listed one to a line under their count, by file name alone: /p/c.jpg becomes
    // c.jpg.
    QTest::newRow("two done, one failed")
        << 2 << 0 << QStringList{"/p/c.jpg"} << QList<int>{ProcessingError}
        << h + "2 image(s)" + e + " were successfully processed.<br>" + h + "1 image(s)" + e
               + " could not be processed.<br>c.jpg: the photo could not be rendered or written";
    QTest::newRow("skipped apart from failures") << 1 << 2 << QStringList() << QList<int>()
                                                 << h + "1 image(s)" + e + " were successfully processed.<br>" + h
                                                        + "2 image(s)" + e + " skipped: their output already exists.";
    // Cancelled files count as not processed, so 1 + 3 makes up the whole batch of 4, and each is
    // listed with its own reason.
    QTest::newRow("cancel after 1 of 4")
        << 1 << 0 << QStringList{"/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}
        << QList<int>{OperationCanceled, OperationCanceled, OperationCanceled}
        << h + "1 image(s)" + e + " were successfully processed.<br>" + h + "3 image(s)" + e
               + " could not be processed.<br>b.jpg: cancelled<br>c.jpg: cancelled<br>d.jpg: cancelled";
    // The summary is rich text, so a file name holding < or & has to be escaped or it would be
    // read as markup. The row also shows that the first sentence stays when the count is 0.
    QTest::newRow("names are escaped")
        << 0 << 0 << QStringList{"/p/<b>&.jpg", "/p/gone.jpg"}
        << QList<int>{DestinationWriteProtected, InputFileNotFound}
        << h + "0 image(s)" + e + " were successfully processed.<br>" + h + "2 image(s)" + e
               + " could not be processed.<br>&lt;b&gt;&amp;.jpg: the destination folder is write-protected"
                 "<br>gone.jpg: the photo cannot be found or read";
}

void TestBatchDialogs::summaryTexts()
{
    QFETCH(int, processed);
    QFETCH(int, skipped);
    QFETCH(QStringList, failedNames);
    QFETCH(QList<int>, failedCodes);
    QFETCH(QString, text);
    SBatchSummary summary;
    summary.processed = processed;
    summary.skipped = skipped;
    for (int i = 0; i < failedNames.size(); ++i)
        summary.failures.append({failedNames.at(i), SaveErrorCode(failedCodes.at(i))});
    QCOMPARE(batchSummaryText(summary), text);
}

void TestBatchDialogs::runTally_data()
{
    // Reports: "a+" output of a written, "a-" output of a failed, "a:7" the
    // reason (a SaveErrorCode) of input a, "x+" a file of another run.
    QTest::addColumn<QStringList>("reports");
    // How many of the three inputs had an output report, written or failed. Repeats and files of
    // another run do not add to it.
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("processed");
    QTest::addColumn<QStringList>("failures"); // "input:code", in the batch's order
    QTest::newRow("all written") << QStringList{"b+", "a+", "c+"} << 3 << 3 << QStringList();
    QTest::newRow("a failure keeps its reason") << QStringList{"a+", "b-", "b:1", "c+"} << 3 << 2 << QStringList{"b:1"};
    // b receives code 4 and then 7, and the summary keeps 4.
    QTest::newRow("the first reason stays")
        << QStringList{"b-", "b:4", "b:7", "a+", "c+"} << 3 << 2 << QStringList{"b:4"};
    // No reason follows "a-", so the tally fills in code 6 by itself. The run's own code, 7, is
    // not used, because a was reported.
    QTest::newRow("a failure without a reason") << QStringList{"a-", "b+", "c+"} << 3 << 2 << QStringList{"a:6"};
    // b first fails with code 7 and is then reported as written. The later success wins: a and b
    // count as processed, and c is the one failure left.
    QTest::newRow("written after the cancel counts")
        << QStringList{"a+", "b-", "b:7", "c-", "c:7", "b+"} << 3 << 2 << QStringList{"c:7"};
    QTest::newRow("a failure after the file was written is ignored")
        << QStringList{"a+", "a-", "b+", "c+"} << 3 << 3 << QStringList();
    // x belongs to no input, so the count stays at 1. b and c were never reported and take the
    // code handed to summary().
    QTest::newRow("unreported files fail with the run's code")
        << QStringList{"a+", "x+", "x-"} << 1 << 1 << QStringList{"b:7", "c:7"};
}

void TestBatchDialogs::runTally()
{
    QFETCH(QStringList, reports);
    QFETCH(int, reported);
    QFETCH(int, processed);
    QFETCH(QStringList, failures);
    const auto input = [](const QString& name) { return QStringLiteral("/in/%1.jpg").arg(name); };
    // Folder and suffix differ from the input's, so the tally cannot derive one path from the
    // other and has to rely on the pairs given to start().
    const auto output = [](const QString& name) { return QStringLiteral("/out//%1_x.jpg").arg(name); };
    CBatchRunTally tally;
    // The two lists are matched by position: the output at index i is the one written for the
    // input at index i.
    tally.start({input("a"), input("b"), input("c")}, {output("a"), output("b"), output("c")});
    for (const QString& report : reports) {
        // The first letter names the file and the second character picks the call: "b:7" goes to
        // fileFailed() with the input path, "b-" to fileProcessed() with the output path. A report
        // about x must be answered with false.
        const QString name = report.left(1);
        if (report.mid(1, 1) == QLatin1String(":"))
            tally.fileFailed(input(name), SaveErrorCode(report.mid(2).toInt()));
        else if (name == QLatin1String("x"))
            QVERIFY(!tally.fileProcessed(output(name), report.endsWith(QLatin1Char('+'))));
        else
            tally.fileProcessed(output(name), report.endsWith(QLatin1Char('+')));
    }
    QCOMPARE(tally.reportedCount(), reported);
    QCOMPARE(tally.allReported(), reported == 3);
    // The first argument is the number of skipped files, which comes back unchanged. The second is
    // the code given to inputs that were never reported.
    const SBatchSummary summary = tally.summary(1, OperationCanceled);
    QCOMPARE(summary.processed, processed);
    QCOMPARE(summary.skipped, 1);
    QStringList seen;
    // Turns a failure back into the table's form: /in/b.jpg with code 7 becomes "b:7". The lists
    // are compared in order, so the failures must follow the batch's order and not that of the
    // reports.
    for (const SBatchFailure& failure : summary.failures)
        seen << QFileInfo(failure.input).baseName() + QLatin1Char(':') + QString::number(int(failure.code));
    QCOMPARE(seen, failures);
}

void TestBatchDialogs::windowCommandRunsOneDialog()
{
    // The window's batch command opens the dialog with the photos handed to
    // it, modal on the window; while it is open no second one starts.
    CStandaloneBatchProcessing batch(nullptr);
    QWidget window;
    QStringList listed;
    QWidget* parent = nullptr;
    bool runningMeanwhile = false;
    int dialogsShown = 0;
    QovTest::CModalAnswerer answerer;
    // Registered ahead of run(), which returns once the dialog is closed. The handler copies what
    // it needs into the locals above, since the checks come when the dialog is no longer open.
    answerer.handleAs<CStandaloneBatchDlg>([&](CStandaloneBatchDlg* dialog) {
        ++dialogsShown;
        listed = dialog->files();
        parent = dialog->parentWidget();
        runningMeanwhile = batch.isRunning();
        // A second run is tried from inside the first, with a different list. If it opened a
        // dialog, the count of dialogs shown would no longer be 1.
        batch.run(&window, {m_tiff16});
        // Cancelling ends the dialog without processing a photo and lets the outer run() return.
        child<QPushButton>(dialog, "cancelButton")->click();
    });
    QVERIFY(!batch.isRunning());
    batch.run(&window, {m_jpeg, m_tiff16});
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(dialogsShown, 1);
    QCOMPARE(listed, (QStringList{m_jpeg, m_tiff16}));
    QCOMPARE(parent, &window);
    QVERIFY(runningMeanwhile);
    // Cancelling must also clear the running state, or the command could not be used again.
    QVERIFY(!batch.isRunning());
}

QOV_TEST_MAIN(TestBatchDialogs)
#include "tst_batchDialogs.moc"
