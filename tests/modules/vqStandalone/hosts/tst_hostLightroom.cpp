// The catalogue host's runs: the simulator starts the real program as the
// batch worker on copies of real photos, or the test runs the program's own
// application and window in-process (one photo in the editor, closed with
// its changes asked about, several with one preset, the worker's preset
// choice).

#include "hostSimulator.h"
#include "loopbackUsage.h"

#include <qovBuildTree.h>

#include <programApplication.h>

#include <imageComparison.h>
#include <modalAnswerer.h>

#include <vqStandalone/batchProcessing/pluginBatchDlg.h>

#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>
#include <treeCombo/treeComboBox.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

using namespace QovTest;

namespace {

constexpr char kOtherPhoto[] = "canon_powershot_a85_orient8.jpg";
constexpr char kRawPhoto[] = "canon_eos_d30.crw";
constexpr char kSession[] = "host-session-1";
// Mean 8-bit difference above which a preset's render counts as changed from
// the photo (a JPEG rewrite alone stays well below it).
constexpr double kPresetVisibleDifference = 2.0;

// The first preset row the chooser offers, and its id.
QModelIndex firstPresetRow(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (model->rowCount(index) == 0 && !index.data(CTintoraModels::kIdRole).toString().isEmpty())
            return index;
        const QModelIndex inside = firstPresetRow(model, index);
        if (inside.isValid())
            return inside;
    }
    return QModelIndex();
}

QString firstPresetId()
{
    QStandardItemModel owner;
    return firstPresetRow(CTintoraModels::batchPresets(&owner)).data(CTintoraModels::kIdRole).toString();
}

// The user picks the first preset and presses "Process".
void chooseFirstPreset(QDialog* dialog)
{
    auto* chooser = qobject_cast<CPluginBatchDlg*>(dialog);
    QVERIFY(chooser);
    QVERIFY(!chooser->processButton()->isEnabled());
    chooser->presetCombo()->setCurrentModelIndex(firstPresetRow(chooser->presetCombo()->model()));
    QVERIFY(chooser->processButton()->isEnabled());
    chooser->processButton()->click();
}

QString copyPhoto(const QString& folder, const char* name, const QString& as)
{
    const QString path = folder + QLatin1Char('/') + as;
    QFile::remove(path);
    return QFile::copy(CProgramSession::photoPath(name), path) ? path : QString();
}

bool isPicture(const QString& path, const QSize& size)
{
    // A photo turned by its metadata is written upright, so its sides may swap.
    const QImage image(path);
    return !image.isNull() && (image.size() == size || image.size() == size.transposed());
}

// No temporary file of a save is left beside the photos.
bool noSavesLeftIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*saving*")}, QDir::Files | QDir::Hidden).isEmpty();
}


} // namespace

// The batch worker's process step, each a run of the program in its own process.
class TestHostLightroom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void workerStepOfTheProgram_data();
    void workerStepOfTheProgram();
    void inProcessRuns_data();
    void inProcessRuns();

private:
    QTemporaryDir m_dir;
};

// The program's own application and window in this process.
class TestHostLightroomInProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneImageSavesForTheHost_data();
    void oneImageSavesForTheHost();
    void failedSaveSaysSoAndKeepsTheWindow_data();
    void failedSaveSaysSoAndKeepsTheWindow();
    void closeAsksAboutTheChanges_data();
    void closeAsksAboutTheChanges();
    void severalImagesTakeOnePreset_data();
    void severalImagesTakeOnePreset();
    void workerChoiceRecordsTheSessionsPreset_data();
    void workerChoiceRecordsTheSessionsPreset();
    void workerProcessStep_data();
    void workerProcessStep();
    void firstLaunchTakesOverTheSisterProductsModules();
    void presetCardsAnswerFromTheStore_data();
    void presetCardsAnswerFromTheStore();

private:
    QTemporaryDir m_dir;
};

void TestHostLightroom::initTestCase()
{
    CProgramSession::startApplication();
}

