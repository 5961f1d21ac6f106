#include <fileSizeLimit.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include "undoTestFakes.h"

#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace UndoTest;

namespace {

CUndoController& controller()
{
    return Singleton<CUndoController>::instance();
}

const CCEDualString kExposure("ExposureBias");
const CCEDualString kContrast("ColorModeContrast");

// The warning and error lines among `log`.
QStringList troubleLines(const QStringList& log)
{
    QStringList lines;
    for (const QString& line : log) {
        if (line.contains(QLatin1String(" WARN ")) || line.contains(QLatin1String(" ERROR ")))
            lines << line;
    }
    return lines;
}

// Records the calls that the undo steps make on the objects they drive.
class CRecorder : public QObject,
                  public IPresetFileAnnouncer,
                  public IFilmItemRenamer,
                  public ISnapshotListTarget,
                  public ISnapshotRemover,
                  public ISnapshotCreator,
                  public ISettingsReset,
                  public ICustomColorList
{
public:
    void announcePresetAppended(const QString& id, const QString&) override { calls << QStringLiteral("append ") + id; }
    void announcePresetUpdated(const QString& id) override { calls << QStringLiteral("update ") + id; }
    void announcePresetDeleted(const QString& id, const QString& path) override
    {
        calls << QStringLiteral("deleted %1 %2").arg(id, QFileInfo(path).fileName());
    }
    void announcePresetFavorite(const QString& id, bool on) override
    {
        calls << QStringLiteral("favorite %1 %2").arg(id).arg(on);
    }
    void renameFilmItem(const QString& presetId, const QString& to) override
    {
        calls << QStringLiteral("rename %1 %2").arg(presetId, to);
    }
    void renameSnapshot(const QUuid&, const QString& name) override
    {
        calls << QStringLiteral("snapshot name ") + name;
    }
    void setSnapshotPreset(const QUuid&, const QString& presetId) override
    {
        calls << QStringLiteral("snapshot preset ") + presetId;
    }
    void removeSnapshot(const QUuid& id) override { calls << QStringLiteral("remove snapshot ") + id.toString(); }
    void takeSnapshot(const QString& name, const QUuid& id) override
    {
        calls << QStringLiteral("take snapshot %1 %2").arg(name, id.toString());
    }
    void resetAll() override { calls << QStringLiteral("resetAll"); }
    void insertCustomColorItem(const SCustomColor& color, int position) override
    {
        calls << QStringLiteral("insert %1/%2/%3 %4")
                     .arg(color.hue)
                     .arg(color.saturation)
                     .arg(color.lightness)
                     .arg(position);
    }
    void removeCustomColorItem(int position) override { calls << QStringLiteral("remove %1").arg(position); }

    QStringList calls;
};

// An announcer that is no QObject: a step could not tell when it is gone.
class CPlainAnnouncer : public IPresetFileAnnouncer
{
public:
    void announcePresetAppended(const QString&, const QString&) override {}
    void announcePresetUpdated(const QString&) override {}
    void announcePresetDeleted(const QString&, const QString&) override {}
    void announcePresetFavorite(const QString&, bool) override {}
};

// The document engine's object side, which re-renders snapshots.
class CFakeEngineObject : public QObject, public CFakeEngine
{
    Q_OBJECT
public:
    QList<QPair<QUuid, bool>> reprocessed;
    void reprocessSnapshot(const QUuid& id, bool isCurrent) override { reprocessed.append({id, isCurrent}); }
};

// The steps whose side action reaches one target of a higher layer.
enum class EStepKind
{
    AddPreset,
    RenamePreset,
    RenameSnapshot,
    UpdateSnapshot,
    AddSnapshot,
    DeleteSnapshot,
    NewImageTransition,
    AddCustomColor,
};

} // namespace

Q_DECLARE_METATYPE(EStepKind)

class CCustomUndoCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sliderStepsMergeUnder500ms_data();
    void sliderStepsMergeUnder500ms();
    void mergeCountsFromTheFirstStepsTime();
    void stepFamiliesNeverMergeAcrossIds();
    void mergedSliderNamesItsFinalValue();
    void changeIdIsKeyAndValue();
    void presetStepsRestoreFiles();
    void failedPresetWriteKeepsTheFile();
    void deletedFavouriteComesBackAsFavourite();
    void newImageTransitionResetsPanelAndReloads();
    void customColorPositions();
    void renameSideActions();
    void snapshotStepsRemoveAndTakeAgain();
    void snapshotUpdateShowsPresetAndRenders();
    void snapshotUpdateReportsAnEngineThatCannotRender();
    void stepWithoutItsTargetLogsAndCarriesOn_data();
    void stepWithoutItsTargetLogsAndCarriesOn();
    void guardedTargetFollowsItsObject();

