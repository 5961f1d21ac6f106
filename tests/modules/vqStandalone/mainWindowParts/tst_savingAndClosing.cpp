/*
 * Pins the rules for where and how an edited picture is saved and for what closing the window
 * asks. Most rules are called with plain values, while the file name suffix and the JPEG quality
 * can come from the settings store, so those cases write their keys first and init() removes them
 * before each run. askSaveOptions can open a dialog, so its cases set up a CModalAnswerer before
 * the call. The closing cases fill a CloseState and compare the returned decision or target,
 * without opening a window.
 */
#include <modalAnswerer.h>
#include <qovTestSupport.h>

#include <mainWindow/closeQuestion.h>
#include <mainWindow/saveRules.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QDir>
#include <QtTest>

using namespace SaveRules;
using CloseQuestion::ChangesOnClose;
using CloseQuestion::CloseState;
using CloseQuestion::SaveOnCloseTarget;

// The test tables hold these enums as typed columns, and addColumn and QFETCH look the type up in
// Qt's metatype system. The macro has to stand at global scope, outside the unnamed namespace, and
// before the first use of the type.
Q_DECLARE_METATYPE(LaunchMode)
Q_DECLARE_METATYPE(ChangesOnClose)
Q_DECLARE_METATYPE(SaveOnCloseTarget)

namespace {

// Expected paths are written with forward slashes and converted here, because the path rules
// return native separators. On Windows /p/photo.jpg becomes \p\photo.jpg; where the separator is a
// slash the text is unchanged.
QString native(const char* path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

void storeSetting(const char* key, const QVariant& value)
{
    // The settings object is a temporary that is gone at the end of the statement, so the value is
    // handed over before the tested function reads the store.
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(key), value);
}

} // namespace

// Tables and tests pair up by name. Three test slots, saveAsProposal, backgroundSavesText and
// saveOnCloseTarget, share their name with the function they check and hide it inside the class,
// which is why those calls are written with their namespace. Without it the call would resolve to
// the slot, which takes no arguments, and would not compile.
class CSavingAndClosingTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void saveAsWritesJpegOrTiffOnly_data();
    void saveAsWritesJpegOrTiffOnly();
    void saveAsProposal_data();
    void saveAsProposal();
    void tiffProposalPreselectsTheTiffFilter_data();
    void tiffProposalPreselectsTheTiffFilter();
    void editedCopyStaysBesideTheOpenedFile_data();
    void editedCopyStaysBesideTheOpenedFile();
    void suffixMustBeAFileNamePart_data();
    void suffixMustBeAFileNamePart();
    void storedSuffixIsCheckedWhenRead_data();
    void storedSuffixIsCheckedWhenRead();
    void otherFormatsAreRefusedNotSaved_data();
    void otherFormatsAreRefusedNotSaved();
    void jpegQualityComesFromTheSettingsWithoutADialog();
    void cancelledTiffOptionsSaveNothing();
    void lightroomUsesTheDefaultQuality_data();
    void lightroomUsesTheDefaultQuality();
    void formatLabels_data();
    void formatLabels();
    void saveActionsFollowTheState_data();
    void saveActionsFollowTheState();
    void toolTipsCarryTheShortcuts();

    void backgroundSavesText_data();
    void backgroundSavesText();
    void closeDecision_data();
    void closeDecision();
    void saveOnCloseTarget_data();
    void saveOnCloseTarget();
};

void CSavingAndClosingTest::init()
{
    // Each case starts without a stored suffix or quality. Left behind, the 61 of the Lightroom
    // cases or a stored suffix could reach later cases through the functions that read the
    // settings.
    QOV_ztnv7::CSettings settings;
    for (const char* key : {SaveDialogSettingsKeys::kSaveFileSuffix, ApplicationSettingsKeys::kUseDefaultJpegQuality,
                            ApplicationSettingsKeys::kUserJpegQuality})
        settings.remove(QString::fromLatin1(key));
}

