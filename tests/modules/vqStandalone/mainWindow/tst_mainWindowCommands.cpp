// The window's commands on a real photo: turning (shown at once), tab switches and quick
// film clicks as undo steps, opening and closing with the unsaved-changes question, Save As and
// the saved reports.

#include "testApplication.h"
#include <programWindow.h>

#include <modalAnswerer.h>

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <graphicScene/graphicScene.h>
#include <correctionEngine/commonTexts.h>
#include <imageComparison.h>
#include <settingWidget/SettingsWidget.h>
#include <vqZoomController/ZoomController.h>

#include <Qov/FileFormat.h>

#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QGraphicsView>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// Drives the real program window through its commands and compares the window, the undo history
// and the files on disk with what each command should leave. One session serves the whole run, so
// the window and its state pass from case to case, and init() brings the test photo back where a
// case left something else. Commands whose new picture is needed run inside m_session.afterOf,
// which hands that picture back. File dialogs take their answers from the queues in
// m_session.dialogs, and message boxes are answered by a CModalAnswerer. Both must be prepared
// before the command that opens the dialog.
const char kJpeg[] = "fujifilm_finepix_f40fd.jpg";
// A second photo with another path, so openedPath() tells whether a command kept the first photo
// or went on to this one.
const char kOtherJpeg[] = "canon_powershot_a85_orient8.jpg";
// Handed to the answerer together with the button, so the press is tied to the unsaved-changes
// question.
const char kModifiedQuestion[] = "The picture has been modified";

} // namespace

// Qt Test pairs each case with the slot of the same name ending in _data and runs it once per row.
// A new case must be a private slot to be run, while helpers such as openModified() stay outside
// that section.
class CMainWindowCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first case, while init() runs before every case and every
    // data row.
    void initTestCase() { m_session.start(); }
    void cleanupTestCase() { m_session.stop(); }
    void init();

    void rotateRightIsOneStep();
    void tabSwitchByTheUserIsOneStep();
    void quickFilmClicksAreAStepEach();
    void openAndCloseShowThePhotoInTheWindow();
    void unsupportedFileKeepsThePhoto_data();
    void unsupportedFileKeepsThePhoto();
    void damagedPhotoOpensAndSaysSo();
    void questionAnswersDecideTheOpen_data();
    void questionAnswersDecideTheOpen();
    void closingTheWindowAsksAboutChanges_data();
    void closingTheWindowAsksAboutChanges();
    void saveAsWritesTheChosenFormat_data();
    void saveAsWritesTheChosenFormat();
    void saveAsProposesWhatItWillWrite();
    void saveFolderIsKeptWhileInTheFolder();
    void saveToRefusesFormatsItCannotWrite();
    void previousAndNextWalkTheFolder();
    void twoSavesGiveTwoReports();

private:
    // Opens the test JPEG and changes it (one exposure step) so it has unsaved changes.
    void openModified();
    QovTest::CProgramSession m_session;
};

// Reopens the photo only when none is open, another one is open or the picture has changes. The
// undo index, the current tab and the zoom are not looked at, so a case has to read its own
// starting index and choose the tab it needs.
void CMainWindowCommandsTest::init()
{
    // An answer that one case queued but did not use would otherwise go to the next case's dialog.
    // The "don't save" and "cancel" rows of questionAnswersDecideTheOpen, for example, queue an
    // answer although they expect no Save As dialog.
    m_session.dialogs->saveAnswers.clear();
    m_session.dialogs->openAnswers.clear();
    // Every case starts on the test photo as opened.
    if (!m_session.window->hasImage() || m_session.window->openedPath() != QovTest::CProgramSession::photoPath(kJpeg)
        || CUndoController::instance().isPictureChanged())
        QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
}

// The unsaved change is a quarter turn to the right. The photo is opened afresh first, so the turn
// is the one change the caller starts with.
void CMainWindowCommandsTest::openModified()
{
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    m_session.afterOf([&] { m_session.window->onRotateRight(); });
    QVERIFY(CUndoController::instance().isPictureChanged());
}

