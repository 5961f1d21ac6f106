/*
 * Drives the snapshot list through real key, mouse and menu events and compares the model, the
 * selection, the undo stack and the engine afterwards. The view tests share one bench: it is
 * started once, gets a freshly opened photo before each test, and hands out the view, model,
 * engine and undo stack. Thumbnails arrive from the engine through signals, so a test creates its
 * spy first, triggers the action, waits for the thumbnail and then checks the selection. The two
 * painting tests at the end use a model and delegate of their own and read back pixels from an
 * image.
 */
#include "snapshotStrip.h"

#include <snapshot/SnapshotDelegate.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using namespace SnapshotTest;

namespace {

// The delegate's picture painting, reachable from the test.
class CPaintingDelegate : public SnapshotDelegate
{
public:
    using SnapshotDelegate::paintPixmap;
    using SnapshotDelegate::SnapshotDelegate;
};

// The bounding box of the pixels of one colour.
QRect areaOf(const QImage& image, const QColor& color)
{
    // Starts as a null rectangle, which a union ignores, so the first match sets the box and a
    // colour that is absent gives a null result.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The tolerance absorbs pixels blended by scaling: against pure green (0, 255, 0), a
            // pixel of (0, 220, 0) is 35 off and counts, one of (0, 215, 0) is 40 off and does
            // not.
            if (std::abs(pixel.red() - color.red()) < 40 && std::abs(pixel.green() - color.green()) < 40
                && std::abs(pixel.blue() - color.blue()) < 40)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Builds a saved state by hand. The stream version has to match the one in stateMap and the one
// the view reads with, or the map may not decode.
QByteArray stateBytes(const QVariantMap& map)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << map;
    return bytes;
}

// Decodes what the view has saved, so that tests compare keys and values instead of raw bytes.
QVariantMap stateMap(const QByteArray& bytes)
{
    QVariantMap map;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_0);
    stream >> map;
    return map;
}

// Opens the context menu of the item at `row` the way a right click does, and hands the open
// menu to `inspect` (which closes it or picks an entry).
void rightClick(SnapshotView* view, int row, const std::function<void(QMenu*)>& inspect)
{
    const QPoint position = view->visualRect(view->model()->index(row, 0)).center();
    // Queued before the event is sent, because the menu runs its own event loop inside sendEvent
    // and the timer fires there. Callers rely on this: they read what `inspect` stored as soon as
    // rightClick returns. A failed check in here leaves only the lambda, not the calling test.
    QTimer::singleShot(0, view, [inspect] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("snapshotViewContextMenu"));
        inspect(menu);
        // An `inspect` that picked an entry has already closed the menu. Otherwise it must be
        // closed here, or its event loop would go on and sendEvent would not return.
        if (menu->isVisible())
            menu->close();
    });
    // The event takes the position twice, in viewport coordinates to find the item and in screen
    // coordinates to place the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, view->viewport()->mapToGlobal(position));
    QApplication::sendEvent(view->viewport(), &event);
}

// Maps each entry's text to its enabled state. The map sorts by text, so comparing two of them
// checks which entries exist and are enabled, but not their order in the menu.
QMap<QString, bool> enabledEntries(QMenu* menu)
{
    QMap<QString, bool> entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            entries.insert(action->text(), action->isEnabled());
    }
    return entries;
}

} // namespace