void CSavingAndClosingTest::saveAsWritesJpegOrTiffOnly_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    QTest::newRow("x.jpg") << "/t/x.jpg"
                           << "/t/x.jpg" << int(Qov::kFileFormatJPEG);
    QTest::newRow("x.jpeg") << "/t/x.jpeg"
                            << "/t/x.jpeg" << int(Qov::kFileFormatJPEG);
    QTest::newRow("x.tif") << "/t/x.tif"
                           << "/t/x.tif" << int(Qov::kFileFormatTIFF);
    QTest::newRow("x.tiff") << "/t/x.tiff"
                            << "/t/x.tiff" << int(Qov::kFileFormatTIFF);
    // An extension that cannot be written is kept and .jpg is added after it. x.cr2 becomes
    // x.cr2.jpg, so picking the name of a raw file does not put JPEG data over it.
    QTest::newRow("x.png") << "/t/x.png"
                           << "/t/x.png.jpg" << int(Qov::kFileFormatJPEG);
    QTest::newRow("raw x.cr2") << "/t/x.cr2"
                               << "/t/x.cr2.jpg" << int(Qov::kFileFormatJPEG);
    QTest::newRow("raw x.dng") << "/t/x.dng"
                               << "/t/x.dng.jpg" << int(Qov::kFileFormatJPEG);
    QTest::newRow("no suffix") << "/t/x"
                               << "/t/x.jpg" << int(Qov::kFileFormatJPEG);
}

void CSavingAndClosingTest::saveAsWritesJpegOrTiffOnly()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(int, format);
    const SaveAsTarget target = saveAsTarget(chosen);
    QCOMPARE(target.path, written);
    QCOMPARE(int(target.format), format);
    // Ties two rules together: the format saveAsTarget picks must be one that isSaveableFormat
    // accepts, or a path chosen by the user would be refused afterwards.
    QVERIFY(isSaveableFormat(target.format));
}

void CSavingAndClosingTest::saveAsProposal_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("lastSaveDir");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("jpeg in its folder") << "/p/photo.jpg"
                                        << ""
                                        << "" << native("/p/photo.jpg");
    // The suffix goes between the base name and the extension, and the base name ends at the last
    // dot: a.b.jpg with _v becomes a.b_v.jpg in the dotted row below.
    QTest::newRow("with the suffix") << "/p/photo.jpg"
                                     << ""
                                     << "_edit" << native("/p/photo_edit.jpg");
    // A last save folder replaces the folder of the opened file, while the name still comes from
    // that file.
    QTest::newRow("in the last save folder") << "/p/photo.jpg"
                                             << "/s"
                                             << "" << native("/s/photo.jpg");
    QTest::newRow("tiff keeps its suffix") << "/p/scan.tiff"
                                           << ""
                                           << "" << native("/p/scan.tiff");
    QTest::newRow("dotted name") << "/p/a.b.jpg"
                                 << ""
                                 << "_v" << native("/p/a.b_v.jpg");
    // Raw and DNG are not written, so the proposal swaps the extension for jpg. That differs from
    // saveAsTarget, which adds .jpg to a name the user has chosen.
    QTest::newRow("raw proposes jpg") << "/p/IMG_1.CR2"
                                      << ""
                                      << "" << native("/p/IMG_1.jpg");
    QTest::newRow("dng proposes jpg") << "/p/IMG_2.dng"
                                      << ""
                                      << "_v" << native("/p/IMG_2_v.jpg");
    // A suffix that could lead out of the folder is dropped whole and the proposal carries on
    // without it. It is not trimmed to its harmless part: /../x gives photo.jpg, not photox.jpg.
    QTest::newRow("separator suffix left out") << "/p/photo.jpg"
                                               << ""
                                               << "/../x" << native("/p/photo.jpg");
    QTest::newRow("dot-dot suffix left out") << "/p/photo.jpg"
                                             << ""
                                             << ".." << native("/p/photo.jpg");
    // With nothing opened the last save folder is not used either. The fallback folder, /u in this
    // test, and the name Untitled take over, and the suffix still applies.
    QTest::newRow("nothing opened") << ""
                                    << "/ignored"
                                    << "_v" << native("/u/Untitled_v.jpg");
}

void CSavingAndClosingTest::saveAsProposal()
{
    QFETCH(QString, opened);
    QFETCH(QString, lastSaveDir);
    QFETCH(QString, suffix);
    QFETCH(QString, proposal);
    QCOMPARE(SaveRules::saveAsProposal(opened, lastSaveDir, suffix, QStringLiteral("/u")), proposal);
}