void CMainWindowCommandsTest::rotateRightIsOneStep()
{
    CUndoController& undo = CUndoController::instance();
    // Taken before the turn, as the measure for both the picture shown at once and the engine's
    // later one.
    const QSize before = m_session.window->afterPixmap().size();
    const int steps = undo.index();
    // The turn shows at once, before the engine's render of it, without the
    // sharp region of the picture as it was.
    auto* view = m_session.window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    // A missing view and a scene of another type both end as null here, so the one check below
    // covers both.
    auto* scene = view ? dynamic_cast<CGraphicScene*>(view->scene()) : nullptr;
    QVERIFY(scene);
    // The sharp region has to be there before the turn. Without this wait the later check that it
    // is gone could pass although the turn removed nothing.
    QTRY_VERIFY_WITH_TIMEOUT(scene->hiResItem(), QovTest::CProgramSession::kWaitMs);
    QSize shownAtOnce;
    bool sharpRegionGone = false;
    // The shown size and the sharp region are read inside the lambda, straight after the command
    // returns. Read after afterOf, they would describe the finished render and no longer show that
    // the turn was visible at once.
    const QImage turned = m_session.afterOf([&] {
        m_session.window->onRotateRight();
        shownAtOnce = m_session.window->afterPixmap().size();
        sharpRegionGone = !scene->hiResItem();
    });
    // The picture shown at once has exactly the old size with its sides swapped: 400 x 300 would
    // become 300 x 400.
    QCOMPARE(shownAtOnce, before.transposed());
    QVERIFY(sharpRegionGone);
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Rotate"));
    QVERIFY(!turned.isNull());
    // The engine's picture is compared by orientation alone. With 400 x 300 before and 300 x 400
    // after, both sides are false and match; an unturned 400 x 300 would give true against false.
    // This needs a photo that is not square.
    QCOMPARE(turned.width() > turned.height(), before.height() > before.width());
    // Undo turns the photo back without a step of its own.
    const QImage back = m_session.afterOf([&] { undo.undo(); });
    QCOMPARE(back.width() > back.height(), before.width() > before.height());
    // Had the turn back been recorded as a step of its own, the index would stand above its
    // starting value.
    QCOMPARE(undo.index(), steps);
    QVERIFY(undo.canRedo());
}

void CMainWindowCommandsTest::tabSwitchByTheUserIsOneStep()
{
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    // The starting tab is set before the index is read, because this switch may add a step itself.
    window.openPresets(true);
    const int steps = undo.index();
    // A click on the settings tab.
    auto* tabWidget = window.findChild<QTabWidget*>(QStringLiteral("controlsTab"));
    QVERIFY(tabWidget);
    QTabBar* tabs = tabWidget->tabBar();
    // The click goes to the tab bar and not to the tab widget, since tabRect() gives its rectangle
    // in the tab bar's coordinates.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(CMainWindow::SettingsTab).center());
    QVERIFY(window.isSettingsTabOpened());
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Switching between presets and settings"));
    // The same tab again changes nothing.
    window.openPresets(false);
    QCOMPARE(undo.index(), steps + 1);
    // The program's own switch (a film asks for the settings) makes none.
    window.openPresets(true);
    // Read again because the switch back to the presets just above may have added a step; only
    // switchToSettingsTab() is measured from here.
    const int afterUserSwitches = undo.index();
    window.switchToSettingsTab();
    QVERIFY(window.isSettingsTabOpened());
    QCOMPARE(undo.index(), afterUserSwitches);
}