private:
    void pushSlider(const CCEDualString& key, double value, qint64 atMs, bool slider = true);
    // A step of `kind` whose side action reaches `target`; null when its file could not be written.
    CUndoCommand* makeStep(EStepKind kind, CRecorder* target);
    // The log lines written since the last call.
    QString newLogText();

    CFakeEngine m_engine;
    CFakeEngineObject m_engineObject;
    CFakeHolder m_panel{QStringLiteral("panel")};
    CRecorder m_recorder;
    QTemporaryDir m_dir;
    QDateTime m_start = QDateTime::currentDateTime();
    QovTest::CLogCapture m_log{QStringLiteral("tst_customUndoCommands")};
};

void CCustomUndoCommandsTest::initTestCase()
{
    m_log.start();
    controller().setProcessEngine(&m_engine);
    controller().addSerializableInterface(&m_panel);
    controller().addSerializableInterface(&m_engine);
}

void CCustomUndoCommandsTest::init()
{
    CustomUndo::setPresetFileAnnouncer(&m_recorder);
    m_panel.state = "p0";
    m_engine.state = "e0";
    m_recorder.calls.clear();
    m_engineObject.reprocessed.clear();
    controller().resetUndoStack();
    controller().createUndoCommand(QStringLiteral("Image is opened"));
    newLogText();
}

QString CCustomUndoCommandsTest::newLogText()
{
    return m_log.newLines().join(QLatin1Char('\n'));
}

CUndoCommand* CCustomUndoCommandsTest::makeStep(EStepKind kind, CRecorder* target)
{
    const QUuid id = QUuid::createUuid();
    switch (kind) {
    case EStepKind::AddPreset: {
        const QString path = m_dir.filePath(QStringLiteral("gone.preset"));
        if (!QovTest::writeFile(path, "value = {G = 1}\n"))
            return nullptr;
        CustomUndo::setPresetFileAnnouncer(target);
        return new CAddPresetCommand(QStringLiteral("Add preset gone"), QStringLiteral("gone"), path,
                                     QStringLiteral("Gone"));
    }
    case EStepKind::RenamePreset:
        return new CRenamePresetCommand(QStringLiteral("Rename"), QStringLiteral("p1"), QStringLiteral("A"),
                                        QStringLiteral("B"), target);
    case EStepKind::RenameSnapshot:
        return new CRenameSnapshotCommand(QStringLiteral("Rename snapshot"), id, QStringLiteral("S"),
                                          QStringLiteral("T"), target);
    case EStepKind::UpdateSnapshot:
        return new CUpdateSnapshotCommand(QStringLiteral("Update snapshot"), id, true, QStringLiteral("old"),
                                          QStringLiteral("new"), target, &m_engineObject);
    case EStepKind::AddSnapshot:
        return new CAddSnapshotCommand(QStringLiteral("Add snapshot"), id, QStringLiteral("S"), target, target);
    case EStepKind::DeleteSnapshot:
        return new CDeleteSnapshotCommand(QStringLiteral("Delete snapshot"), id, QStringLiteral("S"), target, target);
    case EStepKind::NewImageTransition:
        return new CNewImageTransitionCommand(QStringLiteral("Apply previous settings to image"), target);
    case EStepKind::AddCustomColor:
        return new CAddCustomColorCommand(QStringLiteral("Add custom color"), SCustomColor{-180, 100, 100}, 5, target);
    }
    return nullptr;
}

void CCustomUndoCommandsTest::pushSlider(const CCEDualString& key, double value, qint64 atMs, bool slider)
{
    m_engine.state = key.qString().toUtf8() + "=" + QByteArray::number(value);
    CTimedCustomUndoCommand* step = slider
                                        ? new CSliderCustomUndoCommand(QStringLiteral("Slider"), key, Qov::Value(value))
                                        : new CTimedCustomUndoCommand(QStringLiteral("Timed"), key, Qov::Value(value));
    step->setCreationTime(m_start.addMSecs(atMs));
    controller().pushUndoCommand(step);
}