void CSavingAndClosingTest::tiffProposalPreselectsTheTiffFilter_data()
{
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<bool>("tiff");
    QTest::newRow("tif") << "/p/x.tif" << true;
    QTest::newRow("tiff") << "/p/x.tiff" << true;
    QTest::newRow("jpg") << "/p/x.jpg" << false;
    // The extension is compared with its case, so .TIF does not select the TIFF filter.
    QTest::newRow("upper-case TIF") << "/p/x.TIF" << false;
    QTest::newRow("no suffix") << "/p/x" << false;
}

void CSavingAndClosingTest::tiffProposalPreselectsTheTiffFilter()
{
    QFETCH(QString, proposal);
    QFETCH(bool, tiff);
    QCOMPARE(proposalPrefersTiff(proposal), tiff);
}

void CSavingAndClosingTest::editedCopyStaysBesideTheOpenedFile_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("copy");
    // The marker goes before the last dot of the file name, so b.c.tif keeps its first dot and
    // becomes b.c_QovPE.tif.
    QTest::newRow("b.jpg") << "/a/b.jpg" << native("/a/b_QovPE.jpg");
    QTest::newRow("two dots") << "/a/b.c.tif" << native("/a/b.c_QovPE.tif");
    // The dot has to be looked for in the file name alone. In the whole path the last dot is the
    // one in my.photos, and the copy would end up at /home/u/my_QovPE.photos/IMG, in another
    // folder.
    QTest::newRow("dotted folder, dot-less file") << "/home/u/my.photos/IMG" << native("/home/u/my.photos/IMG_QovPE");
    QTest::newRow("dotted folder") << "/home/u/my.photos/IMG.jpg" << native("/home/u/my.photos/IMG_QovPE.jpg");
    QTest::newRow("nothing opened") << ""
                                    << "";
}

void CSavingAndClosingTest::editedCopyStaysBesideTheOpenedFile()
{
    QFETCH(QString, opened);
    QFETCH(QString, copy);
    QCOMPARE(editedCopyPath(opened), copy);
}

void CSavingAndClosingTest::suffixMustBeAFileNamePart_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("valid");
    // Empty is a valid choice and means that nothing is added to the name.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("_edit") << "_edit" << true;
    // A dot inside the suffix is fine; what is refused below is the pair of dots, which can name
    // the parent folder.
    QTest::newRow("with a dot") << "_v1.2" << true;
    QTest::newRow("slash") << "a/b" << false;
    // The row has no platform condition, so the backslash is refused even where it is an ordinary
    // file name character.
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("dot-dot") << ".." << false;
    QTest::newRow("up a folder") << "../x" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("wildcard") << "*" << false;
}

void CSavingAndClosingTest::suffixMustBeAFileNamePart()
{
    QFETCH(QString, suffix);
    QFETCH(bool, valid);
    QCOMPARE(isValidSaveSuffix(suffix), valid);
}

void CSavingAndClosingTest::storedSuffixIsCheckedWhenRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");
    QTest::newRow("valid") << "_mine"
                           << "_mine";
    // A bad stored value reads back as no suffix at all. The check is needed on reading because
    // the store can hold text that did not pass isValidSaveSuffix, just as storeSetting puts it
    // there in this test.
    QTest::newRow("leaves the folder") << "/../../evil"
                                       << "";
    QTest::newRow("dot-dot") << ".."
                             << "";
}

void CSavingAndClosingTest::storedSuffixIsCheckedWhenRead()
{
    QFETCH(QString, stored);
    QFETCH(QString, used);
    storeSetting(SaveDialogSettingsKeys::kSaveFileSuffix, stored);
    QCOMPARE(saveSuffixFromSettings(), used);
}

void CSavingAndClosingTest::otherFormatsAreRefusedNotSaved_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("unknown") << int(Qov::kFileFormatUnknown);
    QTest::newRow("raw") << int(Qov::kFileFormatRaw);
    QTest::newRow("dng") << int(Qov::kFileFormatDNG);
}

