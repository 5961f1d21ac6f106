// Batch runs from the dialog's Process through the real saver program on
// real photos: where the outputs go and how they are named, the answers to
// the overwrite question, a cancel half-way and files that fail on their own.

#include "batchPresetChoice.h"

#include <qovBuildTree.h>

#include <programSession.h>

#include <modalAnswerer.h>

#include <vqStandalone/batchProcessing/progressDlg.h>
#include <vqStandalone/batchProcessing/standaloneBatchDlg.h>

#include <backgroundSaver/backgroundSaver.h>
#include <correctionEngine/CELoader.h>
#include <interprocessApi/linkConstants.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr char kSmallPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331
constexpr char kRawPhoto[] = "canon_eos_6d_linear.dng";
// Large enough that later files still wait when the first one is done.
constexpr char kLargerPhoto[] = "fujifilm_finepix_f40fd.jpg";
// Five minutes, the upper limit for a whole run; the waits end as soon as their condition holds.
constexpr int kRunWaitMs = 300000;

// One scripted reply to the overwrite question. process() registers a handler for each, in list
// order, so the first entry answers the first question.
struct SOverwriteAnswer
{
    QString button; // object name in the question
    bool remember = false;
};

// What a run showed: the files asked about, the summary, whether the batch dialog closed.
struct SRunSeen
{
    // Full output paths in the order the questions came, taken from the file name label's tool
    // tip.
    QStringList asked;
    // Stays empty when no summary box came up.
    QString message;
    // True only if the dialog is hidden and its result is Accepted; one left open or rejected
    // gives false.
    bool closed = false;
};

// init() deletes this folder with all it holds, so it must resolve to the test's own location and
// not to a user's pictures.
QString pictures()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Placeholders of the tables: "in/" the inputs' folder, "out/" another one, "pictures/" the Pictures folder.
QString expand(const QString& path, const QString& root)
{
    QString expanded = path;
    // mid(8) keeps the slash: "pictures/p.jpg" becomes the Pictures folder followed by "/p.jpg".
    if (expanded.startsWith(QLatin1String("pictures/")))
        return pictures() + expanded.mid(8);
    // Other prefixes are real folder names below the root, so "in/p_bw.jpg" needs only the root
    // put in front.
    return root + QLatin1Char('/') + expanded;
}

// Every file below `folder` with the given prefix ("in/"), hidden ones too.
QStringList filesIn(const QString& folder, const QString& prefix)
{
    // The prefix is joined as it stands and must bring its own slash; an empty one leaves the
    // paths relative to the folder.
    QStringList files;
    for (const QString& file : QovTest::filesBelow(folder))
        files << prefix + file;
    return files;
}

// Decodes the whole picture where Qt can; other formats (TIFF) are read by the engine.
bool isWholeImage(const QString& path)
{
    QImageReader reader(path);
    // canRead() says only that the format is recognised, so the picture is read as well and a null
    // image counts as broken.
    if (reader.canRead())
        return !reader.read().isNull();
    return CeUtils::probeImageFile(path, nullptr) >= 0;
}

} // namespace

// The tests share one pattern: photos are written below m_root, makeDialog() sets up the dialog,
// process() drives the run to its end, and waitForIdleSaver() stops the saver before the disk is
// compared with the summary. The program session and the preset serve all tests, while the root is
// set and the saver object made anew before each one, so no test may count on what an earlier one
// left.
class TestBatchRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void outputPaths_data();
    void outputPaths();
    void overwriteAnswers_data();
    void overwriteAnswers();
    void cancelAfterOneOfFour();
    void perFileFailures_data();
    void perFileFailures();
    void folderThatCannotBeMade();
    void saverThatCannotStart();