void CCustomUndoCommandsTest::sliderStepsMergeUnder500ms_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<int>("steps");
    QTest::newRow("499 ms") << qint64(499) << 1;
    QTest::newRow("500 ms") << qint64(500) << 2;
    QTest::newRow("clock set back") << qint64(-2000) << 1;
}

void CCustomUndoCommandsTest::sliderStepsMergeUnder500ms()
{
    // Two changes of one key merge when the second comes less than 500 ms after the first.
    QFETCH(qint64, gapMs);
    QFETCH(int, steps);
    pushSlider(kExposure, 1.0, 0);
    pushSlider(kExposure, 2.0, gapMs);
    QCOMPARE(controller().count(), steps);
    controller().undo();
    QCOMPARE(m_engine.state, steps == 1 ? QByteArray("e0") : QByteArray("ExposureBias=1"));
}

void CCustomUndoCommandsTest::mergeCountsFromTheFirstStepsTime()
{
    // 0, 300 and 600 ms: the second merges, the third is 600 ms after the step's time and stands alone.
    pushSlider(kExposure, 1.0, 0);
    pushSlider(kExposure, 2.0, 300);
    pushSlider(kExposure, 3.0, 600);
    QCOMPARE(controller().count(), 2);
    // A refused merge moves the older step's time: 700 is 100 ms after 600 and merges.
    pushSlider(kExposure, 4.0, 700);
    QCOMPARE(controller().count(), 2);
}

void CCustomUndoCommandsTest::stepFamiliesNeverMergeAcrossIds()
{
    // A slider step and a timed parameter step of one key, or two keys, stay separate.
    pushSlider(kExposure, 1.0, 0);
    pushSlider(kExposure, 2.0, 10, false);
    QCOMPARE(controller().count(), 2);
    pushSlider(kContrast, 5.0, 20, false);
    QCOMPARE(controller().count(), 3);
    // A plain parameter step on a timed one is refused by the time rule even with equal states.
    controller().pushUndoCommand(new CCECustomUndoCommand(QStringLiteral("same"), kContrast, Qov::Value(5.0)));
    QCOMPARE(controller().count(), 4);
}

void CCustomUndoCommandsTest::mergedSliderNamesItsFinalValue()
{
    // Drag 0 -> 10 -> 20, save, undo, set 10 by hand: the picture differs from the saved 20.
    pushSlider(kExposure, 10.0, 0);
    pushSlider(kExposure, 20.0, 100);
    QCOMPARE(controller().count(), 1);
    controller().setPictureChangesAreCommited();
    QVERIFY(!controller().isPictureChanged());

    controller().undo();
    QVERIFY(controller().isPictureChanged());
    pushSlider(kExposure, 10.0, 5000);
    QVERIFY(controller().isPictureChanged());

    // Setting the saved value again makes the picture equal to the saved file.
    controller().undo();
    pushSlider(kExposure, 20.0, 9000);
    QVERIFY(!controller().isPictureChanged());
}

void CCustomUndoCommandsTest::changeIdIsKeyAndValue()
{
    // Same key and value give the same change id; another value or key gives another.
    const int id = CustomUndo::parameterChangeId(kExposure, Qov::Value(1.5));
    QCOMPARE(CCECustomUndoCommand(QString(), kExposure, Qov::Value(1.5)).changeId(), id);
    QCOMPARE(id, static_cast<int>(qHash(QStringLiteral("ExposureBias1.5"), 0)));
    QVERIFY(CustomUndo::parameterChangeId(kExposure, Qov::Value(2.5)) != id);
    QVERIFY(CustomUndo::parameterChangeId(kContrast, Qov::Value(1.5)) != id);
    QCOMPARE(CCECustomUndoCommand(QString(), kExposure, 77).changeId(), 77);
}