void CSavingAndClosingTest::otherFormatsAreRefusedNotSaved()
{
    QFETCH(int, format);
    QVERIFY(!isSaveableFormat(format));
    QovTest::CModalAnswerer answerer; // no dialog may open
    SaveOptions options;
    options.jpegQuality = 0;
    // RefusedFormat is kept apart from Cancelled, so a caller can tell a format that cannot be
    // written from a user who backed out.
    QCOMPARE(askSaveOptions(format, true, options, nullptr), OptionsResult::RefusedFormat);
    // The collected texts go into the failure message, so an unexpected dialog can be recognized
    // from the test log.
    QVERIFY2(answerer.texts().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('|'))));
}

void CSavingAndClosingTest::jpegQualityComesFromTheSettingsWithoutADialog()
{
    // With the flag on and a quality stored, askSaveOptions is to fill in that quality by itself
    // and report Accepted.
    storeSetting(ApplicationSettingsKeys::kUseDefaultJpegQuality, true);
    storeSetting(ApplicationSettingsKeys::kUserJpegQuality, 88);
    QovTest::CModalAnswerer answerer;
    SaveOptions options;
    // options is input and output at once: the quality set here is to be replaced by the stored
    // 88.
    options.jpegQuality = kSaveAsJpegQuality;
    QCOMPARE(askSaveOptions(Qov::kFileFormatJPEG, false, options, nullptr), OptionsResult::Accepted);
    QCOMPARE(options.jpegQuality, 88);
    QVERIFY(answerer.texts().isEmpty());
}

void CSavingAndClosingTest::cancelledTiffOptionsSaveNothing()
{
    QovTest::CModalAnswerer answerer;
    // The answer has to be prepared before the call, since a modal dialog holds askSaveOptions
    // until it is closed.
    answerer.reject(QStringLiteral("TIFF Options"));
    SaveOptions options;
    QCOMPARE(askSaveOptions(Qov::kFileFormatTIFF, true, options, nullptr), OptionsResult::Cancelled);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
}

void CSavingAndClosingTest::lightroomUsesTheDefaultQuality_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<int>("quality");
    // The caller passes 90 and the settings hold 61, so the result tells which one won. Of these
    // rows, the stored value replaces the passed one only in Lightroom mode with the flag on;
    // stand-alone and Photoshop keep 90 although the flag is on.
    QTest::newRow("lightroom, default quality on") << LaunchMode::Lightroom << true << 61;
    QTest::newRow("lightroom, default quality off") << LaunchMode::Lightroom << false << 90;
    QTest::newRow("stand-alone") << LaunchMode::Standalone << true << 90;
    QTest::newRow("photoshop") << LaunchMode::Photoshop << true << 90;
}

void CSavingAndClosingTest::lightroomUsesTheDefaultQuality()
{
    QFETCH(LaunchMode, mode);
    QFETCH(bool, useDefault);
    QFETCH(int, quality);
    storeSetting(ApplicationSettingsKeys::kUseDefaultJpegQuality, useDefault);
    storeSetting(ApplicationSettingsKeys::kUserJpegQuality, 61);
    QCOMPARE(effectiveJpegQuality(90, mode), quality);
}

void CSavingAndClosingTest::formatLabels_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("label");
    // The rows use numbers and not the Qov names, so they tie each label to a value. 2 and 3 share
    // one label, which means the label cannot be turned back into a format.
    QTest::newRow("unknown") << -1 << "Unknown";
    QTest::newRow("jpeg") << 0 << "JPG";
    QTest::newRow("tiff") << 1 << "TIFF";
    QTest::newRow("raw") << 2 << "RAW";
    QTest::newRow("dng") << 3 << "RAW";
}

void CSavingAndClosingTest::formatLabels()
{
    QFETCH(int, format);
    QFETCH(QString, label);
    QCOMPARE(formatLabel(format), label);
}

