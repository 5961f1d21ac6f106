#include "snapshotStrip.h"

#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotComparePreview.h>
#include <snapshot/SnapshotDelegate.h>

#include <linkButtons/vq5ToolButton.h>

#include <QScrollBar>
#include <QToolButton>
#include <QTranslator>

using namespace SnapshotTest;

namespace {

double meanLevel(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            sum += line[x];
    }
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height() * 3);
}

} // namespace

class TestSnapshotWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_bench.start(); }
    void cleanupTestCase() { m_bench.stop(); }
    void init() { m_bench.openPhoto(); }

    // Default names take the first free number, fill a gap left by a deletion, and clash with an
    // existing name in any letter case.
    void defaultNamesFillGapsAndIgnoreCase()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(!m_bench.take().isNull());
        QCOMPARE(m_bench.names().mid(2), QStringList({"Snapshot", "Snapshot 2", "Snapshot 3"}));
        m_bench.view()->onDeleteSnapshot(
            m_bench.model()->indexByName(QStringLiteral("Snapshot 2")).data(SnapshotModel::IdRole).toUuid());
        m_bench.take();
        QCOMPARE(m_bench.names().mid(2), QStringList({"Snapshot", "Snapshot 3", "Snapshot 2"}));

        m_bench.openPhoto();
        m_bench.take(QStringLiteral("snapshot"));
        m_bench.take();
        QCOMPARE(m_bench.names().mid(2), QStringList({"snapshot", "Snapshot 2"}));
    }

    // Taking a snapshot keeps the current parameters under a new id, selects it without hiding the
    // strip and without "Apply snapshot", and records one step named by the snapshot. Undo takes
    // list, selection and engine table back; redo brings the same snapshot again.
    void takeIsOneUndoableStep()
    {
        m_bench.presets.selected = QStringLiteral("KodakTriX400");
        m_bench.setExposure(1.0);
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        QSignalSpy selected(m_bench.strip.get(), &SnapshotWidget::snapshotSelected);
        const QUuid id = m_bench.take();
        QVERIFY(!id.isNull());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(1).toString(), QStringLiteral("Snapshot"));
        QVERIFY(m_bench.strip->isVisible());
        QCOMPARE(m_bench.selectedId(), id);
        QCOMPARE(m_bench.model()->presetIdBySnapshotId(id), QStringLiteral("KodakTriX400"));
        QCOMPARE(m_bench.undo().count(), 1);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Add snapshot Snapshot"));
        QVERIFY(m_bench.engineSnapshotIds().contains(id.toString()));
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);

        m_bench.undo().undo();
        QCOMPARE(m_bench.model()->rowCount(), 2);
        QCOMPARE(m_bench.selectedId(), SnapshotModel::noCorrectionId());
        QCOMPARE(m_bench.engineSnapshotIds(),
                 sortedIds({SnapshotModel::noCorrectionId(), SnapshotModel::autoCorrectedId()}));

        QSignalSpy thumbnails(m_bench.engine.get(), &CProcessEngine::imageForSnapshotCreated);
        m_bench.undo().redo();
        QCOMPARE(m_bench.model()->rowCount(), 3);
        QCOMPARE(m_bench.model()->snapshotId(m_bench.model()->index(2, 0)), id);
        QCOMPARE(m_bench.names().last(), QStringLiteral("Snapshot"));
        QVERIFY(CSnapshotBench::waitForThumbnail(thumbnails, id));
        QCOMPARE(m_bench.selectedId(), id);
        QVERIFY(m_bench.engineSnapshotIds().contains(id.toString()));
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.0);
        QCOMPARE(m_bench.undo().count(), 1);
    }

    // The take-snapshot command opens the new snapshot's rename editor; with its action disabled
    // it does nothing at all.
    void createSnapshotFollowsItsAction_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void createSnapshotFollowsItsAction()
    {
        QFETCH(bool, enabled);
        m_bench.takeAction->setEnabled(enabled);
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        QSignalSpy selected(m_bench.strip.get(), &SnapshotWidget::snapshotSelected);
        m_bench.strip->takeSnapshotButton()->click();
        QCOMPARE(m_bench.model()->rowCount(), enabled ? 3 : 2);
        QCOMPARE(selected.count(), enabled ? 1 : 0);
        QCOMPARE(m_bench.undo().count(), enabled ? 1 : 0);
        QCOMPARE(m_bench.view()->snapshotDelegate()->editingIndex().isValid(), enabled);
        m_bench.engine->waitUntilProcessingIsActive();
        QCoreApplication::processEvents();
    }

    // Update replaces the snapshot's parameters and preset with one step named by the snapshot;
    // undo and redo give both back and render the thumbnail again.
    void updateIsOneUndoableStep()
    {
        m_bench.presets.selected = QStringLiteral("old preset");
        m_bench.setExposure(0.5);
        const QUuid id = m_bench.take();
        m_bench.presets.selected = QStringLiteral("new preset");
        m_bench.setExposure(1.5);

        QSignalSpy thumbnails(m_bench.engine.get(), &CProcessEngine::imageForSnapshotCreated);
        m_bench.view()->onUpdateSnapshot(id);
        QCOMPARE(m_bench.undo().count(), 2);
        QCOMPARE(m_bench.undo().lastActionText(), QStringLiteral("Update snapshot Snapshot"));
        QCOMPARE(m_bench.model()->presetIdBySnapshotId(id), QStringLiteral("new preset"));
        QVERIFY(CSnapshotBench::waitForThumbnail(thumbnails, id));
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.5);

        thumbnails.clear();
        m_bench.undo().undo();
        QCOMPARE(m_bench.model()->presetIdBySnapshotId(id), QStringLiteral("old preset"));
        QVERIFY(CSnapshotBench::waitForThumbnail(thumbnails, id));
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 0.5);

        m_bench.undo().redo();
        QCOMPARE(m_bench.model()->presetIdBySnapshotId(id), QStringLiteral("new preset"));
        m_bench.engine->waitUntilProcessingIsActive();
        QCOMPARE(m_bench.engine->getBeforeParameters().GetValueForKey("ExposureBias").AsDouble(), 1.5);
    }

    // A recalled snapshot selects its preset in the film strip, or clears the film strip's selection
    // when it has none, and hides the strip.
    void recallFollowsTheSnapshotsPreset_data()
    {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<QString>("request");
        QTest::newRow("with a preset") << "KodakTriX400"
                                       << "KodakTriX400";
        QTest::newRow("without a preset") << QString() << "<cleared>";
    }
    void recallFollowsTheSnapshotsPreset()
    {
        QFETCH(QString, presetId);
        QFETCH(QString, request);
        m_bench.presets.selected = presetId;
        const QUuid id = m_bench.take();
        m_bench.presets.selected = QStringLiteral("something else");
        m_bench.strip->showAt(QPoint(0, 0), 2000);
        QSignalSpy hidden(m_bench.strip.get(), &SnapshotWidget::widgetHidden);
        m_bench.view()->onRecallSnapshot(id);
        QCOMPARE(m_bench.presets.requests, QStringList({request}));
        QCOMPARE(m_bench.settings.calls, 1);
        QVERIFY(!m_bench.strip->isVisible());
        QCOMPARE(hidden.count(), 1);
        m_bench.engine->waitUntilProcessingIsActive();
    }

    // Only a newly opened image resets the strip: the starting preset's thumbnail arriving later
    // keeps the user's snapshots and the selection.
    void startingPresetThumbnailKeepsTheSnapshots()
    {
        const QUuid first = m_bench.take();
        const QUuid second = m_bench.take();
        QSignalSpy thumbnails(m_bench.engine.get(), &CProcessEngine::thumbnailCreated);
        QVERIFY(m_bench.engine->processPresetThumbnail(QStringLiteral("default"), QSize(180, 130), 7));
        QVERIFY(QTest::qWaitFor([&] { return !thumbnails.isEmpty(); }, kWaitMs));
        QCOMPARE(thumbnails.at(0).at(0).toString(), QStringLiteral("default"));
        QCoreApplication::processEvents();
        QVERIFY(m_bench.model()->indexById(first).isValid());
        QVERIFY(m_bench.model()->indexById(second).isValid());
        QCOMPARE(m_bench.selectedId(), second);
    }

    // showAt: up to five items wide within the limit, never below 170, taller by the scroll bar when
    // not every item fits; a limit below 1 leaves the strip as it is.
    void showAtSizes_data()
    {
        QTest::addColumn<int>("userSnapshots");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("scrollBar");
        QTest::newRow("five rows") << 3 << 2000 << 5 << false;
        QTest::newRow("eight rows") << 6 << 2000 << 5 << true;
        QTest::newRow("two rows") << 0 << 2000 << 2 << false;
        QTest::newRow("limit below the minimum") << 3 << 100 << -1 << true;
        QTest::newRow("limit between") << 3 << 500 << -2 << true;
    }
    void showAtSizes()
    {
        QFETCH(int, userSnapshots);
        QFETCH(int, maxWidth);
        QFETCH(int, items);
        QFETCH(bool, scrollBar);
        for (int i = 0; i < userSnapshots; ++i)
            QVERIFY(!m_bench.take().isNull());
        SnapshotWidget* strip = m_bench.strip.get();
        strip->showAt(QPoint(10, 20), maxWidth);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->pos(), QPoint(10, 20));
        const int chromeWidth = strip->width() - m_bench.view()->width();
        const int chromeHeight = strip->height() - m_bench.view()->height();
        QCOMPARE(chromeWidth, 4);
        QCOMPARE(chromeHeight, 40);
        const int expectedWidth = items == -1 ? 170 : items == -2 ? 500 : chromeWidth + items * 194;
        QCOMPARE(strip->width(), expectedWidth);
        const int bar = m_bench.view()->horizontalScrollBar()->sizeHint().height();
        QCOMPARE(strip->height(), 159 + chromeHeight + (scrollBar ? bar : 0));

        const QRect before = strip->geometry();
        strip->showAt(QPoint(300, 300), 0);
        QCOMPARE(strip->geometry(), before);
    }

    // A click outside hides the strip and says so; a click inside, or any click while the list's
    // context menu is open, keeps it.
    void outsideClickHides()
    {
        QWidget elsewhere;
        elsewhere.setGeometry(1500, 900, 60, 60);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        SnapshotWidget* strip = m_bench.strip.get();
        strip->showAt(QPoint(0, 0), 1000);
        QVERIFY(QTest::qWaitForWindowExposed(strip));
        QSignalSpy hidden(strip, &SnapshotWidget::widgetHidden);

        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(strip->isVisible());
        strip->disallowHideWidgetWhenOutsideMousePress();
        QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(strip->isVisible());
        strip->allowHideWidgetWhenOutsideMousePress();
        QCOMPARE(hidden.count(), 0);

        QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!strip->isVisible());
        QCOMPARE(hidden.count(), 1);
    }

    // Holding the compare button compares once; losing the window while holding ends the compare
    // once; setting it down twice activates once.
    void compareButtonNeverSticks()
    {
        SnapshotButton button;
        button.show();
        QSignalSpy on(&button, &SnapshotButton::compareActionActivated);
        QSignalSpy off(&button, &SnapshotButton::compareActionDeactivated);
        CVQ5ToolButton* compare = button.compareButton();

        QTest::mousePress(compare, Qt::LeftButton);
        QCOMPARE(on.count(), 1);
        QVERIFY(button.isCompareButtonDown());
        QTest::mouseRelease(compare, Qt::LeftButton);
        QCOMPARE(off.count(), 1);
        QVERIFY(!button.isCompareButtonDown());

        QTest::mousePress(compare, Qt::LeftButton);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(compare, &deactivate);
        QCOMPARE(off.count(), 2);
        QVERIFY(!button.isCompareButtonDown());
        QTest::mouseRelease(compare, Qt::LeftButton);
        QCOMPARE(off.count(), 2);

        button.setCompareButtonDown(true);
        button.setCompareButtonDown(true);
        QCOMPARE(on.count(), 3);
        QCOMPARE(compare->displayState(), int(CVQ5LinkButton::LookPressed));
        button.setCompareButtonDown(false);
        QCOMPARE(off.count(), 3);
        QCOMPARE(compare->displayState(), int(CVQ5LinkButton::LookAutomatic));

        QSignalSpy taken(&button, &SnapshotButton::snapshotTriggered);
        QCOMPARE(button.takeSnapshotAction()->shortcut(), QKeySequence(QStringLiteral("T")));
        button.takeSnapshotAction()->trigger();
        QCOMPARE(taken.count(), 1);
        button.setButtonsEnabled(false);
        QVERIFY(!button.takeSnapshotAction()->isEnabled());
        QVERIFY(!compare->isEnabled());
    }

    // While the compare button is held the preview shows the selected snapshot's picture (the
    // engine's before side), and the current picture again once it is released.
    void compareShowsTheSnapshotWhileHeld()
    {
        SnapshotComparePreview preview(m_bench.engine.get());
        SnapshotButton button;
        connect(&button, &SnapshotButton::compareActionActivated, &preview, &SnapshotComparePreview::startCompare);
        connect(&button, &SnapshotButton::compareActionDeactivated, &preview, &SnapshotComparePreview::stopCompare);
        m_bench.setExposure(1.5);
        m_bench.take();
        m_bench.setExposure(-1.5);
        // Renders arrive in their own time: wait for the bright snapshot as the before side and the
        // dark picture as the after side.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !preview.afterPicture().isNull()
                                && meanLevel(preview.beforePicture()) > meanLevel(preview.afterPicture()) + 20;
                     },
                     kWaitMs),
                 qPrintable(QStringLiteral("before %1, after %2")
                                .arg(meanLevel(preview.beforePicture()))
                                .arg(meanLevel(preview.afterPicture()))));
        m_bench.engine->waitUntilProcessingIsActive();
        QCoreApplication::processEvents();

        QCOMPARE(preview.shownPicture().cacheKey(), preview.afterPicture().cacheKey());
        QTest::mousePress(button.compareButton(), Qt::LeftButton);
        QCOMPARE(preview.shownPicture().cacheKey(), preview.beforePicture().cacheKey());
        QTest::mouseRelease(button.compareButton(), Qt::LeftButton);
        QCOMPARE(preview.shownPicture().cacheKey(), preview.afterPicture().cacheKey());
    }

    // The strip's English texts are embedded where the language manager finds the program's parts.
    void englishTextsAreEmbedded_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("header") << "snapshotWidgetContainer"
                                << "COMPARE WITH";
        QTest::newRow("compare tip") << "SnapshotButton"
                                     << "Compare with current Snapshot";
        QTest::newRow("default name") << "SnapshotWidget"
                                      << "Snapshot";
        QTest::newRow("fixed row") << "SnapshotModel"
                                   << "Auto-corrected";
        for (const char* entry : {"Recall", "Update", "Rename", "Delete"})
            QTest::newRow(entry) << "SnapshotView" << entry;
        QTest::newRow("shortcut") << "QovClass"
                                  << "T";
    }
    void englishTextsAreEmbedded()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/translations/snapshots_en.qm")));
        QCOMPARE(english.translate(qPrintable(context), qPrintable(source)), source);
    }

private:
    CSnapshotBench m_bench;
};

QOV_TEST_MAIN(TestSnapshotWidget)
#include "tst_snapshotWidget.moc"