void CCustomUndoCommandsTest::presetStepsRestoreFiles()
{
    // Add, update and delete steps bring the preset file back as it was at each side.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.preset"));
    QVERIFY(QovTest::writeFile(path, "value = {A = 1}\n"));

    CAddPresetCommand add(QStringLiteral("Add preset mine"), QStringLiteral("mine"), path, QStringLiteral("Mine"));
    QCOMPARE(add.changeId(), static_cast<int>(qHash(QStringLiteral("mine"), 0)));
    add.redo(); // the first redo does nothing
    QCOMPARE(QovTest::readFile(path), QByteArray("value = {A = 1}\n"));
    add.undo();
    QVERIFY(!QFile::exists(path));
    add.redo();
    QCOMPARE(QovTest::readFile(path), QByteArray("value = {A = 1}\n"));
    QCOMPARE(m_recorder.calls,
             (QStringList{QStringLiteral("deleted mine mine.preset"), QStringLiteral("append mine")}));

    QVERIFY(QovTest::writeFile(path, "value = {A = 2}\n"));
    CUpdatePresetCommand update(QStringLiteral("Update preset mine"), QStringLiteral("mine"), path,
                                QStringLiteral("value = {A = 1}\n"));
    m_recorder.calls.clear();
    update.redo();
    update.undo();
    QCOMPARE(QovTest::readFile(path), QByteArray("value = {A = 1}\n"));
    update.redo();
    QCOMPARE(QovTest::readFile(path), QByteArray("value = {A = 2}\n"));
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("update mine"), QStringLiteral("update mine")}));
    QCOMPARE(troubleLines(m_log.newLines()), QStringList());
}

void CCustomUndoCommandsTest::failedPresetWriteKeepsTheFile()
{
    // When the new content cannot be written the preset keeps its current content.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.preset"));
    const QByteArray current = "value = {B = 2}\n";
    QVERIFY(QovTest::writeFile(path, current));
    CUpdatePresetCommand update(QStringLiteral("Update preset big"), QStringLiteral("big"), path,
                                QString(1 << 20, QLatin1Char('x')));
    update.redo();
    {
        // The limit holds for every file of the process; it leaves the log
        // file room to take the failure's lines.
        const qint64 logEnd = QFileInfo(m_log.path()).size();
        const QovTest::CFileSizeLimit fullDisk(logEnd + 64 * 1024);
        QVERIFY(fullDisk.isActive());
        update.undo();
    }
    QVERIFY(newLogText().contains(QStringLiteral("Cannot write preset file")));
    QCOMPARE(QovTest::readFile(path), current);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.preset")});
}

void CCustomUndoCommandsTest::deletedFavouriteComesBackAsFavourite()
{
    // Undoing the deletion of a favourite restores the file, announces it and marks it favourite again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fav.preset"));
    QVERIFY(QovTest::writeFile(path, "value = {F = 1}\n"));

    CDeletePresetCommand remove(true, QStringLiteral("Delete preset fav"), QStringLiteral("fav"), path,
                                QStringLiteral("Fav"));
    QFile::remove(path); // the preset library deletes the file, then pushes the step
    remove.redo();
    remove.undo();
    QCOMPARE(QovTest::readFile(path), QByteArray("value = {F = 1}\n"));
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("append fav"), QStringLiteral("favorite fav 1")}));
    remove.redo();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_recorder.calls.last(), QStringLiteral("deleted fav fav.preset"));
    QCOMPARE(remove.changeId(), 0);

    // Not a favourite: no mark.
    m_recorder.calls.clear();
    CDeletePresetCommand plain(false, QStringLiteral("Delete preset fav"), QStringLiteral("fav"), path,
                               QStringLiteral("Fav"));
    plain.redo();
    plain.undo();
    QCOMPARE(m_recorder.calls, QStringList{QStringLiteral("append fav")});
}

void CCustomUndoCommandsTest::newImageTransitionResetsPanelAndReloads()
{
    // Undo resets the settings panel without applying a state; redo reloads every holder.
    m_panel.state = "p1";
    controller().pushUndoCommand(
        new CNewImageTransitionCommand(QStringLiteral("Apply previous settings to image"), &m_recorder));
    m_panel.applied.clear();
    controller().undo();
    QCOMPARE(m_recorder.calls, QStringList{QStringLiteral("resetAll")});
    QVERIFY(m_panel.applied.isEmpty());
    controller().redo();
    QCOMPARE(m_panel.applied.size(), 1);
    QVERIFY(m_panel.applied.first().second);
    QVERIFY(controller().isPictureChanged());
}

