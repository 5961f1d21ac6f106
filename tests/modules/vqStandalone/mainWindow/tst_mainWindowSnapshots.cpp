// The snapshot strip in the editor window on the real engine: the take
// command opens the strip under the compare control with a new snapshot
// that becomes the reference the views name; renaming and deleting are undo
// steps; recalling a snapshot brings its look back; the strip hides on a
// click elsewhere and a new photo starts with the fixed snapshots only; the
// "Auto-corrected" snapshot shows the engine's own render of the photo; the
// list answers the automation calls by name; its context menu lights only
// the entries that can act.

#include <programWindow.h>

#include <graphicView/DescriptionGraphicsView.h>
#include <imageComparison.h>
#include <settingWidget/SettingsWidget.h>
#include <previewViews/SplittedPicture.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>

#include <linkButtons/vq5ToolButton.h>

#include <QMenu>
#include <QTimer>

namespace {

QStringList snapshotNames(const SnapshotModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data(Qt::DisplayRole).toString();
    return names;
}

const QString kPhoto = QStringLiteral("fujifilm_finepix_f40fd.jpg");

// The program's highlight colour, as menus and tiles paint what the pointer is on.
bool isHighlight(const QColor& colour)
{
    const QColor highlight(0xa3, 0x3f, 0x12);
    return std::abs(colour.red() - highlight.red()) + std::abs(colour.green() - highlight.green()) +
               std::abs(colour.blue() - highlight.blue()) <
           40;
}

// Calls the list's slot `name` by name, as an automation script does; a
// slot that is not there fails the test.
template <typename Result, typename... Args>
Result callByName(QObject* list, const char* name, Args... args)
{
    Result result{};
    const bool called = QMetaObject::invokeMethod(list, name, Qt::DirectConnection,
                                            QReturnArgument<Result>(QMetaType::fromType<Result>().name(), result), args...);
    if (!called)
        qWarning("No slot %s", name);
    return called ? result : Result{};
}

template <typename... Args>
bool callByName(QObject* list, const char* name, Args... args)
{
    return QMetaObject::invokeMethod(list, name, Qt::DirectConnection, args...);
}

} // namespace

class CMainWindowSnapshotsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program's own style: menus, for one, take it.
        QovTest::CProgramSession::startLook();
        m_session.start();
    }
    void cleanupTestCase() { m_session.stop(); }
    void init();
    void takeCommandOpensTheStripWithTheNewReference();
    void snapshotStepsAreUndone_data();
    void snapshotStepsAreUndone();
    void recallBringsTheSnapshotsLookBack();
    void stripHidesOnAClickElsewhereAndResetsWithANewPhoto();
    void autoCorrectedSnapshotShowsItsOwnRender();
    void listAnswersAutomationByName();
    void contextMenuLightsOnlyWhatCanAct();

private:
    SnapshotWidget& strip() const { return *m_session.window->snapshotWidget(); }
    SnapshotModel& model() const { return *strip().model(); }
    QString referenceCaption() const
    {
        const auto* split = m_session.window->findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"));
        return split->beforeView()->descriptionText();
    }
    QovTest::CProgramSession m_session;
};

void CMainWindowSnapshotsTest::init()
{
    // Every case starts from the photo as opened: the fixed snapshots only.
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kPhoto.toLatin1().constData())));
    QVERIFY(!strip().isVisible());
}