void TestHostLightroom::workerStepOfTheProgram_data()
{
    QTest::addColumn<bool>("knownSession");
    QTest::addColumn<int>("exitCode"); // as the shell sees it
    QTest::addColumn<int>("resultCode");
    QTest::newRow("known session: output written, input untouched") << true << 0 << 0;
    QTest::newRow("unknown session: nothing written") << false << 255 << -1;
}

void TestHostLightroom::workerStepOfTheProgram()
{
    // The real program as the host's worker, on a session the host's earlier step recorded (here through the
    // same sessions file the program reads) or on one it never heard of: the preset's render goes to
    // "save-image" and the handed photo stays as it was; without the session's preset nothing is written and
    // the exit code and the result file say -1.
    QFETCH(bool, knownSession);
    QFETCH(int, exitCode);
    QFETCH(int, resultCode);
    const QString folder = m_dir.filePath(QStringLiteral("worker-%1").arg(int(knownSession)));
    QVERIFY(QDir().mkpath(folder));
    const QString handed = copyPhoto(folder, CProgramSession::kSmallPhoto, QStringLiteral("handed.jpg"));
    const QByteArray before = QovTest::readFile(handed);
    const QString output = folder + QStringLiteral("/out.jpg");
    const QString resultFile = folder + QStringLiteral("/result.xml");
    CPresetUtils::installPresetLibraryLookup();
    const QString presetId = firstPresetId();
    QVERIFY(!presetId.isEmpty());
    CPresetUtils::setSessionPreset(QString::fromLatin1(kSession), presetId);
    const int ran = HostSimulator::runProgram(
        QovBuildTree::qPath(QOV_ZTNV7), {QStringLiteral("--plugin-name"), QStringLiteral("lightroom"),
                                    QStringLiteral("--batch-mode"), QStringLiteral("true"), QStringLiteral("--session"),
                                    knownSession ? QString::fromLatin1(kSession) : QStringLiteral("no-such-session"),
                                    QStringLiteral("--process-image"), handed, QStringLiteral("--save-image"), output,
                                    QStringLiteral("--app-result-xml-file-path"), resultFile});
    QCOMPARE(ran, exitCode);
    QCOMPARE(HostSimulator::resultXmlExitCode(resultFile), resultCode);
    QCOMPARE(QovTest::readFile(handed), before);
    QCOMPARE(isPicture(output, QImage(handed).size()), knownSession);
    if (knownSession)
        QVERIFY2(QovTest::meanDifference(QImage(output).convertToFormat(QImage::Format_RGB32),
                                         QImage(handed).convertToFormat(QImage::Format_RGB32))
                     > kPresetVisibleDifference,
                 "the session's preset did not reach the written photo");
    QVERIFY(noSavesLeftIn(folder));
}

void TestHostLightroom::inProcessRuns_data()
{
    QTest::addColumn<QString>("run");
    for (const char* run :
         {"oneImageSavesForTheHost:into the handed file", "oneImageSavesForTheHost:to save-image",
          "failedSaveSaysSoAndKeepsTheWindow:a save-image it cannot write",
          "failedSaveSaysSoAndKeepsTheWindow:the handed file replaced by another program",
          "closeAsksAboutTheChanges:saved", "closeAsksAboutTheChanges:not saved",
          "severalImagesTakeOnePreset:processed", "severalImagesTakeOnePreset:cancelled",
          "workerChoiceRecordsTheSessionsPreset:chosen", "workerChoiceRecordsTheSessionsPreset:cancelled",
          "workerChoiceRecordsTheSessionsPreset:no session", "workerProcessStep:save-image written, input untouched",
          "workerProcessStep:handed file rewritten", "workerProcessStep:unknown session",
          "workerProcessStep:folder that is not there", "workerProcessStep:raw handed file fails untouched",
          "workerProcessStep:raw save-image refused", "firstLaunchTakesOverTheSisterProductsModules",
          "presetCardsAnswerFromTheStore"})
        QTest::newRow(run) << QString::fromLatin1(run);
}