void CCustomUndoCommandsTest::customColorPositions()
{
    // Adding at 5: undo removes 5, redo inserts at 4; deleting at 5: undo inserts at 5, redo removes 6.
    CAddCustomColorCommand add(QStringLiteral("Add custom color"), SCustomColor{180, 35, 100}, 5, &m_recorder);
    add.redo();
    add.undo();
    add.redo();
    CDeleteCustomColorCommand remove(QStringLiteral("Delete custom color"), SCustomColor{50, -100, 100}, 5,
                                     &m_recorder);
    remove.redo();
    remove.undo();
    remove.redo();
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("remove 5"), QStringLiteral("insert 180/35/100 4"),
                                            QStringLiteral("insert 50/-100/100 5"), QStringLiteral("remove 6")}));
    QCOMPARE(add.id(), CustomUndo::kCustomColorStepId);
    QVERIFY(!add.mergeWith(&remove));
}

void CCustomUndoCommandsTest::renameSideActions()
{
    // Renames go back and forth on the film strip (by the preset's id) and the snapshot list, with recording
    // suspended.
    CRenamePresetCommand renamePreset(QStringLiteral("Rename Preset A to B"), QStringLiteral("p1"), QStringLiteral("A"),
                                      QStringLiteral("B"), &m_recorder);
    renamePreset.redo();
    renamePreset.undo();
    renamePreset.redo();
    CRenameSnapshotCommand renameSnapshot(QStringLiteral("Rename snapshot S to T"), QUuid::createUuid(),
                                          QStringLiteral("S"), QStringLiteral("T"), &m_recorder);
    renameSnapshot.redo();
    renameSnapshot.undo();
    renameSnapshot.redo();
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("rename p1 A"), QStringLiteral("rename p1 B"),
                                            QStringLiteral("snapshot name S"), QStringLiteral("snapshot name T")}));
}

void CCustomUndoCommandsTest::snapshotStepsRemoveAndTakeAgain()
{
    // An added snapshot is removed by undo and taken again by redo; a deleted one the other way round.
    const QUuid id = QUuid::createUuid();
    const QString removed = QStringLiteral("remove snapshot ") + id.toString();
    const QString taken = QStringLiteral("take snapshot S ") + id.toString();
    CAddSnapshotCommand add(QStringLiteral("Add snapshot"), id, QStringLiteral("S"), &m_recorder, &m_recorder);
    add.redo();
    add.undo();
    add.redo();
    QCOMPARE(m_recorder.calls, (QStringList{removed, taken}));
    QCOMPARE(add.id(), CustomUndo::kSnapshotStepId);

    m_recorder.calls.clear();
    CDeleteSnapshotCommand remove(QStringLiteral("Delete snapshot"), id, QStringLiteral("S"), &m_recorder, &m_recorder);
    remove.redo();
    remove.undo();
    remove.redo();
    QCOMPARE(m_recorder.calls, (QStringList{taken, removed}));
    QCOMPARE(remove.id(), CustomUndo::kSnapshotStepId);
    QVERIFY(!add.mergeWith(&remove));
    QCOMPARE(troubleLines(m_log.newLines()), QStringList());
}

void CCustomUndoCommandsTest::snapshotUpdateShowsPresetAndRenders()
{
    // Undo and redo show the snapshot's other preset and have the engine render it again.
    const QUuid id = QUuid::createUuid();
    CUpdateSnapshotCommand update(QStringLiteral("Update snapshot"), id, true, QStringLiteral("old"),
                                  QStringLiteral("new"), &m_recorder, &m_engineObject);
    update.redo();
    update.undo();
    update.redo();
    QCOMPARE(m_recorder.calls,
             (QStringList{QStringLiteral("snapshot preset old"), QStringLiteral("snapshot preset new")}));
    const QList<QPair<QUuid, bool>> expected{{id, true}, {id, true}};
    QCOMPARE(m_engineObject.reprocessed, expected);
    QCOMPARE(troubleLines(m_log.newLines()), QStringList());
}