void CMainWindowCommandsTest::quickFilmClicksAreAStepEach()
{
    // Three films clicked quicker than a double click: the press on each film settles the click
    // before it, so every film is applied and shown and is its own undo step; Undo goes back one
    // film, to the picture that film showed.
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    window.openPresets(true);
    FilmView* view = window.filmWidget()->filmView();
    QList<QModelIndex> tiles;
    QStringList ids;
    // Takes the first three rows that are films, passing over headers and rows without an id. With
    // the rows header, A, B, header, C, it takes rows 1, 2 and 4. Tiles and ids grow together, so
    // the same position in both means the same film.
    for (int row = 0; row < view->model()->rowCount() && tiles.size() < 3; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const QString id = index.data(FilmRoles::kId).toString();
        if (!index.data(FilmRoles::kHeaderMarker).isValid() && !id.isEmpty()) {
            tiles << index;
            ids << id;
        }
    }
    // Stops the case when the strip has fewer than three films, before the fixed positions 1 and 2
    // are used below.
    QCOMPARE(tiles.size(), 3);
    // The quick clicks aim at the tiles' rectangles in the viewport, so the tiles have to be
    // scrolled into view first.
    view->scrollTo(tiles.first());
    // The second film is applied on its own first, which gives the reference picture that Undo has
    // to bring back at the end.
    const QImage second = m_session.afterOf([&] { QVERIFY(m_session.clickTile(tiles.at(1))); });
    QVERIFY(!second.isNull());

    // Read after the reference click, so that the step of that click is not counted among the
    // three.
    const int steps = undo.index();
    // Created after the reference click for the same reason: it must hear the three quick clicks
    // and nothing before them.
    QSignalSpy applied(window.filmWidget(), &FilmWidget::applyPreset);
    const QImage third = m_session.afterOf([&] {
        for (const QModelIndex& tile : std::as_const(tiles))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(tile).center());
        // No further press follows the third click to settle it, so its signal comes later.
        // Waiting here, up to 10 seconds, keeps afterOf from finishing before the last film has
        // been applied.
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 3, 10000);
    });
    QStringList appliedIds;
    // The first argument of the signal is the film's id. Comparing the whole list with ids shows a
    // lost, repeated or swapped click, which the count alone would not.
    for (const QList<QVariant>& arguments : std::as_const(applied))
        appliedIds << arguments.at(0).toString();
    QCOMPARE(appliedIds, ids);
    QCOMPARE(undo.index(), steps + 3);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Apply preset") + ids.at(2));

    const QImage back = m_session.afterOf([&] { undo.undo(); });
    // After Undo the last action is the second film's step, so the text names the film that is
    // shown again.
    QCOMPARE(undo.lastActionText(), QStringLiteral("Apply preset") + ids.at(1));
    QVERIFY2(QovTest::largestDifference(back, second) <= 2, "Undo shows the film before the last");
    // The counterpart of the check above: if the second and third films looked alike, a match with
    // the second would not prove that Undo had changed the picture.
    QVERIFY(QovTest::largestDifference(back, third) > 2);
}

void CMainWindowCommandsTest::openAndCloseShowThePhotoInTheWindow()
{
    CMainWindow& window = *m_session.window;
    // The same list is checked twice, enabled with a photo and disabled without one.
    const char* const photoActions[] = {"actionSave", "actionSaveAs", "actionClose", "actionRotateRight"};
    QCOMPARE(window.windowTitle(), QStringLiteral("Qov Tintora 7 - ") + QLatin1String(kJpeg));
    for (const char* name : photoActions)
        QVERIFY2(QovTest::windowAction(window, name)->isEnabled(), name);
    // A zoom of the user's goes with the photo: closed, the zoom is 100 % again.
    CZoomController& zoom = CZoomController::instance();
    QovTest::windowAction(window, "actionZoomPlus")->trigger();
    // The zoom must really have left its default, or the comparison after closing would pass
    // without any reset.
    QVERIFY(!qFuzzyCompare(zoom.currentZoom(), zoom.defaultZoom()));
    // The photo has no unsaved changes here, so closing it needs no prepared answer.
    window.onClose(QString());
    QCOMPARE(zoom.currentZoom(), zoom.defaultZoom());
    QVERIFY(!window.hasImage());
    QVERIFY(window.afterPixmap().isNull());
    QCOMPARE(window.windowTitle(), QStringLiteral("Qov Tintora 7"));
    for (const char* name : photoActions)
        QVERIFY2(!QovTest::windowAction(window, name)->isEnabled(), name);
}