private:
    // Shows the dialog and presses Process; answers the questions, lets
    // `duringRun` act in the progress dialog (by default it waits for the end)
    // and notes the summary.
    SRunSeen process(CStandaloneBatchDlg& dialog, const QList<SOverwriteAnswer>& answers,
                     const std::function<void(CProgressDlg*)>& duringRun = {}, bool expectRun = true);
    // The dialog gets m_saver as a raw pointer and must be gone before the saver is replaced.
    // Dialogs local to a test meet this, because cleanup() runs after the test function has
    // returned.
    std::unique_ptr<CStandaloneBatchDlg> makeDialog(const QStringList& files, const QString& suffix);
    void waitForIdleSaver();

    QovTest::CProgramSession m_session;
    // Scratch folder of the current test, set by init(); inputs and most outputs lie below it.
    QString m_root;
    // Looked up once in initTestCase() and selected in each dialog makeDialog() builds.
    QString m_preset;
    // Owned here and lent to the dialogs. init() makes a new one for each test, and
    // saverThatCannotStart() swaps in its own.
    std::unique_ptr<CBackgroundSaver> m_saver;
};

void TestBatchRun::initTestCase()
{
    QVERIFY(m_session.startProgram());
    m_preset = BatchTest::firstPresetId();
    QVERIFY(!m_preset.isEmpty());
    // The saver writes its crash state into the settings store; in test mode
    // ours is elsewhere, so the saver is pointed at it.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

void TestBatchRun::cleanupTestCase()
{
    m_session.stop();
}

void TestBatchRun::init()
{
    m_root = QovTest::scratchFolder(QStringLiteral("batch"));
    // outputPaths() lists the whole Pictures folder, so a file left by an earlier row would be
    // counted as new.
    QDir(pictures()).removeRecursively();
    // Removes a crash record an earlier saver may have left, so that it cannot influence this
    // test.
    QOV_ztnv7::CSettings().remove(IPC::kImageSaverCrashKey);
    m_saver = std::make_unique<CBackgroundSaver>(QovBuildTree::qPath(QOV_SAVER_PROGRAM));
}

// Qt Test also calls this after a failed test, so a saver still at work is stopped before its
// object goes. After a test that already waited, the wait does nothing.
void TestBatchRun::cleanup()
{
    waitForIdleSaver();
    m_saver.reset();
}

void TestBatchRun::waitForIdleSaver()
{
    // The saver ends once its running file is done or stopped.
    if (m_saver && m_saver->isSaverRunning()) {
        m_saver->closeDaemon();
        // The macro runs the event loop while it polls, so reports from the saver still arrive
        // during this wait. On a timeout it records the failure and returns from this function;
        // the caller goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_saver->isSaverRunning(), 60000);
    }
}

std::unique_ptr<CStandaloneBatchDlg> TestBatchRun::makeDialog(const QStringList& files, const QString& suffix)
{
    auto dialog = std::make_unique<CStandaloneBatchDlg>(m_saver.get(), nullptr, files);
    // Only a warning, because QVERIFY contains a plain return and cannot be used in a function
    // that returns a value.
    if (!dialog->selectPreset(m_preset))
        qWarning("the preset %s is not offered", qPrintable(m_preset));
    auto* suffixEdit = dialog->findChild<QLineEdit*>(QStringLiteral("suffixLineEdit"));
    // Set even when the suffix is empty, so the text the field started with has no effect on the
    // output names.
    suffixEdit->setText(suffix);
    return dialog;
}

// startProcessing() comes back only after the modal dialogs it opens have closed, so every handler
// is registered before the call and acts from inside it. What the handlers saw is collected in
// `seen`, which is declared before the answerer and therefore outlives it.
SRunSeen TestBatchRun::process(CStandaloneBatchDlg& dialog, const QList<SOverwriteAnswer>& answers,
                               const std::function<void(CProgressDlg*)>& duringRun, bool expectRun)
{
    SRunSeen seen;
    QovTest::CModalAnswerer answerer;
    for (const SOverwriteAnswer& answer : answers) {
        // The answer is captured by value since the loop variable is gone by the time the question
        // appears.
        answerer.handleAs<QOV_ztnv7::RewriteConfirmation>([&seen, answer](QOV_ztnv7::RewriteConfirmation* question) {
            seen.asked << question->findChild<QLabel*>(QStringLiteral("lbFilename"))->toolTip();
            question->findChild<QCheckBox*>(QStringLiteral("rememberCheckBox"))->setChecked(answer.remember);
            // A failed check in here leaves only the handler; the test function goes on and has to
            // notice through what `seen` holds.
            QVERIFY(QovTest::CModalAnswerer::clickButton(question, answer.button));
        });
    }
    // A cancelled overwrite question ends things before any progress dialog or summary, so no
    // handlers are registered that would wait for them in vain.
    if (expectRun) {
        answerer.handleAs<CProgressDlg>([duringRun](CProgressDlg* progress) {
            // The dialog may be deleted while the wait below runs its events; the pointer then
            // turns null, which counts as the end of the run.
            const QPointer<CProgressDlg> watched(progress);
            // The action comes first and the wait for the end follows in either case, so a cancel
            // clicked in here is still followed through to the summary.
            if (duringRun)
                duringRun(progress);
            // The summary comes up from inside this wait and is answered there.
            QTRY_VERIFY_WITH_TIMEOUT(!watched || !watched->isVisible(), kRunWaitMs);
        });
        answerer.handleAs<QMessageBox>([&seen](QMessageBox* box) {
            seen.message = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }
    dialog.show();
    dialog.startProcessing();
    // Both parts are needed: a rejected dialog is hidden too, and only an accepted one shows that
    // the run was carried through.
    seen.closed = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
    // Handlers left unserved give only a warning with the details; the tests decide by what they
    // find in `seen`.
    if (!answerer.done())
        qWarning("%s", qPrintable(answerer.problems()));
    return seen;
}

// Each row names the inputs, the dialog settings and the complete list of new files. The run must
// settle clashes with input names by itself, by adding " (2)", since outputPaths() allows no
// question. The lists are in sorted order, where a space comes before "_" and ".".
void TestBatchRun::outputPaths_data()
{
    QTest::addColumn<QStringList>("inputs");  // "name=photo" in the inputs' folder
    QTest::addColumn<QString>("destination"); // "same", or the typed other folder ("<root>" expands)
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("written"); // every new file, sorted

    const QString small = QLatin1String(kSmallPhoto);
    const QString raw = QLatin1String(kRawPhoto);
    QTest::newRow("same folder, suffix") << QStringList{"p.jpg=" + small} << "same"
                                         << "_bw" << 0 << QStringList{"in/p_bw.jpg"};
    // Without a suffix the output would be p.jpg, the input itself, so it is numbered instead of
    // overwriting the photo.
    QTest::newRow("output equal to its input") << QStringList{"p.jpg=" + small} << "same"
                                               << "" << 0 << QStringList{"in/p (2).jpg"};
    // p.jpg with "_x" would become p_x.jpg, which is the second input, so it turns into "p_x
    // (2).jpg". The second input itself gives p_x_x.jpg.
    QTest::newRow("output equal to another input") << QStringList{"p.jpg=" + small, "p_x.jpg=" + small} << "same"
                                                   << "_x" << 0 << QStringList{"in/p_x (2).jpg", "in/p_x_x.jpg"};
    // Only the last extension is replaced: a.b.dng loses .dng, keeps a.b and gets the suffix after
    // it.
    QTest::newRow("a.b.dng keeps a.b") << QStringList{"a.b.dng=" + raw} << "same"
                                       << "_x" << 0 << QStringList{"in/a.b_x.jpg"};
    // Both inputs lead to a_x.jpg, so one of them has to be numbered. The sorted list leaves open
    // which of the two it is.
    QTest::newRow("a.dng beside a.jpg") << QStringList{"a.dng=" + raw, "a.jpg=" + small} << "same"
                                        << "_x" << 0 << QStringList{"in/a_x (2).jpg", "in/a_x.jpg"};
    // Format index 1 gives the .tiff extension. The test does not make out/deeper, so the run has
    // to create both levels.
    QTest::newRow("other folder, TIFF") << QStringList{"p.jpg=" + small} << "<root>/out/deeper"
                                        << "" << 1 << QStringList{"out/deeper/p.tiff"};
    // A typed path that is not absolute is taken from the Pictures folder, not from the inputs'
    // folder or the working directory.
    QTest::newRow("relative folder under Pictures") << QStringList{"p.jpg=" + small} << "rel/out"
                                                    << "_r" << 0 << QStringList{"pictures/rel/out/p_r.jpg"};
    QTest::newRow("emptied folder is Pictures") << QStringList{"p.jpg=" + small} << ""
                                                << "" << 0 << QStringList{"pictures/p.jpg"};
}

// Writes the row's inputs, runs the batch without any scripted answer and then compares both
// folder trees with the expected list.
void TestBatchRun::outputPaths()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, destination);
    QFETCH(QString, suffix);
    QFETCH(int, format);
    QFETCH(QStringList, written);

    const QString in = m_root + QStringLiteral("/in");
    QStringList files;
    QMap<QString, QByteArray> original;
    for (const QString& entry : inputs) {
        // "a.b.dng=photo.dng" splits at the equals sign: the part before it is the name given to
        // the copy, the rest is the test photo whose bytes it gets.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QByteArray bytes =
            QovTest::readFile(QovTest::CProgramSession::photoPath(qPrintable(entry.section(QLatin1Char('='), 1))));
        QVERIFY(QovTest::writeFile(in + QLatin1Char('/') + name, bytes));
        files << in + QLatin1Char('/') + name;
        // Kept by full path, to show at the end that no input was altered.
        original.insert(files.last(), bytes);
    }
    auto dialog = makeDialog(files, suffix);
    QCOMPARE(dialog->files(), files);
    dialog->findChild<QComboBox*>(QStringLiteral("formatComboBox"))->setCurrentIndex(format);
    // For "same" the dialog is left as it opens, so these rows also check that its default
    // destination is the inputs' folder.
    if (destination != QLatin1String("same")) {
        dialog->findChild<QRadioButton*>(QStringLiteral("otherFolderButton"))->click();
        auto* folder = dialog->findChild<QLineEdit*>(QStringLiteral("destinationDirLineEdit"));
        folder->setText(QString(destination).replace(QStringLiteral("<root>"), m_root));
    }

    const SRunSeen seen = process(*dialog, {});
    // Even the rows whose output name meets an input must get by without the overwrite question.
    QVERIFY(seen.asked.isEmpty());
    QVERIFY(seen.closed);
    QVERIFY2(seen.message.contains(QStringLiteral("%1 image(s)</span> were successfully processed").arg(files.size())),
             qPrintable(seen.message));
    QVERIFY2(!seen.message.contains(QStringLiteral("could not")), qPrintable(seen.message));
    waitForIdleSaver();

    // Exactly the expected files are new; the inputs are untouched.
    QStringList found = filesIn(m_root, QString()) + filesIn(pictures(), QStringLiteral("pictures/"));
    // Inputs are taken out one by one, in the same root-relative form that filesIn() gives with an
    // empty prefix. An input that had vanished would not show here, but the byte comparison at the
    // end would catch it.
    for (const QString& input : files)
        found.removeOne(QDir(m_root).relativeFilePath(input));
    // The Pictures files were appended after those of the root, so the joined list needs sorting
    // before it can equal the row's.
    found.sort();
    QCOMPARE(found, written);
    for (const QString& output : written)
        QVERIFY2(isWholeImage(expand(output, m_root)), qPrintable(output));
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        QCOMPARE(QovTest::readFile(it.key()), it.value());
}

// The counts are "processed skipped" and cover all three files. An empty text means that the run
// never starts, which overwriteAnswers() also passes on to process().
void TestBatchRun::overwriteAnswers_data()
{
    QTest::addColumn<QStringList>("answers"); // "Accept", "Skip" or "Cancel", "+" for remember
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<bool>>("replaced"); // p1_x, p2_x
    QTest::addColumn<QString>("counts");       // the summary's counts, "" when none comes
    // p1_x and p2_x exist, p3_x does not: p3 is always written without a question.
    QTest::newRow("accept each") << QStringList{"Accept", "Accept"} << 2 << QList<bool>{true, true} << "3 0";
    // The one remembered answer covers p2_x as well: a single question, yet both files are
    // replaced and p3 brings the count to three.
    QTest::newRow("accept, remembered") << QStringList{"Accept+"} << 1 << QList<bool>{true, true} << "3 0";
    // p1 and p2 are skipped by the one answer and only p3 is written, hence one processed and two
    // skipped.
    QTest::newRow("skip, remembered") << QStringList{"Skip+"} << 1 << QList<bool>{false, false} << "1 2";
    QTest::newRow("skip, then accept") << QStringList{"Skip", "Accept"} << 2 << QList<bool>{false, true} << "2 1";
    // Cancel at the first question also drops p3, which needed no answer.
    QTest::newRow("cancel stops all") << QStringList{"Cancel"} << 1 << QList<bool>{false, false} << "";
    QTest::newRow("cancel remembered stops all") << QStringList{"Cancel+"} << 1 << QList<bool>{false, false} << "";
}

// Checks three things against each other: which questions came, what became of the files on disk,
// and what the summary says.
void TestBatchRun::overwriteAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(QList<bool>, replaced);
    QFETCH(QString, counts);
    const QByteArray bytes = QovTest::readFile(QovTest::CProgramSession::photoPath(kSmallPhoto));
    QStringList files;
    for (const char* name : {"p1", "p2", "p3"}) {
        files << m_root + QStringLiteral("/%1.jpg").arg(QLatin1String(name));
        QVERIFY(QovTest::writeFile(files.last(), bytes));
    }
    const QStringList existing{m_root + QStringLiteral("/p1_x.jpg"), m_root + QStringLiteral("/p2_x.jpg")};
    // The text is no image, so afterwards a file that decodes was replaced and one that still
    // reads "kept" was left alone.
    for (const QString& path : existing)
        QVERIFY(QovTest::writeFile(path, "kept"));

    QList<SOverwriteAnswer> scripted;
    const QHash<QString, QString> buttons{
        {"Accept", "pushButtonAccept"}, {"Skip", "pushButtonSkip"}, {"Cancel", "pushButtonCancel"}};
    // "Skip+" loses its plus sign to find pushButtonSkip, and the same sign sets remember.
    for (const QString& answer : answers)
        scripted.append({buttons.value(QString(answer).remove(QLatin1Char('+'))), answer.endsWith(QLatin1Char('+'))});
    auto dialog = makeDialog(files, QStringLiteral("_x"));
    const SRunSeen seen = process(*dialog, scripted, {}, !counts.isEmpty());
    QCOMPARE(seen.asked.size(), questions);
    // Questions must follow the order of the files. first() needs a non-empty list, which the size
    // check above ensures as each row expects at least one question.
    QCOMPARE(seen.asked.first(), existing.first());
    if (questions > 1)
        QCOMPARE(seen.asked.at(1), existing.at(1));
    waitForIdleSaver();

    for (int i = 0; i < existing.size(); ++i) {
        if (replaced.at(i))
            QVERIFY2(isWholeImage(existing.at(i)), qPrintable(existing.at(i)));
        else
            QCOMPARE(QovTest::readFile(existing.at(i)), QByteArray("kept"));
    }
    const QString third = m_root + QStringLiteral("/p3_x.jpg");
    if (counts.isEmpty()) {
        // Nothing was sent: no summary, the dialog stays open with its settings.
        QVERIFY(seen.message.isEmpty());
        QVERIFY(!seen.closed);
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFileInfo::exists(third));
        QCOMPARE(dialog->files(), files);
        // The dialog is still open in this case and is closed here before it is destroyed.
        dialog->reject();
        return;
    }
    QVERIFY(isWholeImage(third));
    QVERIFY(seen.closed);
    const int processed = counts.section(QLatin1Char(' '), 0, 0).toInt();
    const int skipped = counts.section(QLatin1Char(' '), 1, 1).toInt();
    QCOMPARE(dialog->lastSummary().processed, processed);
    QCOMPARE(dialog->lastSummary().skipped, skipped);
    QVERIFY(dialog->lastSummary().failures.isEmpty());
    QVERIFY2(seen.message.contains(QStringLiteral("%1 image(s)</span> were successfully processed").arg(processed)),
             qPrintable(seen.message));
    // The summary mentions skipped files only if there were some, so "3 0" must not contain the
    // word.
    QCOMPARE(seen.message.contains(QStringLiteral("skipped")), skipped > 0);
    QVERIFY(!seen.message.contains(QStringLiteral("could not")));
}