void CMainWindowSnapshotsTest::takeCommandOpensTheStripWithTheNewReference()
{
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    const QStringList opened = snapshotNames(model());
    QCOMPARE(referenceCaption(), QStringLiteral("No correction"));
    const int steps = undo.index();

    // T anywhere in the window.
    QTest::keyClick(&window, Qt::Key_T);
    QVERIFY(strip().isVisible());
    QVERIFY(window.isSnapshotPanelVisible());
    // Hung from the tool bar, beginning under the compare control.
    QCOMPARE(strip().y(), 48);
    const QRect control(window.snapshotButton()->mapTo(&window, QPoint(0, 0)), window.snapshotButton()->size());
    QVERIFY2(
        strip().x() > control.left() && strip().x() < control.right(),
        qPrintable(
            QStringLiteral("strip at %1, control %2..%3").arg(strip().x()).arg(control.left()).arg(control.right())));
    // The strip follows its control when the window changes width.
    const QSize size = window.size();
    window.resize(size.width() - 300, size.height());
    const auto stripUnderControl = [&] {
        const QRect moved(window.snapshotButton()->mapTo(&window, QPoint(0, 0)), window.snapshotButton()->size());
        return strip().x() > moved.left() && strip().x() < moved.right() && strip().geometry().right() < window.width();
    };
    QTRY_VERIFY_WITH_TIMEOUT(stripUnderControl(), 5000);
    window.resize(size);
    QTRY_VERIFY_WITH_TIMEOUT(stripUnderControl(), 5000);
    QCOMPARE(snapshotNames(model()), opened + QStringList{QStringLiteral("Snapshot")});
    QCOMPARE(referenceCaption(), QStringLiteral("Snapshot"));
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Add snapshot Snapshot"));

    // A second one takes the next free name.
    window.onTakeSnapshot(QString());
    QCOMPARE(snapshotNames(model()).last(), QStringLiteral("Snapshot 2"));
    QCOMPARE(referenceCaption(), QStringLiteral("Snapshot 2"));

    undo.undo();
    undo.undo();
    QCOMPARE(snapshotNames(model()), opened);
    undo.redo();
    QCOMPARE(snapshotNames(model()), opened + QStringList{QStringLiteral("Snapshot")});
}

void CMainWindowSnapshotsTest::snapshotStepsAreUndone_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("rename") << true << "Rename snapshot Kept to Warm" << QStringList{QStringLiteral("Warm")};
    QTest::newRow("delete") << false << "Delete snapshot Kept" << QStringList();
}

void CMainWindowSnapshotsTest::snapshotStepsAreUndone()
{
    QFETCH(bool, rename);
    QFETCH(QString, step);
    QFETCH(QStringList, done);
    CUndoController& undo = CUndoController::instance();
    const QStringList fixed = snapshotNames(model());
    m_session.window->onTakeSnapshot(QStringLiteral("Kept"));
    const QModelIndex kept = model().indexByName(QStringLiteral("Kept"));
    QVERIFY(kept.isValid());
    const int steps = undo.index();

    if (rename)
        QVERIFY(model().setData(kept, QStringLiteral("Warm")));
    else
        strip().view()->onDeleteSnapshot(model().snapshotId(kept));
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), step);
    QCOMPARE(snapshotNames(model()), fixed + done);

    undo.undo();
    QCOMPARE(snapshotNames(model()), fixed + QStringList{QStringLiteral("Kept")});
    undo.redo();
    QCOMPARE(snapshotNames(model()), fixed + done);
}

void CMainWindowSnapshotsTest::recallBringsTheSnapshotsLookBack()
{
    using namespace QovTest;
    CMainWindow& window = *m_session.window;
    const SPictureFigures colour = pictureFigures(window.afterPixmap().toImage());
    QVERIFY2(colour.largestChannelSpread > 20, "the test photo should have colours");
    window.onTakeSnapshot(QStringLiteral("Colour"));
    const QUuid id = model().snapshotId(model().indexByName(QStringLiteral("Colour")));

    window.openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY2(tile.isValid(), "the strip shows no black-and-white film");
    const QImage grey = m_session.afterOf([&] { m_session.clickTile(tile); });
    QVERIFY(pictureFigures(grey).largestChannelSpread <= 2);
    QVERIFY(!window.settingsWidget()->isColorTab());

    const QImage recalled = m_session.afterOf([&] { strip().view()->onRecallSnapshot(id); });
    const SPictureFigures back = pictureFigures(recalled);
    QVERIFY2(std::abs(back.meanLevel - colour.meanLevel) < 1.0,
             qPrintable(QStringLiteral("%1 -> %2").arg(colour.meanLevel).arg(back.meanLevel)));
    QVERIFY(back.largestChannelSpread > 20);
    // The panel shows the snapshot's parameters: colour again.
    QVERIFY(window.settingsWidget()->isColorTab());
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Recall snapshot"));

    // Undo gives the black-and-white look back.
    const QImage undone = m_session.afterOf([] { CUndoController::instance().undo(); });
    QVERIFY(pictureFigures(undone).largestChannelSpread <= 2);
}