void TestHostLightroom::inProcessRuns()
{
    QFETCH(QString, run);
    runInChildProcess(run, QStringLiteral("TestHostLightroomInProcess"));
}

void TestHostLightroomInProcess::initTestCase()
{
    CProgramSession::startApplication();
}

void TestHostLightroomInProcess::oneImageSavesForTheHost_data()
{
    QTest::addColumn<bool>("withSaveImage");
    QTest::newRow("into the handed file") << false;
    QTest::newRow("to save-image") << true;
}

void TestHostLightroomInProcess::oneImageSavesForTheHost()
{
    // One photo opens in the window; "Save & return to Lightroom" writes the target and ends the run with 0.
    QFETCH(bool, withSaveImage);
    const QString handed = copyPhoto(m_dir.path(), CProgramSession::kSmallPhoto, QStringLiteral("handed.jpg"));
    const QByteArray before = QovTest::readFile(handed);
    const QString output = m_dir.filePath(QStringLiteral("out.jpg"));
    QStringList arguments{QStringLiteral("ztnv7"), QStringLiteral("--plugin-name"), QStringLiteral("lightroom"),
                          QStringLiteral("--process-image"), handed};
    if (withSaveImage)
        arguments << QStringLiteral("--save-image") << output;
    QCOMPARE(application().initialize(arguments), 5);
    CMainWindow* shown = CProgramSession::applicationWindow();
    QVERIFY(CProgramSession::waitForPicture(shown));
    QVERIFY(shown->isVisible());
    QCOMPARE(applicationAction("actionSave")->text(), QStringLiteral("Save && return to Lightroom"));
    QCOMPARE(applicationAction("actionExit")->text(), QStringLiteral("Return to Lightroom"));

    QVERIFY(brighten(shown));
    QTimer::singleShot(0, applicationAction("actionSave"), &QAction::trigger);
    QCOMPARE(application().run(), 0);
    QVERIFY(!shown->isVisible());
    const QString target = withSaveImage ? output : handed;
    QVERIFY(isPicture(target, QSize(497, 331)));
    QCOMPARE(QovTest::readFile(handed) == before, withSaveImage);
    QVERIFY(noSavesLeftIn(m_dir.path()));
}

void TestHostLightroomInProcess::failedSaveSaysSoAndKeepsTheWindow_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("said");
    QTest::newRow("a save-image it cannot write") << false << QStringLiteral("could not be saved");
    QTest::newRow("the handed file replaced by another program")
        << true << QStringLiteral("could not be saved: kept.jpg was changed by another program since it was opened");
}

void TestHostLightroomInProcess::failedSaveSaysSoAndKeepsTheWindow()
{
    // A save-image the program cannot write, or a handed file another program replaced since the
    // photo opened (it is not written over): the user is told, the window stays, and a run that
    // wrote nothing never ends with 0.
    QFETCH(bool, replaced);
    QFETCH(QString, said);
    const QString handed = copyPhoto(m_dir.path(), CProgramSession::kSmallPhoto, QStringLiteral("kept.jpg"));
    const QString output = m_dir.filePath(QStringLiteral("missing/out.jpg"));
    QStringList arguments{QStringLiteral("ztnv7"), QStringLiteral("--plugin-name"), QStringLiteral("lightroom"),
                          QStringLiteral("--process-image"), handed};
    if (!replaced)
        arguments << QStringLiteral("--save-image") << output;
    QCOMPARE(application().initialize(arguments), 5);
    CMainWindow* shown = CProgramSession::applicationWindow();
    QVERIFY(CProgramSession::waitForPicture(shown));
    QVERIFY(brighten(shown));
    if (replaced)
        QVERIFY(QovTest::changeFromOutside(handed, QovTest::EOutsideChange::RenamedOver,
                                           CProgramSession::photoPath("canon_powershot_a85_orient8.jpg")));
    const QByteArray before = QovTest::readFile(handed);

    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, said);
    bool stillShown = false;
    QTimer::singleShot(0, shown, [&] {
        applicationAction("actionSave")->trigger();
        stillShown = shown->isVisible();
        // The user gives up: Exit, and "Don't save" to the question about the changes.
        answerer.press(QStringLiteral("discardButton"));
        applicationAction("actionExit")->trigger();
        // A close refused by a box nobody expected would leave the run waiting: it ends here, and
        // the answerer says what was shown.
        if (shown->isVisible())
            QCoreApplication::exit();
    });
    QCOMPARE(application().run(), 3);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(stillShown);
    QVERIFY(!QFile::exists(output));
    QCOMPARE(QovTest::readFile(handed), before);
}

