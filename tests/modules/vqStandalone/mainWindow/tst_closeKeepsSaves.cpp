// Closing the window never loses a save the user asked for, on the real
// window, document engine and background saver program, with a 24 MP photo:
// the question about images still waiting in the background saver (the
// user stays and the file lands, or quits and the waiting save is dropped
// without a trace), and Save chosen in the question about changes, which
// writes the file before the window goes. While the saver works, the peek
// strip of a closed settings panel rests and the batch command is off. A
// save that fails shows in the saving strip, whichever process wrote it.

#include "testApplication.h"
#include <programWindow.h>

#include <qovBuildTree.h>

#include <modalAnswerer.h>
#include <processUsage.h>

#include <backgroundSaver/backgroundSaver.h>
#include <backgroundSaver/progressStrip.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <foldWidget/animatedFoldWidget.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <mainWindow/SplitterAnimation.h>
#include <interprocessApi/linkConstants.h>
#include <interprocessApi/saverProcessFiles.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr char kSourcePhoto[] = "fujifilm_finepix_f40fd.jpg"; // 3296 x 2472
const QSize kLargeSize(5760, 4320);                           // 24.9 MP
// How long the slow saver waits before it starts the real one.
constexpr int kSaverDelaySeconds = 3;
constexpr int kSaveWaitMs = 180000;
constexpr char kNotSavedQuestion[] = "Your image is not saved yet.";
constexpr char kModifiedQuestion[] = "The picture has been modified";

// The saver programs this process started that still run.
QList<qint64> saversOfThisProcess()
{
    QList<qint64> found;
    for (const QovTest::SRunningProcess& process : QovTest::runningProcesses())
        if (process.parent == ::getpid() && process.program == IPC::kSaverProgramName)
            found << process.pid;
    return found;
}

QStringList temporaryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*qovsave-*")}, QDir::Files | QDir::Hidden);
}

// The whole picture decodes at the size the photo has.
bool decodesWhole(const QString& path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    return !picture.isNull() && picture.size() == kLargeSize;
}

} // namespace

class CCloseKeepsSavesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void quitWhileASaveAsWaits_data();
    void quitWhileASaveAsWaits();
    void questionGoesWhenTheSaveLands();
    void saveChosenOnCloseLands();
    void peekStripAndBatchWaitForTheSaver();
    void failedSaveShowsWhicheverProcessWritesIt_data();
    void failedSaveShowsWhicheverProcessWritesIt();

private:
    // A new window with the photo (the large one by default) open and changed
    // (a black-and-white film).
    bool showEditedPhoto(const QString& photo = QString());
    // The edited photo saved as `target` through the saver that is slow to
    // start: the save waits in the window's link.
    bool saveAsWhileTheSaverStarts(const QString& target);
    // Whether the browser's menu for several selected images offers
    // "Process in batch".
    bool browserOffersBatch();

    QovTest::CProgramSession m_session;
    QString m_photo;
    QString m_slowSaver;
    QString m_outputs;
};

void CCloseKeepsSavesTest::initTestCase()
{
    // The saver writes its crash state into the settings store; in test mode
    // ours is elsewhere, so the saver is pointed at it.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    const QString scratch = QovTest::scratchFolder(QStringLiteral("closeKeepsSaves"));
    const QImage source(QovTest::CProgramSession::photoPath(kSourcePhoto));
    QVERIFY(!source.isNull());
    m_photo = scratch + QStringLiteral("/large.jpg");
    QVERIFY(source.scaled(kLargeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(m_photo, "JPEG", 90));
    // A saver slow to start: the save waits in the window's link meanwhile.
    m_slowSaver = scratch + QStringLiteral("/slow_saver");
    QFile script(m_slowSaver);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nsleep %1\nexec '%2' \"$@\"\n")
                     .arg(kSaverDelaySeconds)
                     .arg(QovBuildTree::qPath(QOV_SAVER_PROGRAM))
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_session.saveInBackground = true;
    m_session.start();
}

void CCloseKeepsSavesTest::cleanupTestCase()
{
    m_session.stop();
}

void CCloseKeepsSavesTest::init()
{
    m_outputs = QovTest::scratchFolder(QStringLiteral("outputs"));
}

void CCloseKeepsSavesTest::cleanup()
{
    // The window goes as at the program's end: its saver is told to quit.
    m_session.window.reset();
    QTRY_VERIFY_WITH_TIMEOUT(saversOfThisProcess().isEmpty(), kSaveWaitMs);
}