// Qt Test runs init before every test function and every data row, so each starts from a new photo
// with the two fixed rows, "No correction" and "Auto-corrected".
class TestSnapshotView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_bench.start(); }
    void cleanupTestCase() { m_bench.stop(); }
    void init()
    {
        m_bench.openPhoto();
        // Mouse and key events and the item rectangles need a visible, laid out strip. The limit
        // of 2000 leaves room for all the items these tests create.
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        QVERIFY(QTest::qWaitForWindowExposed(m_bench.strip.get()));
    }

    // The Delete key removes a selected user snapshot with one named step and selects the one
    // before it; undo brings it back with its id and dictionary, redo removes it again. On a fixed
    // row it does nothing.
    void deleteKeyRemovesTheSelectedUserSnapshot()
    {
        // The two snapshots get different exposures, so the value on the engine's before side
        // tells which of them is in use: 0.5 for the first, 1.0 for the second.
        m_bench.setExposure(0.5);
        const QUuid first = m_bench.take();
        m_bench.setExposure(1.0);
        const QUuid second = m_bench.take();
        QVERIFY(!first.isNull() && !second.isNull());
        QCOMPARE(m_bench.selectedId(), second);
        // Taking snapshots records steps too, so later counts are compared with this one and not
        // with zero.
        const int steps = m_bench.undo().count();

        QTest::keyClick(m_bench.view(), Qt::Key_Delete);
        QCOMPARE(m_bench.names(), QStringList({"No correction", "Auto-corrected", "Snapshot"}));
        QCOMPARE(m_bench.selectedId(), first);
        QCOMPARE(m_bench.undo().count(), steps + 1);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Delete snapshot Snapshot 2"));
        QVERIFY(!m_bench.engineSnapshotIds().contains(second.toString()));

        // The spy has to exist before the undo, or a thumbnail signalled early would be missed.
        QSignalSpy thumbnails(m_bench.engine.get(), &CProcessEngine::imageForSnapshotCreated);
        m_bench.undo().undo();
        QVERIFY(m_bench.model()->indexById(second).isValid());
        QCOMPARE(m_bench.model()->indexById(second).data().toString(), QStringLiteral("Snapshot 2"));
        QVERIFY(m_bench.engineSnapshotIds().contains(second.toString()));
        // A restored snapshot is selected when its thumbnail arrives, so the selection is checked
        // after this wait.
        QVERIFY(CSnapshotBench::waitForThumbnail(thumbnails, second));
        QCOMPARE(m_bench.selectedId(), second);
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);

        m_bench.undo().redo();
        QVERIFY(!m_bench.model()->indexById(second).isValid());
        QVERIFY(!m_bench.engineSnapshotIds().contains(second.toString()));
        QCOMPARE(m_bench.selectedId(), first);

        m_bench.view()->selectSnapshot(SnapshotModel::noCorrectionId());
        // Read after the selection above, so that a step recorded by selecting is not taken for
        // one made by the key.
        const int before = m_bench.undo().count();
        QTest::keyClick(m_bench.view(), Qt::Key_Delete);
        // Three rows are the two fixed ones and "Snapshot"; "Snapshot 2" is gone since the redo.
        QCOMPARE(m_bench.model()->rowCount(), 3);
        QCOMPARE(m_bench.undo().count(), before);
    }

    // Deleting a snapshot that is not selected keeps the selection and records only the deletion.
    void deletingAnotherSnapshotKeepsTheSelection()
    {
        const QUuid first = m_bench.take();
        const QUuid second = m_bench.take();
        QCOMPARE(m_bench.selectedId(), second);
        const int steps = m_bench.undo().count();
        // Calls the slot directly, since the Delete key acts on the selected snapshot and this one
        // is not selected.
        m_bench.view()->onDeleteSnapshot(first);
        QCOMPARE(m_bench.selectedId(), second);
        QCOMPARE(m_bench.undo().count(), steps + 1);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Delete snapshot Snapshot"));
    }

    // A press on the picture selects with the step "Apply snapshot" and makes the snapshot the
    // engine's before side; a press on the name selects nothing; a double click on the name
    // starts the rename, one on the picture does not.
    void pointerOnPictureAndName()
    {
        m_bench.setExposure(1.0);
        const QUuid bright = m_bench.take();
        // Taking a snapshot selects it. The selection is moved away so that the press on the
        // picture below is a real change and records a step.
        m_bench.view()->selectSnapshot(SnapshotModel::noCorrectionId());
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        SnapshotView* view = m_bench.view();
        // The points come from the delegate's own rectangles, so the test holds no layout numbers.
        // They stay usable while the strip is shown with the same width and the same rows.
        const QRect item = view->visualRect(m_bench.model()->indexById(bright));
        const QPoint onName = view->snapshotDelegate()->textRect(item).center();
        const QPoint onPicture = view->snapshotDelegate()->thumbnailRect(item).center();
        QSignalSpy selected(view, &SnapshotView::snapshotSelected);
        const int steps = m_bench.undo().count();

        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onName);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onName);
        QCOMPARE(selected.count(), 0);
        // A right press must not select even on the picture, where a left press does.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, onPicture);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, onPicture);
        QCOMPARE(selected.count(), 0);

        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onPicture);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onPicture);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toUuid(), bright);
        QCOMPARE(m_bench.undo().count(), steps + 1);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Apply snapshot"));
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);

        // Shows the strip again in case applying the snapshot hid it. Position and limit are the
        // same as before, so both points still hit their targets.
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        // The picture comes first, while no editor is open; after the double click on the name the
        // index would be valid anyway.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onPicture);
        QVERIFY(!view->snapshotDelegate()->editingIndex().isValid());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onName);
        // The explicit conversion gives both sides of the comparison the same type.
        QCOMPARE(QModelIndex(view->snapshotDelegate()->editingIndex()), m_bench.model()->indexById(bright));
        QVERIFY(view->snapshotDelegate()->editor());
        QCOMPARE(view->snapshotDelegate()->editor()->text(), QStringLiteral("Snapshot"));
    }

    // A right click opens the menu for the item under the pointer, selected or not, and leaves the
    // selection; the fixed rows allow only Recall; Delete in the menu deletes the clicked snapshot.
    void contextMenuActsOnTheClickedItem()
    {
        // The rows are now 0 and 1 for the fixed snapshots, 2 for the first and 3 for the second,
        // which is selected as the latest one taken.
        const QUuid first = m_bench.take();
        const QUuid second = m_bench.take();
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        SnapshotView* view = m_bench.view();

        QMap<QString, bool> fixedEntries;
        rightClick(view, 1, [&](QMenu* menu) { fixedEntries = enabledEntries(menu); });
        QCOMPARE(fixedEntries,
                 (QMap<QString, bool>{{"Recall", true}, {"Update", false}, {"Rename", false}, {"Delete", false}}));
        QCOMPARE(m_bench.selectedId(), second);

        // Row 2 is not the selected row, so a menu that acted on the selection would delete
        // "Snapshot 2" and fail the checks below.
        rightClick(view, 2, [](QMenu* menu) {
            QCOMPARE(enabledEntries(menu),
                     (QMap<QString, bool>{{"Recall", true}, {"Update", true}, {"Rename", true}, {"Delete", true}}));
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Delete"))
                    menu->setActiveAction(action);
            }
            // Return triggers the active entry and closes the menu, so the deletion is done by the
            // time rightClick returns.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QVERIFY(!m_bench.model()->indexById(first).isValid());
        QCOMPARE(m_bench.selectedId(), second);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Delete snapshot Snapshot"));
    }

    // The rename editor keeps the old name for an empty text or a name another snapshot has in any
    // letter case; a new name is one undoable step named by both names.
    void renameKeepsNamesUnique_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("nameAfter");
        // An empty step means that the typed name is refused and nothing may be recorded.
        QTest::addColumn<QString>("step");
        QTest::newRow("empty") << QString() << "Snapshot 2" << QString();
        QTest::newRow("other snapshot, other case") << "snapshot"
                                                    << "Snapshot 2" << QString();
        QTest::newRow("fixed snapshot's name") << "NO CORRECTION"
                                               << "Snapshot 2" << QString();
        QTest::newRow("new name") << "Evening"
                                  << "Evening"
                                  << "Rename snapshot Snapshot 2 to Evening";
        // A snapshot does not clash with itself: only the names of other rows count, so a change
        // of case alone is a valid rename.
        QTest::newRow("own name, other case") << "SNAPSHOT 2"
                                              << "SNAPSHOT 2"
                                              << "Rename snapshot Snapshot 2 to SNAPSHOT 2";
    }
    void renameKeepsNamesUnique()
    {
        QFETCH(QString, typed);
        QFETCH(QString, nameAfter);
        QFETCH(QString, step);
        // Takes the name "Snapshot", so that the next one becomes "Snapshot 2" and there is
        // another name to clash with.
        m_bench.take();
        const QUuid second = m_bench.take();
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        SnapshotView* view = m_bench.view();
        const int steps = m_bench.undo().count();
        // A plain index is enough here, because renaming, undo and redo neither add nor remove
        // rows.
        const QModelIndex index = m_bench.model()->indexById(second);
        view->edit(index);
        // A guarded pointer, since the delegate destroys the editor once the editing ends.
        QPointer<QLineEdit> editor = view->snapshotDelegate()->editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Snapshot 2"));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor from the event loop.
        QTRY_VERIFY(!view->snapshotDelegate()->editingIndex().isValid());
        QCOMPARE(index.data().toString(), nameAfter);
        if (step.isEmpty()) {
            QCOMPARE(m_bench.undo().count(), steps);
            return;
        }
        QCOMPARE(m_bench.undo().count(), steps + 1);
        QCOMPARE(m_bench.undo().lastActionText(), step);
        m_bench.undo().undo();
        QCOMPARE(index.data().toString(), QStringLiteral("Snapshot 2"));
        m_bench.undo().redo();
        QCOMPARE(index.data().toString(), nameAfter);
        // Undo and redo move along the stack without adding to it, so the count is still one above
        // the start.
        QCOMPARE(m_bench.undo().count(), steps + 1);
    }

    // The saved state names the selected snapshot and brings it back without an undo step; an empty
    // value selects "No correction"; a map without the key changes nothing.
    void savedStateRoundTrip()
    {
        const QUuid first = m_bench.take();
        const QUuid second = m_bench.take();
        SnapshotView* view = m_bench.view();
        view->selectSnapshot(first);
        const QByteArray saved = view->serializeExclusive();
        // Despite the key's name the value is the snapshot's id as text, not a row number, so it
        // does not depend on the order of the list.
        QCOMPARE(stateMap(saved), (QVariantMap{{"SELECTED_INDEX", first.toString()}}));

        view->selectSnapshot(second);
        // Counted after the last selection by hand; the check further down then covers every
        // restore in between.
        const int steps = m_bench.undo().count();
        view->deserializeExclusive(saved);
        QCOMPARE(m_bench.selectedId(), first);

        view->deserializeExclusive(stateBytes({{"SELECTED_INDEX", QString()}}));
        QCOMPARE(m_bench.selectedId(), SnapshotModel::noCorrectionId());

        view->deserializeExclusive(stateBytes({{"OTHER", second.toString()}}));
        // Bytes that do not hold a map must be ignored in the same way as a map without the key.
        view->deserializeExclusive(QByteArray("not a state"));
        QCOMPARE(m_bench.selectedId(), SnapshotModel::noCorrectionId());
        QCOMPARE(m_bench.undo().count(), steps);

        // With nothing selected the state holds an empty value, which selects "No correction" when
        // it is loaded, as shown above.
        view->selectionModel()->clearSelection();
        QCOMPARE(stateMap(view->serializeExclusive()), (QVariantMap{{"SELECTED_INDEX", QString()}}));
    }

    // Selecting a snapshot that is not in the list yet waits for its thumbnail.
    void selectionWaitsForTheSnapshot()
    {
        SnapshotView* view = m_bench.view();
        const QUuid later = QUuid::createUuid();
        // The model has no row with this id yet, so the view can only remember the request.
        view->selectSnapshot(later);
        QCOMPARE(m_bench.selectedId(), SnapshotModel::noCorrectionId());

        QSignalSpy thumbnails(m_bench.engine.get(), &CProcessEngine::imageForSnapshotCreated);
        m_bench.engine->createSnaphot(later);
        m_bench.model()->add(QStringLiteral("Later"), QString(), later);
        // Having the row is not enough: the thumbnail's signal has not been handled yet, so the
        // selection still stands where it was.
        QCOMPARE(m_bench.selectedId(), SnapshotModel::noCorrectionId());
        QVERIFY(CSnapshotBench::waitForThumbnail(thumbnails, later));
        QCOMPARE(m_bench.selectedId(), later);
        // Another snapshot's thumbnail does not move the selection.
        view->onSnapshotCreated(SnapshotModel::autoCorrectedId(), QPixmap());
        QCOMPARE(m_bench.selectedId(), later);
    }

    // Recalling makes the snapshot's parameters the picture's, shows them in the settings panel and
    // records "Recall snapshot": plain for "Auto-corrected", a picture change for any other.
    void recallRecordsOneStep_data()
    {
        QTest::addColumn<bool>("autoCorrected");
        QTest::newRow("auto-corrected") << true;
        QTest::newRow("user snapshot") << false;
    }
    void recallRecordsOneStep()
    {
        QFETCH(bool, autoCorrected);
        // Three states are kept apart: the snapshot at 1.25, the picture at -0.5 before the
        // recall, and whatever the recall brings. Undo must lead back to -0.5.
        m_bench.setExposure(1.25);
        const QUuid bright = m_bench.take();
        m_bench.setExposure(-0.5);
        // The settings panel records the user's change.
        m_bench.undo().createUndoCommand(QStringLiteral("Slider value changed"));
        const QUuid target = autoCorrected ? SnapshotModel::autoCorrectedId() : bright;
        // Clears the changed flag left by the step above, so that isPictureChanged further down
        // reflects the recall alone.
        m_bench.undo().setPictureChangesAreCommited();
        const int steps = m_bench.undo().count();
        QSignalSpy recalled(m_bench.engine.get(), &CProcessEngine::snapshotWasRecalled);

        m_bench.view()->onRecallSnapshot(target);
        QCOMPARE(recalled.count(), 1);
        QCOMPARE(m_bench.undo().count(), steps + 1);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Recall snapshot"));
        QCOMPARE(m_bench.undo().isPictureChanged(), !autoCorrected);
        QCOMPARE(m_bench.settings.calls, 1);
        const double exposure = m_bench.engine->getAfterParameters().GetValueForKey("ExposureBias").AsDouble();
        // The auto-corrected exposure is not known beforehand, so both rows check that panel and
        // picture agree, and only the user snapshot is held to a fixed value.
        QCOMPARE(m_bench.settings.shown.GetValueForKey("ExposureBias").AsDouble(), exposure);
        if (!autoCorrected)
            QCOMPARE(exposure, 1.25);
        m_bench.engine->waitUntilProcessingIsActive();
        m_bench.undo().undo();
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getAfterParameters().GetValueForKey("ExposureBias").AsDouble(), -0.5);
    }

    // The thumbnail is turned by the image's orientation (not mirrored) and fitted, centred, into the
    // thumbnail rectangle.
    void paintsTheThumbnailTurned_data()
    {
        QTest::addColumn<int>("orientation");
        // The 300 x 200 picture is scaled by 160 / 300 to fit a 160 square, which gives 160 x
        // 106.7, rounded to 107. A quarter turn, as for 6 and 8, swaps the two sides.
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QString>("topSide");
        QTest::newRow("1") << 1 << QSize(160, 107) << "top";
        QTest::newRow("3") << 3 << QSize(160, 107) << "bottom";
        // Orientation 6 asks for a quarter turn clockwise, which carries the stored top to the
        // right; 8 turns the other way and carries it to the left.
        QTest::newRow("6") << 6 << QSize(107, 160) << "right";
        QTest::newRow("8") << 8 << QSize(107, 160) << "left";
        QTest::newRow("2, drawn unmirrored") << 2 << QSize(160, 107) << "top";
    }
    void paintsTheThumbnailTurned()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, drawn);
        QFETCH(QString, topSide);
        QPixmap picture(300, 200);
        picture.fill(Qt::green);
        {
            QPainter painter(&picture);
            painter.fillRect(QRect(0, 0, 300, 40), Qt::red); // the stored picture's top
        }
        SnapshotModel model(nullptr, picture);
        model.setCurrentRotation(ImageOrientation(orientation));
        CPaintingDelegate delegate(nullptr);
        // The canvas is 20 pixels larger than the thumbnail rectangle on every side, so a picture
        // drawn too large or off centre shows up. Black is far from both colours and is not
        // counted.
        QImage canvas(200, 200, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        const QRect thumbnail(20, 20, 160, 160);
        {
            QPainter painter(&canvas);
            delegate.paintPixmap(&painter, thumbnail, model.index(0, 0), QRect(0, 0, 200, 200));
        }
        // The red band and the green rest together make up the drawn picture. Blended pixels
        // between them may match neither, but they lie inside the box.
        const QRect area = areaOf(canvas, Qt::green) | areaOf(canvas, Qt::red);
        // One pixel of slack allows for rounding and for a softened edge.
        QVERIFY2(std::abs(area.width() - drawn.width()) <= 1 && std::abs(area.height() - drawn.height()) <= 1,
                 qPrintable(QStringLiteral("drawn %1 x %2").arg(area.width()).arg(area.height())));
        QVERIFY(std::abs(area.center().x() - thumbnail.center().x()) <= 1);
        QVERIFY(std::abs(area.center().y() - thumbnail.center().y()) <= 1);
        const QRect red = areaOf(canvas, Qt::red);
        // The band runs along a whole side and so touches the two neighbouring sides as well.
        // Several entries can be true; the expected one must be.
        const QMap<QString, bool> sides{{"top", red.top() <= area.top() + 1},
                                        {"bottom", red.bottom() >= area.bottom() - 1},
                                        {"left", red.left() <= area.left() + 1},
                                        {"right", red.right() >= area.right() - 1}};
        QVERIFY2(sides.value(topSide), qPrintable(QStringLiteral("red band at %1,%2 %3x%4")
                                                      .arg(red.x())
                                                      .arg(red.y())
                                                      .arg(red.width())
                                                      .arg(red.height())));
        // A band as large as the whole picture would touch all four sides and pass the check above
        // for any orientation.
        QVERIFY(red.width() < area.width() || red.height() < area.height());
    }

    // A thumbnail that arrives later is painted in place of the picture painted before it.
    void paintsAReplacedThumbnail()
    {
        QPixmap first(300, 200);
        first.fill(Qt::red);
        SnapshotModel model(nullptr, first);
        // Both paintings use the same delegate, model and index, so a picture the delegate kept
        // from the first one would show in the second.
        CPaintingDelegate delegate(nullptr);
        const QRect thumbnail(0, 0, 160, 160);
        auto centreColour = [&] {
            QImage canvas(160, 160, QImage::Format_RGB32);
            canvas.fill(Qt::black);
            QPainter painter(&canvas);
            delegate.paintPixmap(&painter, thumbnail, model.index(0, 0), thumbnail);
            // The painter is still in scope, so it is ended by hand before the image is read. The
            // centre lies inside the drawn picture, which leaves bars above and below.
            painter.end();
            return canvas.pixelColor(80, 80);
        };
        QCOMPARE(centreColour(), QColor(Qt::red));
        QPixmap second(300, 200);
        second.fill(Qt::blue);
        // The thumbnail is replaced through the model under the edit role, with the row itself
        // unchanged.
        QVERIFY(model.setData(model.index(0, 0), second, Qt::EditRole));
        QCOMPARE(centreColour(), QColor(Qt::blue));
    }

private:
    CSnapshotBench m_bench;
};

// The test class is declared in this source file and not in a header, so its moc code has to be
// included after it.
QOV_TEST_MAIN(TestSnapshotView)
#include "tst_snapshotView.moc"