void TestHostLightroomInProcess::closeAsksAboutTheChanges_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("not saved") << false;
}

void TestHostLightroomInProcess::closeAsksAboutTheChanges()
{
    // The window closed with the changes not saved ("Return to Lightroom"): the user is asked, and the
    // handed file is written only on Save.
    QFETCH(bool, save);
    const QString handed = copyPhoto(m_dir.path(), CProgramSession::kSmallPhoto, QStringLiteral("asked.jpg"));
    const QByteArray before = QovTest::readFile(handed);
    QCOMPARE(application().initialize({QStringLiteral("ztnv7"), QStringLiteral("--plugin-name"),
                                       QStringLiteral("lightroom"), QStringLiteral("--process-image"), handed}),
             5);
    CMainWindow* shown = CProgramSession::applicationWindow();
    QVERIFY(CProgramSession::waitForPicture(shown));
    QVERIFY(brighten(shown));

    QovTest::CModalAnswerer answerer;
    answerer.press(save ? QStringLiteral("saveButton") : QStringLiteral("discardButton"),
                   QStringLiteral("The picture has been modified"));
    QTimer::singleShot(0, applicationAction("actionExit"), &QAction::trigger);
    QCOMPARE(application().run(), save ? 0 : 3);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!shown->isVisible());
    QCOMPARE(QovTest::readFile(handed) == before, !save);
    if (save)
        QVERIFY(isPicture(handed, QSize(497, 331)));
    QVERIFY(noSavesLeftIn(m_dir.path()));
}

void TestHostLightroomInProcess::severalImagesTakeOnePreset_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("processed") << true;
    QTest::newRow("cancelled") << false;
}

void TestHostLightroomInProcess::severalImagesTakeOnePreset()
{
    // Several photos: one preset from the chooser, each JPEG rewritten whole, the raw left as it is and
    // counted as not processed; a cancelled chooser touches nothing. The run is a session of the usage
    // statistics, with the batch's event inside it.
    QFETCH(bool, choose);
    const QStringList photos{copyPhoto(m_dir.path(), CProgramSession::kSmallPhoto, QStringLiteral("one.jpg")),
                             copyPhoto(m_dir.path(), kOtherPhoto, QStringLiteral("two.jpg")),
                             copyPhoto(m_dir.path(), kRawPhoto, QStringLiteral("three.crw"))};
    QList<QByteArray> before;
    QList<QSize> sizes;
    for (const QString& path : photos) {
        before << QovTest::readFile(path);
        sizes << QImage(path).size();
    }
    CLoopbackUsage usage;
    QVERIFY(usage.started);
    QovTest::CModalAnswerer answerer;
    if (choose) {
        answerer.handle(chooseFirstPreset);
        answerer.press(QMessageBox::Ok, QStringLiteral("could not be processed"));
    } else {
        answerer.reject();
    }
    QCOMPARE(application().initialize(
                 QStringList{QStringLiteral("ztnv7"), QStringLiteral("--plugin-name"), QStringLiteral("lightroom")}
                 + photos),
             choose ? 2 : 4);
    // The run has no window to report its session: it reports it itself.
    QTRY_COMPARE(usage.events(QStringLiteral("Session")), CLoopbackUsage::wholeSession());
    QCOMPARE(usage.events().contains(QStringLiteral("Batch processing done")), choose);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!CProgramSession::applicationWindow());
    if (choose)
        QVERIFY2(answerer.texts().last().contains(QStringLiteral("2 image(s)")), qPrintable(answerer.texts().last()));
    for (int i = 0; i < photos.size(); ++i) {
        const bool rewritten = choose && i < 2;
        QCOMPARE(QovTest::readFile(photos.at(i)) != before.at(i), rewritten);
        if (rewritten)
            QVERIFY(isPicture(photos.at(i), sizes.at(i)));
    }
    QVERIFY(noSavesLeftIn(m_dir.path()));
}