// Cancels from inside the progress dialog once the first file is reported written. How many files
// get finished depends on timing, so the checks compare the saver's reports, the summary and the
// disk with one another instead of expecting a fixed number.
void TestBatchRun::cancelAfterOneOfFour()
{
    const QByteArray bytes = QovTest::readFile(QovTest::CProgramSession::photoPath(kLargerPhoto));
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        files << m_root + QStringLiteral("/in/f%1.jpg").arg(i);
        QVERIFY(QovTest::writeFile(files.last(), bytes));
    }
    const QString out = m_root + QStringLiteral("/out");
    // Without a suffix the outputs keep the names f1.jpg to f4.jpg, safe from clashing with the
    // inputs because they go to another folder.
    auto dialog = makeDialog(files, QString());
    dialog->findChild<QRadioButton*>(QStringLiteral("otherFolderButton"))->click();
    dialog->findChild<QLineEdit*>(QStringLiteral("destinationDirLineEdit"))->setText(out);

    // One file at a time, whatever the machine's cores: later files still
    // wait when the first one is written.
    qputenv("QOV_SAVER_FILES_AT_ONCE", "1");
    const auto restoreFilesAtOnce = qScopeGuard([] { qunsetenv("QOV_SAVER_FILES_AT_ONCE"); });
    // Every file the saver reports started and written, also after the dialog closed.
    QStringList reportedStarted;
    QStringList reportedWritten;
    // Connected before the run so that no report is missed. The lists are filled while process()
    // and later waitForIdleSaver() run the event loop.
    connect(m_saver.get(), &CBackgroundSaver::imageSaveStarted, this,
            [&](const QFileInfo&, const QFileInfo& output) { reportedStarted << output.fileName(); });
    connect(m_saver.get(), &CBackgroundSaver::imageSaveComplete, this,
            [&](const QFileInfo&, const QFileInfo& output) { reportedWritten << output.fileName(); });
    // Remains -1 if the wait in the handler times out before the cancel, and the check after the
    // run then fails.
    int writtenAtCancel = -1;
    QStringList startedAtCancel;
    QString progressAtCancel;
    const SRunSeen seen = process(*dialog, {}, [&](CProgressDlg* progress) {
        QTRY_VERIFY_WITH_TIMEOUT(!reportedWritten.isEmpty(), kRunWaitMs);
        // The state is noted before the click, because reports arriving after it would blur what
        // was under way at the cancel.
        writtenAtCancel = int(reportedWritten.size());
        startedAtCancel = reportedStarted;
        progressAtCancel = progress->topText();
        progress->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    QVERIFY(seen.closed);
    QVERIFY(writtenAtCancel >= 1);
    // The text names the file being worked on: with one written, it must begin "Processing image 2
    // out of 4".
    QVERIFY2(progressAtCancel.startsWith(QStringLiteral("Processing image %1 out of 4").arg(writtenAtCancel + 1)),
             qPrintable(progressAtCancel));

    // A cancel drops the files not started; a file already being written
    // goes on to its end. The run ended once that file had ended too: the
    // summary counts every file the saver wrote, the rest were cancelled.
    const int written = int(reportedWritten.size());
    // Includes the file that was running when Cancel was clicked, so that one must appear among
    // the written files too.
    for (const QString& name : std::as_const(startedAtCancel))
        QVERIFY2(reportedWritten.contains(name), qPrintable(name + " was running at the cancel but not written"));
    QVERIFY(written >= writtenAtCancel);
    // At least one file must really have been dropped. If f1 was written and f2 running at the
    // cancel, two are processed and the other two are listed as cancelled.
    QVERIFY(written < 4);
    QCOMPARE(dialog->lastSummary().processed, written);
    QCOMPARE(dialog->lastSummary().failures.size(), 4 - written);
    for (const SBatchFailure& failure : dialog->lastSummary().failures)
        QCOMPARE(failure.code, ApplicationCommand::OperationCanceled);
    QVERIFY2(seen.message.contains(QStringLiteral("%1 image(s)</span> were successfully processed").arg(written)),
             qPrintable(seen.message));
    QVERIFY2(seen.message.contains(QStringLiteral("%1 image(s)</span> could not be processed").arg(4 - written)),
             qPrintable(seen.message));

    // Once the saver has stopped: only whole files, exactly those it
    // reported, and no temporary file.
    waitForIdleSaver();
    // No report may come after the summary, or its counts would have been taken too early.
    QCOMPARE(int(reportedWritten.size()), written);
    QStringList onDisk = QovTest::filesBelow(out);
    // Reports come in the order of writing, while the list from the disk is sorted. A leftover
    // temporary file would make the two differ.
    reportedWritten.sort();
    QCOMPARE(onDisk, reportedWritten);
    for (const QString& name : onDisk)
        QVERIFY2(isWholeImage(out + QLatin1Char('/') + name), qPrintable(name));
}

void TestBatchRun::perFileFailures_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("code");
    QTest::newRow("corrupt JPEG") << QStringLiteral("corrupt") << int(ApplicationCommand::ProcessingError);
    QTest::newRow("file gone before the run") << QStringLiteral("gone") << int(ApplicationCommand::InputFileNotFound);
    // Root can read a file whatever its permissions, so the row would not fail as expected and is
    // left out.
    if (::geteuid() != 0)
        QTest::newRow("unreadable file") << QStringLiteral("unreadable") << int(ApplicationCommand::ProcessingError);
    QTest::newRow("read-only folder") << QStringLiteral("read-only folder")
                                      << int(ApplicationCommand::DestinationWriteProtected);
}