bool CCloseKeepsSavesTest::showEditedPhoto(const QString& photo)
{
    m_session.showWindow();
    if (!m_session.window || !m_session.open(photo.isEmpty() ? m_photo : photo))
        return false;
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    if (!tile.isValid())
        return false;
    m_session.afterOf([&] { m_session.clickTile(tile); });
    return CUndoController::instance().isPictureChanged();
}

bool CCloseKeepsSavesTest::saveAsWhileTheSaverStarts(const QString& target)
{
    m_session.saverProgram = m_slowSaver;
    if (!showEditedPhoto())
        return false;
    const auto* saver = m_session.window->findChild<CBackgroundSaver*>();
    m_session.dialogs->saveAnswers.push_back(target);
    return saver && m_session.window->saveAs() && saver->isProcessing();
}

bool CCloseKeepsSavesTest::browserOffersBatch()
{
    auto* grid = m_session.window->findChild<CFileBrowserView*>();
    if (!grid)
        return false;
    grid->selectAll();
    QObject owner;
    const QList<QAction*> actions = grid->contextMenuActions(&owner);
    return std::any_of(actions.begin(), actions.end(),
                       [](const QAction* action) { return action->text() == QStringLiteral("Process in batch"); });
}

void CCloseKeepsSavesTest::quitWhileASaveAsWaits_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stays");
    QTest::newRow("don't quit") << QStringLiteral("cancelButton") << true;
    QTest::newRow("quit without saving") << QStringLiteral("discardButton") << false;
}

// Save As while the saver is still starting, then the quit command: the
// window asks about the image not saved yet and nothing about the changes
// (the Save As holds them). Staying keeps the window, and the file lands;
// quitting drops the waiting save: no file, no temporary file, no saver.
void CCloseKeepsSavesTest::quitWhileASaveAsWaits()
{
    QFETCH(QString, answer);
    QFETCH(bool, stays);
    const QString target = m_outputs + QStringLiteral("/saved.jpg");
    QVERIFY(saveAsWhileTheSaverStarts(target));
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);

    QovTest::CModalAnswerer answerer;
    answerer.press(answer, QLatin1String(kNotSavedQuestion));
    QovTest::windowAction(*m_session.window, "actionExit")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY2(!answerer.texts().join('\n').contains(QLatin1String(kModifiedQuestion)),
             qPrintable(answerer.texts().join('\n')));
    QCOMPARE(m_session.window->isVisible(), stays);
    if (stays) {
        // While the saver works the browser offers no batch, which the
        // window would not start; once the file has landed it does again.
        auto* grid = m_session.window->findChild<CFileBrowserView*>();
        QVERIFY(grid);
        grid->setDirectory(QFileInfo(QovTest::CProgramSession::photoPath(kSourcePhoto)).absolutePath());
        QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() >= 2, kSaveWaitMs);
        QVERIFY(!browserOffersBatch());
        QVERIFY(saved.wait(kSaveWaitMs));
        QTRY_VERIFY(browserOffersBatch());
        QCOMPARE(saved.first().at(0).toString(), target);
        QVERIFY(saved.first().at(1).toBool());
        QVERIFY(decodesWhole(target));
        // Saved: the next close asks nothing and goes.
        QovTest::CModalAnswerer none;
        QVERIFY(m_session.window->close());
        QVERIFY2(none.done(), qPrintable(none.problems()));
    } else {
        m_session.window.reset();
        // Past the saver's delay: no saver came up, nothing was written.
        QTest::qWait((kSaverDelaySeconds + 1) * 1000);
        QVERIFY(saversOfThisProcess().isEmpty());
        QVERIFY(!QFile::exists(target));
        QVERIFY2(temporaryFilesIn(m_outputs).isEmpty(), qPrintable(temporaryFilesIn(m_outputs).join(' ')));
    }
}

// The quit command while a Save As waits, its question left unanswered: once
// the file has landed the question is no longer true; it closes by itself
// and the window goes, asking nothing more.
void CCloseKeepsSavesTest::questionGoesWhenTheSaveLands()
{
    const QString target = m_outputs + QStringLiteral("/landed.jpg");
    QVERIFY(saveAsWhileTheSaverStarts(target));
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);

    QovTest::CModalAnswerer answerer;
    // Left open; should it stay past any save's time, "Don't quit" ends the wait.
    answerer.setFallback([](QDialog* dialog) {
        QTimer::singleShot(kSaveWaitMs, dialog,
                           [dialog] { QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("cancelButton")); });
    });
    QovTest::windowAction(*m_session.window, "actionExit")->trigger();

    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts().first().contains(QLatin1String(kNotSavedQuestion)), qPrintable(answerer.texts().first()));
    QVERIFY(!m_session.window->isVisible());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().at(0).toString(), target);
    QVERIFY(saved.first().at(1).toBool());
    QVERIFY(decodesWhole(target));
}