void TestHostLightroomInProcess::workerChoiceRecordsTheSessionsPreset_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("code");
    QTest::newRow("chosen") << true << kSession << 3;
    QTest::newRow("cancelled") << false << kSession << 4;
    QTest::newRow("no session") << true << "" << 4;
}

void TestHostLightroomInProcess::workerChoiceRecordsTheSessionsPreset()
{
    // The worker's first step shows the chooser once ("false" asks for it too) and records the choice for
    // the host's session; a cancel or a missing session records nothing.
    QFETCH(bool, choose);
    QFETCH(QString, session);
    QFETCH(int, code);
    QovTest::CModalAnswerer answerer;
    if (choose)
        answerer.handle(chooseFirstPreset);
    else
        answerer.reject();
    QStringList arguments{QStringLiteral("ztnv7"),           QStringLiteral("--plugin-name"),
                          QStringLiteral("lightroom"),       QStringLiteral("--batch-mode=true"),
                          QStringLiteral("--select-preset"), QStringLiteral("false")};
    if (!session.isEmpty())
        arguments << QStringLiteral("--session") << session;
    QCOMPARE(application().initialize(arguments), code);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(CPresetUtils::sessionPreset(QString::fromLatin1(kSession)), code == 3 ? firstPresetId() : QString());
}

void TestHostLightroomInProcess::workerProcessStep_data()
{
    QTest::addColumn<bool>("knownSession");
    QTest::addColumn<QString>("input");     // the photo the host hands over
    QTest::addColumn<QString>("saveImage"); // "" none, else a name in the folder
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("inputRewritten");
    QTest::newRow("save-image written, input untouched")
        << true << CProgramSession::kSmallPhoto << "out.jpg" << 2 << false;
    QTest::newRow("handed file rewritten") << true << CProgramSession::kSmallPhoto << "" << 2 << true;
    QTest::newRow("unknown session") << false << CProgramSession::kSmallPhoto << "out.jpg" << 7 << false;
    QTest::newRow("folder that is not there")
        << true << CProgramSession::kSmallPhoto << "missing/out.jpg" << 7 << false;
    QTest::newRow("raw handed file fails untouched") << true << kRawPhoto << "" << 7 << false;
    QTest::newRow("raw save-image refused") << true << CProgramSession::kSmallPhoto << "out.crw" << 7 << false;
}