void CMainWindowCommandsTest::unsupportedFileKeepsThePhoto_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // Has no effect in the row for the missing file, where nothing is written.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // The expected reasons are taken from commonTexts() and not spelled out, so rewording them
    // there needs no change here.
    QTest::newRow("not a photo") << "notes.txt" << true << QByteArray("no picture here")
                                 << commonTexts().unsupportedFileType;
    // The name has a photo's suffix, so this row reaches the reason about the missing content, not
    // the one about the file type.
    QTest::newRow("an empty file") << "empty.jpg" << true << QByteArray() << commonTexts().emptyFile;
    QTest::newRow("a missing file") << "gone.jpg" << false << QByteArray() << commonTexts().fileNotFound;
}

void CMainWindowCommandsTest::unsupportedFileKeepsThePhoto()
{
    // A file that is no photo the program opens: the message names it and says why, and the photo stays.
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString notAPhoto = dir.filePath(name);
    // For the missing file only the path is made up; the folder stays empty.
    if (exists)
        QVERIFY(QovTest::writeFile(notAPhoto, content));
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QLatin1Char('"') + name + QLatin1Char('"'));
    m_session.window->onOpen(notAPhoto);
    // Checked before the text is read, because first() needs a list that is not empty.
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY2(answerer.texts().first().contains(reason), qPrintable(answerer.texts().first()));
    QCOMPARE(m_session.window->openedPath(), QovTest::CProgramSession::photoPath(kJpeg));
    QVERIFY(!m_session.window->afterPixmap().isNull());
}

void CMainWindowCommandsTest::damagedPhotoOpensAndSaysSo()
{
    // A JPEG whose image data is broken half way: it opens with what could be read, and the window says
    // the file is damaged and part of the picture is missing, naming it.
    QByteArray bytes = QovTest::readFile(QovTest::CProgramSession::photoPath(kJpeg));
    // Leaves room for the damage in the middle. At 8001 bytes it would cover bytes 4000 to 5999,
    // so the beginning and the end of the file stay as they were.
    QVERIFY(bytes.size() > 8000);
    // Puts 2000 zero bytes in place of 2000 others, so the length of the file does not change.
    bytes.replace(bytes.size() / 2, 2000, QByteArray(2000, '\0'));
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    QVERIFY(QovTest::writeFile(damaged, bytes));
    QovTest::CModalAnswerer answerer;
    answerer.press(QMessageBox::Ok, QStringLiteral("\"damaged.jpg\" is damaged"));
    QVERIFY(m_session.open(damaged));
    // The message may come after open() has returned, so this check waits for it, unlike the one
    // for unsupported files.
    QTRY_VERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY2(answerer.texts().first().contains(QLatin1String("part of the picture")), qPrintable(answerer.texts().first()));
    QCOMPARE(m_session.window->openedPath(), damaged);
    QVERIFY(!m_session.window->afterPixmap().isNull());
}

void CMainWindowCommandsTest::questionAnswersDecideTheOpen_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saveAsChosen"); // after Save: the Save As dialog names a file
    QTest::addColumn<bool>("otherOpened");
    QTest::addColumn<bool>("fileWritten");
    QTest::newRow("don't save") << "discardButton" << false << true << false;
    QTest::newRow("cancel") << "cancelButton" << false << false << false;
    QTest::newRow("save, then a file") << "saveButton" << true << true << true;
    // The user left the Save As dialog: the photo and its changes stay.
    QTest::newRow("save, then no file") << "saveButton" << false << false << false;
}

