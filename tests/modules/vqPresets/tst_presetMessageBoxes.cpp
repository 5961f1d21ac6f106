/*
 * Brings up the real message boxes of CPresetMessageBoxes and checks their look and the answers
 * they give back. A modal box blocks its caller, so the helpers register an answerer first, then
 * run the action; the answerer notes what the box shows and closes it. For notices and yes/no
 * questions the same box is also opened directly through CMessageBox, and the two records are
 * compared. The last test covers how PresetMessages switches between the boxes and an installed
 * replacement.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <vqPresets/importPresetResultDialog.h>
#include <vqPresets/presetMessages.h>

#include <keys/interfaceConstants.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

// What a message box looked like when it came up.
struct CShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The program's boxes draw their icon themselves.
    QImage iconImage;
    // Labels without mnemonic marks, sorted by answerBox.
    QStringList buttons;
    QString defaultButton;
    // Stays empty when the box has no check box, so comparing two records also compares whether
    // there is one.
    QString checkBox;
    QWidget* parent = nullptr;
};

// Removes the mnemonic marks, so "&Yes" becomes "Yes". A null button gives an empty string, which
// covers boxes without a default button.
QString plainText(const QAbstractButton* button)
{
    return button ? QString(button->text()).remove(QLatin1Char('&')) : QString();
}

// Runs `action`, which brings up one modal dialog of class TDialog; `answer` looks at it and closes it.
template <typename TDialog>
void answerModal(const std::function<void()>& action, const std::function<void(TDialog*)>& answer)
{
    // Has to be set up before the action runs, since the action returns only after the dialog has
    // been closed.
    QovTest::CModalAnswerer answerer;
    answerer.handleAs<TDialog>(answer);
    action();
    // Fails when the expected dialog did not come up or was not handled. QVERIFY2 returns from
    // this helper only, so the calling test goes on to its own checks.
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
}

// Runs `action`, notes the message box it shows, ticks its check box if asked, and clicks `button`.
CShownBox answerBox(const std::function<void()>& action, const QString& button, bool tick = false)
{
    CShownBox shown;
    // The handler runs while the action is still blocked. It copies everything out of the box
    // first and clicks last, because the click ends the dialog.
    answerModal<QMessageBox>(action, [&](QMessageBox* box) {
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        shown.iconImage = box->iconPixmap().toImage();
        shown.parent = box->parentWidget();
        shown.defaultButton = plainText(box->defaultButton());
        // Null for boxes without a check box; `tick` then has no effect.
        if (QCheckBox* check = box->checkBox()) {
            shown.checkBox = check->text();
            check->setChecked(tick);
        }
        for (const QAbstractButton* candidate : box->buttons())
            shown.buttons << plainText(candidate);
        QVERIFY2(QovTest::CModalAnswerer::clickButton(box, button), qPrintable(button));
    });
    // Makes the comparison independent of the order in which the box lists its buttons. Expected
    // lists must be sorted too, so No comes before Yes.
    shown.buttons.sort();
    return shown;
}

const QString kTitle = QString::fromLatin1(InterfaceConstants::kProductTitle);

// Both boxes look the same.
void compareBoxes(const CShownBox& actual, const CShownBox& expected)
{
    // A mismatch leaves this function at the first differing field and marks the test as failed,
    // but does not end the calling test.
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.text, expected.text);
    QCOMPARE(actual.icon, expected.icon);
    QCOMPARE(actual.iconImage, expected.iconImage);
    QCOMPARE(actual.buttons, expected.buttons);
    QCOMPARE(actual.defaultButton, expected.defaultButton);
    QCOMPARE(actual.checkBox, expected.checkBox);
    QCOMPARE(actual.parent, expected.parent);
}

} // namespace

// Needed to use the enum as a column type with addColumn and QFETCH. It must stand outside the
// namespace and before its first use.
Q_DECLARE_METATYPE(IPresetMessages::OverwriteChoice)

class TestPresetMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void noticesHaveOneOkButton_data();
    void noticesHaveOneOkButton();
    void yesNoQuestionDefaultsToNo_data();
    void yesNoQuestionDefaultsToNo();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void importFailuresListTheFiles();
    void recordedMessagesReplaceTheBoxes();

private:
    CPresetMessageBoxes m_boxes;
    // Serves as the parent in the tests that open a dialog, where its address is compared with the
    // parent the dialog reports.
    QWidget m_parent;
};

void TestPresetMessageBoxes::noticesHaveOneOkButton_data()
{
    QTest::addColumn<bool>("isWarning");
    QTest::newRow("information") << false;
    QTest::newRow("warning") << true;
}

void TestPresetMessageBoxes::noticesHaveOneOkButton()
{
    // A notice is the program's information or warning box titled with the product, over the given parent, with only OK.
    QFETCH(bool, isWarning);
    const QString text = QStringLiteral("Notice text");
    // Runs the method under test; which of the two is called depends on the row.
    const CShownBox shown =
        answerBox([&] { isWarning ? m_boxes.warning(&m_parent, text) : m_boxes.information(&m_parent, text); },
                  QStringLiteral("OK"));
    QCOMPARE(shown.title, kTitle);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(shown.parent, &m_parent);
    // The reference box gets the same parent, title and text, so icon and image are compared with
    // what the program draws and need not be spelled out here.
    const CShownBox expected = answerBox(
        [&] {
            isWarning ? QOV_ztnv7::CMessageBox::warning(&m_parent, kTitle, text)
                      : QOV_ztnv7::CMessageBox::information(&m_parent, kTitle, text);
        },
        QStringLiteral("OK"));
    compareBoxes(shown, expected);
}

void TestPresetMessageBoxes::yesNoQuestionDefaultsToNo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << QStringLiteral("Yes") << true;
    QTest::newRow("no") << QStringLiteral("No") << false;
}

void TestPresetMessageBoxes::yesNoQuestionDefaultsToNo()
{
    // The question has Yes and No, No being the default; the answer is the button clicked.
    QFETCH(QString, button);
    QFETCH(bool, answer);
    // Starts as the opposite of the expected answer, so a call that leaves it untouched cannot
    // pass.
    bool result = !answer;
    const CShownBox shown = answerBox([&] { result = m_boxes.askYesNo(&m_parent, QStringLiteral("Delete it?")); },
                                      button);
    QCOMPARE(result, answer);
    QCOMPARE(shown.title, kTitle);
    QCOMPARE(shown.text, QStringLiteral("Delete it?"));
    QCOMPARE(shown.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(shown.defaultButton, QStringLiteral("No"));
    QCOMPARE(shown.parent, &m_parent);
    // The reference is closed with the same button and is given No as its default.
    const CShownBox expected = answerBox(
        [&] { QOV_ztnv7::CMessageBox::yesNoMessage(&m_parent, kTitle, QStringLiteral("Delete it?"), QMessageBox::No); },
        button);
    compareBoxes(shown, expected);
}

// The buttons are given by object name here, not by label. "Escape" is no button but a key press,
// which the test handles separately.
void TestPresetMessageBoxes::overwriteQuestion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<IPresetMessages::OverwriteChoice>("choice");
    QTest::newRow("replace") << QStringLiteral("pushButtonAccept") << false << IPresetMessages::OverwriteAccept;
    QTest::newRow("skip, remembered") << QStringLiteral("pushButtonSkip") << true << IPresetMessages::OverwriteSkip;
    QTest::newRow("cancel") << QStringLiteral("pushButtonCancel") << false << IPresetMessages::OverwriteCancel;
    // Closing the question with the keyboard skips just this file and does not cancel the whole
    // operation.
    QTest::newRow("escape skips") << QStringLiteral("Escape") << false << IPresetMessages::OverwriteSkip;
}

void TestPresetMessageBoxes::overwriteQuestion()
{
    // Accept replaces, Skip (or Escape) skips, Cancel stops; "Remember this choice" comes back as `remember`.
    QFETCH(QString, button);
    QFETCH(bool, tick);
    QFETCH(IPresetMessages::OverwriteChoice, choice);
    const QString path = QStringLiteral("/presets/A.preset");
    IPresetMessages::OverwriteChoice result = IPresetMessages::OverwriteCancel;
    // Starts as the opposite of the expected value, which proves that askOverwrite writes to it in
    // both cases, ticked or not.
    bool remember = !tick;
    QString title;
    QString shownPath;
    QWidget* parent = nullptr;
    answerModal<QOV_ztnv7::RewriteConfirmation>(
        [&] { result = m_boxes.askOverwrite(&m_parent, path, &remember); },
        [&](QOV_ztnv7::RewriteConfirmation* dialog) {
            title = dialog->windowTitle();
            // The dialog's parts are found by object name, so renaming lbFilename or
            // rememberCheckBox in the dialog breaks this test.
            shownPath = dialog->findChild<QLabel*>(QStringLiteral("lbFilename"))->text();
            parent = dialog->parentWidget();
            // Set before the dialog is closed, as the choice is handed back when askOverwrite
            // returns.
            dialog->findChild<QCheckBox*>(QStringLiteral("rememberCheckBox"))->setChecked(tick);
            if (button == QLatin1String("Escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QVERIFY(QovTest::CModalAnswerer::clickButton(dialog, button));
        });
    QCOMPARE(result, choice);
    QCOMPARE(remember, tick);
    QCOMPARE(title, kTitle);
    QCOMPARE(shownPath, path);
    QCOMPARE(parent, &m_parent);
}

void TestPresetMessageBoxes::importFailuresListTheFiles()
{
    // The failed files of an import come up in the result dialog over the given parent.
    QString label;
    QStringList files;
    QWidget* parent = nullptr;
    answerModal<CImportPresetResultDialog>(
        [&] {
            // Two failed files out of a total of 5, which gives the "2 out of 5" in the label.
            m_boxes.showImportFailures(&m_parent, {"/a/one.preset", "/b/two.preset"}, 5);
        },
        [&](CImportPresetResultDialog* dialog) {
            label = dialog->labelPresets()->text();
            // The rows are read while the dialog is open; the click at the end closes it.
            const QAbstractItemModel* model = dialog->listView()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                files << model->index(row, 0).data().toString();
            parent = dialog->parentWidget();
            dialog->pushButton()->click();
        });
    QCOMPARE(label, QStringLiteral("2 out of 5 files could not be imported."));
    QCOMPARE(files, (QStringList{"/a/one.preset", "/b/two.preset"}));
    QCOMPARE(parent, &m_parent);
}

void TestPresetMessageBoxes::recordedMessagesReplaceTheBoxes()
{
    // The message boxes are the default; an installed implementation replaces them until it is removed.
    QVERIFY(dynamic_cast<CPresetMessageBoxes*>(&PresetMessages::messages()));
    CPresetMessageBoxes other;
    PresetMessages::setMessages(&other);
    // The cast gives both sides the same pointer type, which QCOMPARE requires, and compares
    // addresses: the very object installed must come back.
    QCOMPARE(&PresetMessages::messages(), static_cast<IPresetMessages*>(&other));
    // Has to happen before `other` goes out of scope, or the installed pointer would outlive its
    // object. Null brings the default boxes back.
    PresetMessages::setMessages(nullptr);
    QVERIFY(&PresetMessages::messages() != static_cast<IPresetMessages*>(&other));
    QVERIFY(dynamic_cast<CPresetMessageBoxes*>(&PresetMessages::messages()));
}

QOV_TEST_MAIN(TestPresetMessageBoxes)
#include "tst_presetMessageBoxes.moc"