// Save in the question about changes on close: the file is written before
// the window goes, every time.
void CCloseKeepsSavesTest::saveChosenOnCloseLands()
{
    m_session.saverProgram.clear();
    for (int i = 0; i < 10; ++i) {
        QVERIFY(showEditedPhoto());
        const QString target = m_outputs + QStringLiteral("/closed%1.jpg").arg(i);
        m_session.dialogs->saveAnswers.push_back(target);
        QovTest::CModalAnswerer answerer;
        answerer.press(QStringLiteral("saveButton"), QLatin1String(kModifiedQuestion));
        QovTest::windowAction(*m_session.window, "actionExit")->trigger();
        QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
        QVERIFY(!m_session.window->isVisible());
        m_session.window.reset();
        QVERIFY2(decodesWhole(target), qPrintable(QStringLiteral("repetition %1").arg(i)));
        QVERIFY(temporaryFilesIn(m_outputs).isEmpty());
    }
}

// A Save As that waits in the saver switches off the peek strip of the
// closed settings panel (it would slide over the picture being saved) and
// the batch command (which would wait for the saver); once the saver is
// done the strip follows the pointer again and the command is back.
void CCloseKeepsSavesTest::peekStripAndBatchWaitForTheSaver()
{
    m_session.saverProgram = m_slowSaver;
    QVERIFY(showEditedPhoto());
    CMainWindow& window = *m_session.window;
    CMainWindowPanelManager& panels = *window.panelManager();
    QVERIFY(panels.closePanel());
    QTRY_VERIFY(!panels.animation()->isInTransition());
    QVERIFY(panels.foldWidget()->hotZoneTracking());
    QAction* batch = QovTest::windowAction(window, "actionBatchProcessing");
    QVERIFY(batch->isEnabled());

    const auto* saver = window.findChild<CBackgroundSaver*>();
    QVERIFY(saver);
    QSignalSpy saved(&window, &CMainWindow::imageSaved);
    m_session.dialogs->saveAnswers.push_back(m_outputs + QStringLiteral("/peek.jpg"));
    QVERIFY(window.saveAs());
    QVERIFY(saver->isProcessing());
    QVERIFY(!panels.foldWidget()->hotZoneTracking());
    QVERIFY(!batch->isEnabled());
    QVERIFY(saved.wait(kSaveWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!saver->isProcessing(), kSaveWaitMs);
    QVERIFY(panels.foldWidget()->hotZoneTracking());
    QVERIFY(batch->isEnabled());
}

void CCloseKeepsSavesTest::failedSaveShowsWhicheverProcessWritesIt_data()
{
    QTest::addColumn<bool>("sourceGone");
    QTest::newRow("the saver writes it") << false;
    // Without its file the photo is written from the picture the window holds.
    QTest::newRow("the opened file was deleted: the window writes it") << true;
}

// Save As into a folder that is not there: the save fails either way, and
// the strip shows it the same way, named by the photo and with the reason;
// the window is told the save failed.
void CCloseKeepsSavesTest::failedSaveShowsWhicheverProcessWritesIt()
{
    QFETCH(bool, sourceGone);
    m_session.saverProgram.clear();
    const QString photo = m_outputs + QStringLiteral("/photo.jpg");
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto), photo));
    QVERIFY(showEditedPhoto(photo));
    if (sourceGone)
        QVERIFY(QFile::remove(photo));
    auto* strip = m_session.window->findChild<CBackgroundSaverProgressWidget*>();
    QVERIFY(strip);
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
    const QString target = m_outputs + QStringLiteral("/no such folder/saved.jpg");
    m_session.dialogs->saveAnswers.push_back(target);
    QVERIFY(m_session.window->saveAs());
    QVERIFY(saved.wait(kSaveWaitMs));
    QCOMPARE(saved.first().at(0).toString(), target);
    QVERIFY(!saved.first().at(1).toBool());

    QTRY_COMPARE(strip->errorText(), QStringLiteral("Show 1 error"));
    QTRY_VERIFY(strip->isVisible());
    QVERIFY(!strip->isRunning());
    QCOMPARE(strip->errors().entries().size(), 1);
    QCOMPARE(strip->errors().entries().first().code, ApplicationCommand::DestinationFolderNotFound);
    QCOMPARE(strip->errors().entries().first().file.absoluteFilePath(), photo);
    QVERIFY(!strip->hideScheduled());
    QVERIFY(!QFile::exists(target));
}

QOV_TEST_MAIN_IMPL(CCloseKeepsSavesTest, WindowTest::CTestApplication)
#include "tst_closeKeepsSaves.moc"