void CMainWindowCommandsTest::questionAnswersDecideTheOpen()
{
    QFETCH(QString, answer);
    QFETCH(bool, saveAsChosen);
    QFETCH(bool, otherOpened);
    QFETCH(bool, fileWritten);
    openModified();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kept.jpg"));
    // An empty answer stands for leaving the Save As dialog. It is queued in every row, also where
    // the question is answered without saving.
    m_session.dialogs->saveAnswers.push_back(saveAsChosen ? target : QString());
    QovTest::CModalAnswerer answerer;
    answerer.press(answer, QLatin1String(kModifiedQuestion));
    const QString other = QovTest::CProgramSession::photoPath(kOtherJpeg);
    m_session.window->onOpen(other);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(m_session.window->openedPath(), otherOpened ? other : QovTest::CProgramSession::photoPath(kJpeg));
    // Needs no column of its own: a newly opened photo has no changes, while a photo that was kept
    // still has its turn.
    QCOMPARE(CUndoController::instance().isPictureChanged(), !otherOpened);
    QCOMPARE(QFile::exists(target), fileWritten);
    // onOpen() was called directly and not through m_session.open(), so work it started may still
    // be running; it should end before the next case.
    m_session.settle();
}

void CMainWindowCommandsTest::closingTheWindowAsksAboutChanges_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<bool>("closed");
    QTest::newRow("unchanged") << false << QString() << true;
    QTest::newRow("don't save") << true << QStringLiteral("discardButton") << true;
    QTest::newRow("cancel") << true << QStringLiteral("cancelButton") << false;
    // Save, then the Save As dialog left: the window stays with its changes.
    QTest::newRow("save, then no file") << true << QStringLiteral("saveButton") << false;
}

void CMainWindowCommandsTest::closingTheWindowAsksAboutChanges()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    if (modified)
        openModified();
    QovTest::CModalAnswerer answerer;
    // In the unchanged row the answerer expects nothing, and done() must hold all the same.
    if (!answer.isEmpty())
        answerer.press(answer, QLatin1String(kModifiedQuestion));
    // QWidget::close() returns false when the window refuses to close, which is how the cancelled
    // rows are told apart.
    QCOMPARE(m_session.window->close(), closed);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(m_session.window->isVisible(), !closed);
    // The window is shared with the cases that follow, so a closed one has to be shown again in
    // every row.
    if (closed) {
        // Shown again, the window asks again about changes it still has.
        m_session.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_session.window.get()));
        // "Don't save" lets the window close but does not undo the turn, so the second close has
        // to ask again. Cancel then leaves the window open for the next case.
        if (modified) {
            QovTest::CModalAnswerer again;
            again.press(QStringLiteral("cancelButton"), QLatin1String(kModifiedQuestion));
            QVERIFY(!m_session.window->close());
            QVERIFY2(again.done(), qPrintable(again.problems()));
        }
    }
}

void CMainWindowCommandsTest::saveAsWritesTheChosenFormat_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("optionsAsked"); // TIFF asks its options; JPEG takes the settings' quality
    // Held as int because the type of each value in a row must match the type its column was
    // declared with.
    const int jpeg = Qov::kFileFormatJPEG;
    const int tiff = Qov::kFileFormatTIFF;
    QTest::newRow("x.jpg") << QStringLiteral("x.jpg") << QStringLiteral("x.jpg") << jpeg << false;
    QTest::newRow("x.jpeg") << QStringLiteral("x.jpeg") << QStringLiteral("x.jpeg") << jpeg << false;
    QTest::newRow("x.tif") << QStringLiteral("x.tif") << QStringLiteral("x.tif") << tiff << true;
    // A suffix that is not written is kept and .jpg is added after it, so x.png becomes x.png.jpg
    // and not x.jpg.
    QTest::newRow("x.png") << QStringLiteral("x.png") << QStringLiteral("x.png.jpg") << jpeg << false;
    QTest::newRow("raw name") << QStringLiteral("x.CR2") << QStringLiteral("x.CR2.jpg") << jpeg << false;
    QTest::newRow("no suffix") << QStringLiteral("x") << QStringLiteral("x.jpg") << jpeg << false;
}