void CMainWindowSnapshotsTest::stripHidesOnAClickElsewhereAndResetsWithANewPhoto()
{
    CMainWindow& window = *m_session.window;
    CVQ5ToolButton* opener = window.snapshotButton()->snapshotButton();
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY(strip().isVisible());
    const QStringList fixed = snapshotNames(model());
    window.onTakeSnapshot(QStringLiteral("Gone with the photo"));

    // A click on the preview closes the strip.
    QWidget* preview = window.findChild<QWidget*>(QStringLiteral("stackedWidget"));
    QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    QVERIFY(!strip().isVisible());
    QVERIFY(!window.isSnapshotPanelVisible());

    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath(kPhoto.toLatin1().constData())));
    QCOMPARE(snapshotNames(model()), fixed);
    QCOMPARE(referenceCaption(), QStringLiteral("No correction"));
}

void CMainWindowSnapshotsTest::autoCorrectedSnapshotShowsItsOwnRender()
{
    // The two fixed snapshots of a freshly opened raw: "No correction" is the
    // photo as taken, "Auto-corrected" the engine's render of the automatic
    // corrections (noise removal and optics, which a raw shows).
    const auto picture = [this](int row) {
        return model().index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
    };
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("canon_eos_6d_linear.dng")));
    QCOMPARE(model().index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Auto-corrected"));
    QTRY_VERIFY_WITH_TIMEOUT(QovTest::largestDifference(picture(0), picture(1)) > 8, 30000);
}