void CSavingAndClosingTest::saveActionsFollowTheState_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<bool>("toolActive");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("createPreset");
    QTest::addColumn<QString>("saveTip");
    QTest::addColumn<QString>("saveAsTip");
    const QString tool = QStringLiteral("You cannot save an image in this mode");
    const QString save = QStringLiteral("Process image and Save");
    const QString modify = QStringLiteral("You need to modify settings to save an image");
    const QString raw = QStringLiteral("A camera raw file cannot be written over: save it with Save As");
    // Stand-alone saving does not wait for a change: changed is false and Save is enabled.
    QTest::newRow("jpeg") << LaunchMode::Standalone << false << false << false << true << true << true << save
                          << "Save image as";
    // Save would write over the camera file, so it is off even though the picture has changed, and
    // its tool tip points to Save As.
    QTest::newRow("raw: save as only") << LaunchMode::Standalone << false << true << true << false << true << true
                                       << raw << "Save image as";
    // An active correction tool outranks the other inputs: the three actions go off together, and
    // both save actions show the same text.
    QTest::newRow("tool active") << LaunchMode::Standalone << true << false << true << false << false << false << tool
                                 << tool;
    QTest::newRow("other module") << LaunchMode::UnknownModule << false << false << false << true << true << true
                                  << save << "Save image as";
    // In Photoshop mode Save waits for a change. The empty Save As text of the host rows means
    // that the tool tip is to be left as it is, not cleared; toolTipsCarryTheShortcuts checks this
    // for Lightroom.
    QTest::newRow("photoshop unchanged") << LaunchMode::Photoshop << false << false << false << false << true << true
                                         << modify << "";
    // The raw flag is on and Save is enabled all the same, unlike in the stand-alone and Lightroom
    // rows.
    QTest::newRow("photoshop changed") << LaunchMode::Photoshop << false << true << true << true << true << true << save
                                       << "";
    // Raw is reported ahead of the missing change: the picture is unchanged too, yet the text is
    // the one about raw files.
    QTest::newRow("lightroom raw") << LaunchMode::Lightroom << false << true << false << false << true << true << raw
                                   << "";
}

void CSavingAndClosingTest::saveActionsFollowTheState()
{
    QFETCH(LaunchMode, mode);
    QFETCH(bool, toolActive);
    QFETCH(bool, raw);
    QFETCH(bool, changed);
    QFETCH(bool, save);
    QFETCH(bool, saveAs);
    QFETCH(bool, createPreset);
    QFETCH(QString, saveTip);
    QFETCH(QString, saveAsTip);
    SaveActionsInput input;
    input.mode = mode;
    input.correctionToolActive = toolActive;
    // Held at true for the whole table, so the rows describe a loaded picture and say nothing
    // about an empty window.
    input.pictureLoaded = true;
    input.rawOpened = raw;
    input.pictureChanged = changed;
    const SaveActionsState state = saveActionsState(input);
    QCOMPARE(state.saveEnabled, save);
    QCOMPARE(state.saveAsEnabled, saveAs);
    QCOMPARE(state.createPresetEnabled, createPreset);
    QCOMPARE(state.saveToolTip, saveTip);
    QCOMPARE(state.saveAsToolTip, saveAsTip);
}

void CSavingAndClosingTest::toolTipsCarryTheShortcuts()
{
    QAction save;
    QAction saveAs;
    QAction createPreset;
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    saveAs.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    createPreset.setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // The native spelling of a shortcut depends on the platform, so the expected text is built
    // with the same conversion and not written out.
    const QString ctrlS = QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText);
    const QString ctrlShiftS = QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText);
    const QString ctrlP = QKeySequence(QStringLiteral("Ctrl+P")).toString(QKeySequence::NativeText);

    SaveActionsInput input;
    input.pictureLoaded = true;
    // The same three actions go through each refresh below, so a step starts from the tool tips
    // the one before has left. The order of the steps is part of the test: the Save As text
    // checked in Lightroom mode is the one set here.
    applySaveActionsState(saveActionsState(input), &save, &saveAs, &createPreset);
    QCOMPARE(save.toolTip(), QStringLiteral("Process image and Save (%1)").arg(ctrlS));
    QCOMPARE(saveAs.toolTip(), QStringLiteral("Save image as (%1)").arg(ctrlShiftS));
    QCOMPARE(createPreset.toolTip(), QStringLiteral("Create a preset using current settings (%1)").arg(ctrlP));
    QVERIFY(save.isEnabled() && saveAs.isEnabled() && createPreset.isEnabled());

    // Refreshed again, nothing is appended twice; a host mode keeps the
    // Save As tool tip it had.
    input.mode = LaunchMode::Lightroom;
    applySaveActionsState(saveActionsState(input), &save, &saveAs, &createPreset);
    QCOMPARE(save.toolTip(), QStringLiteral("Process image and Save (%1)").arg(ctrlS));
    QCOMPARE(saveAs.toolTip(), QStringLiteral("Save image as (%1)").arg(ctrlShiftS));

    input.correctionToolActive = true;
    applySaveActionsState(saveActionsState(input), &save, &saveAs, &createPreset);
    // The text is replaced as a whole, so the shortcut in brackets from the previous step must be
    // gone; a disabled action shows its reason alone.
    QCOMPARE(save.toolTip(), QStringLiteral("You cannot save an image in this mode"));
    QCOMPARE(createPreset.toolTip(), QStringLiteral("You cannot save a preset in this mode"));
    QVERIFY(!save.isEnabled() && !saveAs.isEnabled() && !createPreset.isEnabled());

    appendShortcutToToolTip(nullptr); // a missing action is left alone
}