void CMainWindowCommandsTest::saveAsWritesTheChosenFormat()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(int, format);
    QFETCH(bool, optionsAsked);
    QTemporaryDir dir;
    m_session.dialogs->saveAnswers.push_back(dir.filePath(chosen));
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
    QovTest::CModalAnswerer answerer;
    // The answerer stays without a task for JPEG, where done() below has to hold with no options
    // dialog answered.
    if (optionsAsked)
        answerer.accept();
    QVERIFY(m_session.window->saveAs());
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(saved.count(), 1);
    // The signal reports the name that was written, which differs from the chosen one when .jpg
    // was added.
    QCOMPARE(saved.at(0).at(0).toString(), dir.filePath(written));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // The folder was empty, so this also shows that nothing was left under the chosen name or any
    // other.
    QCOMPARE(files, QStringList{written});
    QCOMPARE(int(Qov::GetFileFormat(dir.filePath(written).toStdString())), format);
    // Only JPEG is read back through Qt, whose TIFF support comes as a separate plugin.
    if (format == Qov::kFileFormatJPEG) {
        QImageReader reader(dir.filePath(written));
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        QCOMPARE(reader.size(), QImageReader(QovTest::CProgramSession::photoPath(kJpeg)).size());
    }
}

void CMainWindowCommandsTest::saveAsProposesWhatItWillWrite()
{
    // A raw cannot be written back: its proposal is the JPEG it becomes.
    for (const char* photo : {kJpeg, "canon_eos_6d_linear.dng"}) {
        QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(photo)));
        // init() does not clear the proposals, so they are cleared here for the count below to
        // cover this one save.
        m_session.dialogs->saveProposals.clear();
        QVERIFY(!m_session.window->saveAs()); // the dialog is left
        QCOMPARE(m_session.dialogs->saveProposals.size(), 1);
        const QFileInfo proposal(m_session.dialogs->saveProposals.first());
        // completeBaseName() cuts at the last dot only. A proposal such as
        // canon_eos_6d_linear.dng.jpg would keep .dng in its base name and fail here; the raw
        // suffix has to be replaced.
        QCOMPARE(proposal.completeBaseName(), QFileInfo(QLatin1String(photo)).completeBaseName());
        QCOMPARE(proposal.suffix(), QStringLiteral("jpg"));
        QCOMPARE(proposal.absolutePath(), QFileInfo(QovTest::CProgramSession::photoPath(photo)).absolutePath());
    }
}

void CMainWindowCommandsTest::saveFolderIsKeptWhileInTheFolder()
{
    // Saved elsewhere, the next photo of the same folder proposes that
    // folder again; a photo of another folder proposes its own.
    QTemporaryDir photos;
    QTemporaryDir saves;
    const QString first = photos.filePath(QStringLiteral("a.jpg"));
    const QString second = photos.filePath(QStringLiteral("b.jpg"));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kJpeg), first));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kOtherJpeg), second));
    CMainWindow& window = *m_session.window;
    // QVERIFY ends a function with a plain return, so it cannot stand in a lambda that returns
    // text. An unexpected save or a wrong number of proposals gives a text that matches no folder
    // and makes the caller's comparison fail.
    const auto proposedFolder = [&] {
        m_session.dialogs->saveProposals.clear();
        const bool saved = window.saveAs(); // no answer: the dialog is left
        return saved || m_session.dialogs->saveProposals.size() != 1
                   ? QStringLiteral("(no single proposal)")
                   : QFileInfo(m_session.dialogs->saveProposals.constFirst()).absolutePath();
    };

    QVERIFY(m_session.open(first));
    // The only answer queued in this case. The save below uses it up, so the later calls of
    // proposedFolder() find the queue empty and leave the dialog.
    m_session.dialogs->saveAnswers.push_back(saves.filePath(QStringLiteral("a.jpg")));
    QVERIFY(window.saveAs());
    QVERIFY(m_session.open(second));
    // absoluteFilePath() is the saves folder itself; absolutePath() would give its parent. On the
    // last line absolutePath() is right, because there the path is that of a photo file.
    QCOMPARE(proposedFolder(), QFileInfo(saves.path()).absoluteFilePath());
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kJpeg)));
    QCOMPARE(proposedFolder(), QFileInfo(QovTest::CProgramSession::photoPath(kJpeg)).absolutePath());
}