void CMainWindowSnapshotsTest::listAnswersAutomationByName()
{
    CMainWindow& window = *m_session.window;
    CUndoController& undo = CUndoController::instance();
    SnapshotView* list = strip().view();
    QCOMPARE(callByName<int>(list, "aatSnapshotCount"), 2);
    const QString noCorrection = callByName<QString>(list, "aatSnapshotIdByIndex", Q_ARG(int, 0));
    QCOMPARE(QUuid::fromString(noCorrection), model().snapshotId(model().index(0, 0)));
    QCOMPARE(callByName<QString>(list, "selectedSnapshot"), noCorrection);
    QCOMPARE(callByName<QString>(list, "aatSnapshotIdByIndex", Q_ARG(int, 2)), QString());

    window.onTakeSnapshot(QStringLiteral("Warm"));
    window.onTakeSnapshot(QStringLiteral("Cold"));
    QCOMPARE(callByName<int>(list, "aatSnapshotCount"), 4);
    const QString warm = callByName<QString>(list, "aatSnapshotIdByIndex", Q_ARG(int, 2));
    QCOMPARE(QUuid::fromString(warm), model().snapshotId(model().indexByName(QStringLiteral("Warm"))));
    QVERIFY(callByName<bool>(list, "isSnapshotExists", Q_ARG(QString, warm)));
    const QString unknown = QUuid::createUuid().toString();
    QVERIFY(!callByName<bool>(list, "isSnapshotExists", Q_ARG(QString, unknown)));

    // The sizes of a row: its box and its picture.
    const QModelIndex warmRow = model().indexById(QUuid::fromString(warm));
    const QSize box = warmRow.data(Qt::SizeHintRole).toSize();
    const QSize image = warmRow.data(SnapshotModel::ImageSizeRole).toSize();
    QVERIFY(box.isValid() && image.isValid());
    QCOMPARE(callByName<int>(list, "aatSnapshotBoxWidth", Q_ARG(QString, warm)), box.width());
    QCOMPARE(callByName<int>(list, "aatSnapshotBoxHeight", Q_ARG(QString, warm)), box.height());
    QCOMPARE(callByName<int>(list, "aatSnapshotImageWidth", Q_ARG(QString, warm)), image.width());
    QCOMPARE(callByName<int>(list, "aatSnapshotImageHeight", Q_ARG(QString, warm)), image.height());
    QCOMPARE(callByName<int>(list, "aatSnapshotBoxWidth", Q_ARG(QString, unknown)), 0);

    // Selecting is the user's selection: the reference changes, one step.
    int steps = undo.index();
    QVERIFY(callByName(list, "aatSelectSnapshot", Q_ARG(QString, warm)));
    QCOMPARE(callByName<QString>(list, "selectedSnapshot"), warm);
    QCOMPARE(referenceCaption(), QStringLiteral("Warm"));
    QCOMPARE(undo.index(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Apply snapshot"));

    QVERIFY(callByName(list, "aatRecallSnapshot", Q_ARG(QString, noCorrection)));
    QCOMPARE(undo.lastActionText(), QStringLiteral("Recall snapshot"));

    QSignalSpy updated(list, &SnapshotView::updateSnapshot);
    QVERIFY(callByName(list, "aatUpdateSnapshot", Q_ARG(QString, warm)));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().at(0).toUuid(), QUuid::fromString(warm));
    QCOMPARE(updated.first().at(1).toBool(), true);

    // The fixed snapshots stay; deleting the selected one selects the row before it.
    QVERIFY(callByName(list, "aatDeleteSnapshot", Q_ARG(QString, noCorrection)));
    QCOMPARE(callByName<int>(list, "aatSnapshotCount"), 4);
    QVERIFY(callByName(list, "aatDeleteSnapshot", Q_ARG(QString, warm)));
    QVERIFY(!callByName<bool>(list, "isSnapshotExists", Q_ARG(QString, warm)));
    QCOMPARE(callByName<int>(list, "aatSnapshotCount"), 3);
    QCOMPARE(callByName<QString>(list, "selectedSnapshot"),
             callByName<QString>(list, "aatSnapshotIdByIndex", Q_ARG(int, 1)));
    if (strip().isVisible())
        strip().hide();
}

void CMainWindowSnapshotsTest::contextMenuLightsOnlyWhatCanAct()
{
    // The menu of "Auto-corrected": only Recall can act, and only Recall
    // lights up under the pointer.
    CMainWindow& window = *m_session.window;
    QTest::mouseClick(window.snapshotButton()->snapshotButton(), Qt::LeftButton);
    QVERIFY(strip().isVisible());
    SnapshotView* list = strip().view();
    const QPoint at = list->visualRect(model().index(1, 0)).center();
    QStringList texts;
    QList<bool> enabled;
    QList<bool> lit;
    QTimer::singleShot(200, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            texts << action->text();
            enabled << action->isEnabled();
            const QRect row = menu->actionGeometry(action);
            QTest::mouseMove(menu, row.center());
            QCoreApplication::processEvents();
            const QColor left = menu->grab().toImage().pixelColor(row.left() + 4, row.center().y());
            lit << isHighlight(left);
        }
        menu->close();
    });
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &press);
    QCOMPARE(texts, (QStringList{QStringLiteral("Recall"), QStringLiteral("Update"), QStringLiteral("Rename"),
                                 QStringLiteral("Delete")}));
    QCOMPARE(enabled, (QList<bool>{true, false, false, false}));
    QCOMPARE(lit, enabled);
    strip().hide();
}

QOV_TEST_MAIN(CMainWindowSnapshotsTest)
#include "tst_mainWindowSnapshots.moc"