void CSavingAndClosingTest::backgroundSavesText_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("text");
    const QString one = QStringLiteral("Your image is not saved yet.\nDo you want to quit anyway?");
    const QString some = QStringLiteral("Some of your images are not saved yet.\nDo you want to quit anyway?");
    // The singular text also covers a count of 0, and the plural starts at 2.
    QTest::newRow("0") << 0 << one;
    QTest::newRow("1") << 1 << one;
    QTest::newRow("2") << 2 << some;
    QTest::newRow("7") << 7 << some;
}

void CSavingAndClosingTest::backgroundSavesText()
{
    QFETCH(int, queued);
    QFETCH(QString, text);
    QCOMPARE(CloseQuestion::backgroundSavesText(queued), text);
}

void CSavingAndClosingTest::closeDecision_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<bool>("busyClosing");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("noSaveDialog");
    QTest::addColumn<bool>("programApplication");
    QTest::addColumn<bool>("modifiedFlag");
    QTest::addColumn<QString>("saveImagePath");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("askBackground");
    QTest::addColumn<ChangesOnClose>("changes");
    const QString file = QStringLiteral("/p/a.jpg");
    const QString target = QStringLiteral("/out/b.jpg");
    const auto S = LaunchMode::Standalone;
    // A close that is already under way beats the rest. Background saves and changes are both
    // pending here, yet the close is accepted without a question.
    QTest::newRow("second close passes") << S << true << true << true << false << true << true << "" << file << true
                                         << false << ChangesOnClose::Nothing;
    // Having nothing to ask is not the same as accepting at once: acceptAtOnce stays false
    // although neither a question nor a save is called for.
    QTest::newRow("unchanged") << S << false << false << false << false << true << true << "" << file << false << false
                               << ChangesOnClose::Nothing;
    // The question about background saves does not depend on changes in the picture: it is
    // requested here while changes stays Nothing. The two results are separate fields, so a caller
    // has to look at both.
    QTest::newRow("background saves") << S << false << true << false << false << true << true << "" << file << false
                                      << true << ChangesOnClose::Nothing;
    QTest::newRow("changed: ask") << S << false << false << true << false << true << true << "" << file << false
                                  << false << ChangesOnClose::Ask;
    // What a switched-off imageModifiedFlag does depends on the mode. Stand-alone asks regardless,
    // while the Lightroom and other-module rows further down save without a question.
    QTest::newRow("flag off stand-alone still asks")
        << S << false << false << true << false << true << false << "" << file << false << false << ChangesOnClose::Ask;
    // Without a dialog the changes still have to go somewhere. They go to an edited copy or, when
    // a save-image path is given as in the next row, to that path.
    QTest::newRow("no-save-dialog: the copy") << S << false << false << true << true << true << true << "" << file
                                              << false << false << ChangesOnClose::SaveEditedCopy;
    QTest::newRow("no-save-dialog with save-image") << S << false << false << true << true << true << true << target
                                                    << file << false << false << ChangesOnClose::SaveToSaveImagePath;
    // programApplication set to false leads to the copy even though the mode is stand-alone, the
    // modified flag is on and dialogs are allowed.
    QTest::newRow("foreign application") << S << false << false << true << false << false << true << "" << file << false
                                         << false << ChangesOnClose::SaveEditedCopy;
    // With the flag off the changes go over Lightroom's own file. The next row differs in the flag
    // alone and gets the question instead.
    QTest::newRow("lightroom flag off: over its file")
        << LaunchMode::Lightroom << false << false << true << false << true << false << "" << file << false << false
        << ChangesOnClose::SaveOverOpenedFile;
    QTest::newRow("lightroom flag on: ask") << LaunchMode::Lightroom << false << false << true << false << true << true
                                            << "" << file << false << false << ChangesOnClose::Ask;
    // The photo host's image has no file to write without asking: going
    // without the question would lose the changes.
    QTest::newRow("photoshop flag off: still asks")
        << LaunchMode::Photoshop << false << false << true << false << true << false << ""
        << "" << false << false << ChangesOnClose::Ask;
    // This module also saves without asking, but into a copy, so the opened file keeps its
    // content.
    QTest::newRow("other module flag off: the copy")
        << LaunchMode::UnknownModule << false << false << true << false << true << false << "" << file << false << false
        << ChangesOnClose::SaveEditedCopy;
}