// One of three photos is damaged, or the output folder is closed to all of them. The failures must
// list just the affected files in input order, each with the row's code, while the remaining ones
// come out as whole images.
void TestBatchRun::perFileFailures()
{
    // The damaged file is reported with its reason; the others are written.
    QFETCH(QString, damage);
    QFETCH(int, code);
    const QByteArray bytes = QovTest::readFile(QovTest::CProgramSession::photoPath(kSmallPhoto));
    const QString good1 = m_root + QStringLiteral("/good1.jpg");
    const QString bad = m_root + QStringLiteral("/bad.jpg");
    const QString good2 = m_root + QStringLiteral("/good2.jpg");
    QVERIFY(QovTest::writeFile(good1, bytes));
    QVERIFY(QovTest::writeFile(good2, bytes));
    // A JPEG whose header is whole and whose picture data is not there.
    QVERIFY(QovTest::writeFile(
        bad, damage == QLatin1String("corrupt") ? bytes.left(bytes.size() / 8) + QByteArray(4096, '\x5a') : bytes));
    auto dialog = makeDialog({good1, bad, good2}, QStringLiteral("_x"));
    // All three files must be in the list first. The damage below is done only now, so that it
    // meets the run and not the filling of the dialog; just the corrupt photo is bad from the
    // start.
    QCOMPARE(dialog->files().size(), 3);
    QString outFolder = m_root;
    if (damage == QLatin1String("gone")) {
        QVERIFY(QFile::remove(bad));
    } else if (damage == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(bad, QFileDevice::Permissions()));
    } else if (damage == QLatin1String("read-only folder")) {
        // Root writes anywhere it may change permissions; a kernel folder stays closed to it.
        outFolder = ::geteuid() == 0 ? QStringLiteral("/proc/sys") : m_root + QStringLiteral("/locked");
        if (::geteuid() != 0) {
            QVERIFY(QDir().mkpath(outFolder));
            // The folder can be entered and listed but nothing can be created in it. As it does
            // exist, the run gets past preparing the folder and each file fails by itself, unlike
            // in folderThatCannotBeMade().
            QVERIFY(QFile::setPermissions(outFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        dialog->findChild<QRadioButton*>(QStringLiteral("otherFolderButton"))->click();
        dialog->findChild<QLineEdit*>(QStringLiteral("destinationDirLineEdit"))->setText(outFolder);
    }

    const SRunSeen seen = process(*dialog, {});
    QVERIFY(seen.closed);
    waitForIdleSaver();
    // A closed folder stops the good photos as well, so all three names are expected then.
    const bool folderFails = damage == QLatin1String("read-only folder");
    const QStringList failedNames = folderFails ? QStringList{"good1.jpg", "bad.jpg", "good2.jpg"}
                                                : QStringList{"bad.jpg"};
    QStringList reported;
    for (const SBatchFailure& failure : dialog->lastSummary().failures) {
        reported << QFileInfo(failure.input).fileName();
        QCOMPARE(int(failure.code), code);
    }
    QCOMPARE(reported, failedNames);
    // Gives 2 when only bad.jpg fails and 0 when the folder is closed.
    QCOMPARE(dialog->lastSummary().processed, 3 - int(failedNames.size()));
    // bad.jpg is among the failures in every row, so its line with the reason can be looked for in
    // each case.
    QVERIFY2(seen.message.contains(QStringLiteral("bad.jpg: ")
                                   + batchFailureReason(ApplicationCommand::SaveErrorCode(code))),
             qPrintable(seen.message));
    if (::geteuid() != 0 && damage == QLatin1String("unreadable"))
        QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The write permission is given back so that the folder can be cleared later. As root
    // /proc/sys was used and no permission changed, so there is nothing to restore.
    if (folderFails) {
        if (::geteuid() != 0)
            QFile::setPermissions(outFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!QFileInfo::exists(outFolder + QStringLiteral("/good1_x.jpg")));
        return;
    }
    QVERIFY(isWholeImage(m_root + QStringLiteral("/good1_x.jpg")));
    QVERIFY(isWholeImage(m_root + QStringLiteral("/good2_x.jpg")));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/bad_x.jpg")));
    // The pattern begins with a dot, so such files are found only with QDir::Hidden. None may
    // remain, not even for the file that failed.
    QCOMPARE(QDir(m_root).entryList({QStringLiteral(".*qovsave-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestBatchRun::folderThatCannotBeMade()
{
    // A file stands where the folder should be: a warning, nothing sent, the dialog stays.
    const QString photoPath = m_root + QStringLiteral("/p.jpg");
    QVERIFY(QovTest::writeFile(photoPath, QovTest::readFile(QovTest::CProgramSession::photoPath(kSmallPhoto))));
    // A regular file in the path makes creating "blocker/out" fail for root too, which permissions
    // alone would not do.
    QVERIFY(QovTest::writeFile(m_root + QStringLiteral("/blocker"), "a file"));
    auto dialog = makeDialog({photoPath}, QStringLiteral("_x"));
    dialog->findChild<QRadioButton*>(QStringLiteral("otherFolderButton"))->click();
    dialog->findChild<QLineEdit*>(QStringLiteral("destinationDirLineEdit"))
        ->setText(m_root + QStringLiteral("/blocker/out"));
    // process() is not used here because it would expect a progress dialog and a summary; the only
    // box to come is the warning.
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QStringLiteral("Error creating output directory"));
    dialog->show();
    dialog->startProcessing();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(dialog->isVisible());
    // The folder is dealt with before any file is handed over, so no saver process may have been
    // started.
    QVERIFY(!m_saver->isSaverRunning());
    dialog->reject();
}

void TestBatchRun::saverThatCannotStart()
{
    // Every file fails and is reported; the run still ends with its summary.
    m_saver = std::make_unique<CBackgroundSaver>(m_root + QStringLiteral("/no-such-saver"));
    QStringList files;
    for (const char* name : {"a", "b"}) {
        files << m_root + QStringLiteral("/%1.jpg").arg(QLatin1String(name));
        QVERIFY(QovTest::writeFile(files.last(), QovTest::readFile(QovTest::CProgramSession::photoPath(kSmallPhoto))));
    }
    // Made after the saver was swapped, since the dialog takes the raw pointer at construction and
    // would otherwise hold the destroyed one.
    auto dialog = makeDialog(files, QStringLiteral("_x"));
    const SRunSeen seen = process(*dialog, {});
    QVERIFY(seen.closed);
    QCOMPARE(dialog->lastSummary().processed, 0);
    QCOMPARE(dialog->lastSummary().failures.size(), 2);
    QVERIFY2(seen.message.contains(QStringLiteral("2 image(s)</span> could not be processed")),
             qPrintable(seen.message));
    // Only the two inputs may be there: no output, whole or partial, and no temporary file.
    QCOMPARE(QovTest::filesBelow(m_root), (QStringList{"a.jpg", "b.jpg"}));
}

QOV_TEST_MAIN(TestBatchRun)
#include "tst_batchRun.moc"