void CCustomUndoCommandsTest::snapshotUpdateReportsAnEngineThatCannotRender()
{
    // An engine that is no QObject, or is gone, is logged; the list still shows the preset.
    CUpdateSnapshotCommand noObject(QStringLiteral("Update snapshot"), QUuid::createUuid(), false,
                                    QStringLiteral("old"), QStringLiteral("new"), &m_recorder, &m_engine);
    QVERIFY(newLogText().contains(QStringLiteral("No engine object to render the snapshot")));
    auto* gone = new CFakeEngineObject;
    CUpdateSnapshotCommand goneEngine(QStringLiteral("Update snapshot"), QUuid::createUuid(), false,
                                      QStringLiteral("old"), QStringLiteral("new"), &m_recorder, gone);
    delete gone;
    noObject.redo();
    noObject.undo();
    goneEngine.redo();
    goneEngine.undo();
    const QString log = newLogText();
    QCOMPARE(log.count(QStringLiteral("No engine to render snapshot")), 2);
    QCOMPARE(m_recorder.calls,
             (QStringList{QStringLiteral("snapshot preset old"), QStringLiteral("snapshot preset old")}));
}

void CCustomUndoCommandsTest::stepWithoutItsTargetLogsAndCarriesOn_data()
{
    QTest::addColumn<EStepKind>("kind");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("preset library") << EStepKind::AddPreset
                                    << QStringList{"No preset library to announce the removal of preset gone",
                                                   "No preset library to announce the addition of preset gone"};
    QTest::newRow("film strip") << EStepKind::RenamePreset << QStringList{"No film model"};
    QTest::newRow("snapshot list, name") << EStepKind::RenameSnapshot << QStringList{"No snapshot model"};
    QTest::newRow("snapshot list, preset")
        << EStepKind::UpdateSnapshot << QStringList{"No snapshot model to show preset old"};
    QTest::newRow("snapshot view and creator, added")
        << EStepKind::AddSnapshot << QStringList{"No snapshot view", "No snapshot creator"};
    QTest::newRow("snapshot view and creator, deleted")
        << EStepKind::DeleteSnapshot << QStringList{"No snapshot view", "No snapshot creator"};
    QTest::newRow("settings panel") << EStepKind::NewImageTransition << QStringList{"No settings panel to reset"};
    QTest::newRow("colour combo box") << EStepKind::AddCustomColor << QStringList{"No colour combo box"};
}

void CCustomUndoCommandsTest::stepWithoutItsTargetLogsAndCarriesOn()
{
    // A step whose target was destroyed logs what it could not do and still applies the holders' states.
    QFETCH(EStepKind, kind);
    QFETCH(QStringList, logged);
    auto target = std::make_unique<CRecorder>();
    m_panel.state = "p1";
    CUndoCommand* step = makeStep(kind, target.get());
    QVERIFY(step);
    controller().pushUndoCommand(step);
    target.reset();
    newLogText();

    m_panel.applied.clear();
    controller().undo();
    controller().redo();
    const QString log = newLogText();
    for (const QString& text : logged)
        QVERIFY2(log.contains(text), qPrintable(text + QStringLiteral(" missing from:\n") + log));
    QVERIFY(!m_panel.applied.isEmpty());
    QCOMPARE(m_panel.state, QByteArray("p1"));
    if (kind == EStepKind::UpdateSnapshot)
        QCOMPARE(m_engineObject.reprocessed.size(), 2);
    // Recording was resumed after the skipped side action.
    const int steps = controller().count();
    pushSlider(kContrast, 3.0, 0);
    QCOMPARE(controller().count(), steps + 1);
}

void CCustomUndoCommandsTest::guardedTargetFollowsItsObject()
{
    // The guard gives its target while the object lives, and null once it is destroyed or was never a QObject.
    auto recorder = std::make_unique<CRecorder>();
    const TGuardedTarget<IFilmItemRenamer> guarded(recorder.get());
    QCOMPARE(guarded.get(), static_cast<IFilmItemRenamer*>(recorder.get()));
    recorder.reset();
    QCOMPARE(guarded.get(), nullptr);
    QCOMPARE(TGuardedTarget<IFilmItemRenamer>().get(), nullptr);
    QCOMPARE(troubleLines(m_log.newLines()), QStringList());

    CPlainAnnouncer plain;
    CustomUndo::setPresetFileAnnouncer(&plain);
    QVERIFY(newLogText().contains(QStringLiteral("An undo step's target must be a QObject")));
    QCOMPARE(CustomUndo::presetFileAnnouncer(), nullptr);
}

QOV_TEST_GUILESS_MAIN(CCustomUndoCommandsTest)
#include "tst_customUndoCommands.moc"