void CSavingAndClosingTest::closeDecision()
{
    QFETCH(LaunchMode, mode);
    QFETCH(bool, busyClosing);
    QFETCH(bool, background);
    QFETCH(bool, changed);
    QFETCH(bool, noSaveDialog);
    QFETCH(bool, programApplication);
    QFETCH(bool, modifiedFlag);
    QFETCH(QString, saveImagePath);
    QFETCH(QString, opened);
    QFETCH(bool, atOnce);
    QFETCH(bool, askBackground);
    QFETCH(ChangesOnClose, changes);
    // Each column that describes the situation is copied into the state, so the rows do not lean
    // on default values of these fields.
    CloseState state;
    state.mode = mode;
    state.busyClosing = busyClosing;
    state.backgroundSaving = background;
    state.pictureChanged = changed;
    state.noSaveDialog = noSaveDialog;
    state.programApplication = programApplication;
    state.imageModifiedFlag = modifiedFlag;
    state.saveImagePath = saveImagePath;
    state.openedFile = opened;
    // The decision comes back as plain data. No dialog is opened on the way, which is why this
    // test needs no CModalAnswerer.
    const CloseQuestion::CloseDecision decision = CloseQuestion::decideClose(state);
    QCOMPARE(decision.acceptAtOnce, atOnce);
    QCOMPARE(decision.askAboutBackgroundSaves, askBackground);
    QCOMPARE(decision.changes, changes);
}

void CSavingAndClosingTest::saveOnCloseTarget_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<QString>("saveImagePath");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<SaveOnCloseTarget>("target");
    // A save-image path is looked at before the mode: stand-alone would otherwise open the Save As
    // dialog, as the next row shows.
    QTest::newRow("save-image wins") << LaunchMode::Standalone << "/out/b.jpg"
                                     << "/p/a.jpg" << SaveOnCloseTarget::SaveImagePath;
    QTest::newRow("stand-alone asks where") << LaunchMode::Standalone << ""
                                            << "/p/a.jpg" << SaveOnCloseTarget::SaveAsDialog;
    QTest::newRow("other module asks where") << LaunchMode::UnknownModule << ""
                                             << "/p/a.jpg" << SaveOnCloseTarget::SaveAsDialog;
    // Lightroom has a file of its own to write to. The Photoshop image in the last row has no
    // opened path, so its result goes back to the host.
    QTest::newRow("lightroom: its file") << LaunchMode::Lightroom << ""
                                         << "/p/a.jpg" << SaveOnCloseTarget::OpenedFile;
    QTest::newRow("photoshop image: back to the host") << LaunchMode::Photoshop << ""
                                                       << "" << SaveOnCloseTarget::HostHandBack;
}

void CSavingAndClosingTest::saveOnCloseTarget()
{
    QFETCH(LaunchMode, mode);
    QFETCH(QString, saveImagePath);
    QFETCH(QString, opened);
    QFETCH(SaveOnCloseTarget, target);
    // The table covers three fields and the others keep their defaults, so these rows pin how the
    // target follows from the mode and the two paths.
    CloseState state;
    state.mode = mode;
    state.saveImagePath = saveImagePath;
    state.openedFile = opened;
    QCOMPARE(CloseQuestion::saveOnCloseTarget(state), target);
}

// The moc include after this line is needed because the class with Q_OBJECT is defined in a .cpp;
// without it the meta-object code of the class would be undefined at link time.
QOV_TEST_MAIN(CSavingAndClosingTest)
#include "tst_savingAndClosing.moc"