void CMainWindowCommandsTest::previousAndNextWalkTheFolder()
{
    // Three photos in a folder, names ascending; next wraps at the end.
    QTemporaryDir dir;
    // The text file sorts between the two photos, so a step from a.jpg to c.jpg shows that it was
    // passed over.
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.txt"), QStringLiteral("c.jpg")};
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kJpeg), dir.filePath(names[0])));
    QVERIFY(QovTest::writeFile(dir.filePath(names[1]), "not a photo"));
    QVERIFY(QFile::copy(QovTest::CProgramSession::photoPath(kOtherJpeg), dir.filePath(names[2])));
    QVERIFY(m_session.open(dir.filePath(names[0])));
    QAction* next = QovTest::windowAction(*m_session.window, "actionActionOpenNextFile");
    QAction* previous = QovTest::windowAction(*m_session.window, "actionActionOpenPrevFile");
    // The spy has to exist before the action is triggered. Its wait() counts only signals that
    // arrive while it runs, so the preview is expected after trigger() has returned. Settling
    // afterwards lets each step start from a finished open.
    const auto step = [&](QAction* action) {
        QSignalSpy shown(m_session.window.get(), &CMainWindow::firstPreviewShown);
        action->trigger();
        QVERIFY(shown.wait(QovTest::CProgramSession::kWaitMs));
        m_session.settle();
    };
    step(next); // the text file is skipped
    QCOMPARE(m_session.window->openedPath(), dir.filePath(names[2]));
    step(next); // wraps to the first
    QCOMPARE(m_session.window->openedPath(), dir.filePath(names[0]));
    step(previous); // wraps to the last
    QCOMPARE(m_session.window->openedPath(), dir.filePath(names[2]));
}

void CMainWindowCommandsTest::saveToRefusesFormatsItCannotWrite()
{
    QTemporaryDir dir;
    QovTest::CModalAnswerer answerer;
    // No text is given, so the case checks that a message appears, not its wording.
    answerer.press(QMessageBox::Ok);
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
    // Unlike Save As, which turns x.png into x.png.jpg, saveTo() is expected to refuse the name:
    // no signal and no file under any name.
    QVERIFY(!m_session.window->saveTo(dir.filePath(QStringLiteral("x.png"))));
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(saved.count(), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void CMainWindowCommandsTest::twoSavesGiveTwoReports()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("one.jpg"));
    const QString second = dir.filePath(QStringLiteral("two.tif"));
    QSignalSpy saved(m_session.window.get(), &CMainWindow::imageSaved);
    QVERIFY(m_session.window->saveTo(first, false));
    // The second save is started without waiting for the first one's report, so two saves may be
    // under way together.
    QVERIFY(m_session.window->saveTo(second, false));
    // Waits for both reports before the files are looked at, and before the temporary folder is
    // removed at the end of the case.
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, QovTest::CProgramSession::kWaitMs);
    // The reports must come in the order of the saves, each with its own path.
    QCOMPARE(saved.at(0).at(0).toString(), first);
    QCOMPARE(saved.at(1).at(0).toString(), second);
    // The second argument of the signal must be true in both reports.
    QVERIFY(saved.at(0).at(1).toBool() && saved.at(1).at(1).toBool());
    QVERIFY(QImageReader(first).canRead());
    QCOMPARE(int(Qov::GetFileFormat(second.toStdString())), int(Qov::kFileFormatTIFF));
}

// The Q_OBJECT class is defined in a .cpp file, so the generated .moc file has to be included
// after it, as below.
QOV_TEST_MAIN_IMPL(CMainWindowCommandsTest, WindowTest::CTestApplication)
#include "tst_mainWindowCommands.moc"