void TestHostLightroomInProcess::workerProcessStep()
{
    // The worker applies the session's preset to the handed photo and writes "save-image", else the photo
    // itself, through a temporary file; it deletes nothing first and fails before opening where it cannot write.
    // Each run, written or not, is a session of the usage statistics.
    QFETCH(bool, knownSession);
    QFETCH(QString, input);
    QFETCH(QString, saveImage);
    QFETCH(int, code);
    QFETCH(bool, inputRewritten);
    const QString folder = m_dir.path();
    const QString handed = copyPhoto(folder, input.toLatin1().constData(),
                                     QStringLiteral("handed.") + QFileInfo(input).suffix());
    QVERIFY(!handed.isEmpty());
    const QByteArray before = QovTest::readFile(handed);
    const QSize size = QImage(handed).size();
    CPresetUtils::installPresetLibraryLookup();
    const QString presetId = firstPresetId();
    QVERIFY(!presetId.isEmpty());
    CPresetUtils::setSessionPreset(QString::fromLatin1(kSession), presetId);
    const QString output = saveImage.isEmpty() ? QString() : folder + QLatin1Char('/') + saveImage;

    QStringList arguments{QStringLiteral("ztnv7"),
                          QStringLiteral("--plugin-name"),
                          QStringLiteral("lightroom"),
                          QStringLiteral("--batch-mode"),
                          QStringLiteral("true"),
                          QStringLiteral("--session"),
                          knownSession ? QString::fromLatin1(kSession) : QStringLiteral("other"),
                          QStringLiteral("--process-image"),
                          handed};
    if (!output.isEmpty())
        arguments << QStringLiteral("--save-image") << output;
    CLoopbackUsage usage;
    QVERIFY(usage.started);
    QCOMPARE(application().initialize(arguments), code);
    QVERIFY(!CProgramSession::applicationWindow());
    QTRY_COMPARE(usage.events(QStringLiteral("Session")), CLoopbackUsage::wholeSession());
    QCOMPARE(QovTest::readFile(handed) != before, inputRewritten);
    if (inputRewritten)
        QVERIFY(isPicture(handed, size));
    if (!output.isEmpty())
        QCOMPARE(isPicture(output, size), code == 2);
    QVERIFY(noSavesLeftIn(folder));
}

void TestHostLightroomInProcess::firstLaunchTakesOverTheSisterProductsModules()
{
    // The first launch that creates the engine copies the calibration modules the user has for the sister
    // product: only ".caf" files, and never over a module already installed.
    const QString sister = QOV_ztnv7::CStorageLocation::dataLocationInUserFolder(QStringLiteral("Qov Lensaro 11"), true)
                           + QStringLiteral("Modules/");
    QVERIFY(QovTest::writeFile(sister + QStringLiteral("new.caf"), "new module"));
    QVERIFY(QovTest::writeFile(sister + QStringLiteral("kept.caf"), "sister's copy"));
    QVERIFY(QovTest::writeFile(sister + QStringLiteral("notes.txt"), "not a module"));
    const QString installed = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    QVERIFY(QovTest::writeFile(installed + QStringLiteral("kept.caf"), "installed"));
    QVERIFY(QOV_ztnv7::isFirstLaunch());

    // Any start that opens the engine: here the worker's step for a session without a preset.
    QCOMPARE(application().initialize({QStringLiteral("ztnv7"), QStringLiteral("--plugin-name"),
                                       QStringLiteral("lightroom"), QStringLiteral("--batch-mode=true"),
                                       QStringLiteral("--session"), QStringLiteral("none")}),
             7);
    QCOMPARE(QovTest::readFile(installed + QStringLiteral("new.caf")), QByteArray("new module"));
    QCOMPARE(QovTest::readFile(installed + QStringLiteral("kept.caf")), QByteArray("installed"));
    QVERIFY(!QFile::exists(installed + QStringLiteral("notes.txt")));
}

void TestHostLightroomInProcess::presetCardsAnswerFromTheStore_data()
{
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<bool>("available");
    QTest::newRow("the base preset, described") << QStringLiteral("default") << true;
    QTest::newRow("a fixed snapshot, not described") << QStringLiteral("noCorrection") << false;
    QTest::newRow("an unknown id") << QStringLiteral("no such preset") << false;
}

void TestHostLightroomInProcess::presetCardsAnswerFromTheStore()
{
    // A script asks the application whether a preset has its card (a title
    // and a description in the preset information store).
    QFETCH(QString, presetId);
    QFETCH(bool, available);
    bool answer = !available;
    QVERIFY(QMetaObject::invokeMethod(&application(), "presetCardIdAvailable", Q_RETURN_ARG(bool, answer),
                                      Q_ARG(QString, presetId)));
    QCOMPARE(answer, available);
}

QOV_APPLICATION_TEST_MAIN(TestHostLightroom, TestHostLightroomInProcess)
#include "tst_hostLightroom.moc"
