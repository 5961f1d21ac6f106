#include <qovTestSupport.h>

#include "undoTestFakes.h"

#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace UndoTest;

namespace {

CUndoController& controller()
{
    return Singleton<CUndoController>::instance();
}

const CCEDualString kExposure("ExposureBias");
const CCEDualString kContrast("ColorModeContrast");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records the calls that the undo steps make on the objects they drive.
class CRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
signals:
    void customPresetDeleted(const QString& presetId, const QString& path);
public slots:
    void emitPresetAppendSignal(const QString& id, const QString&) { calls << QStringLiteral("append ") + id; }
    void emitPresetUpdateSignal(const QString& id) { calls << QStringLiteral("update ") + id; }
    void customPresetMarkFavorite(const QString& id, bool on)
    {
        calls << QStringLiteral("favorite %1 %2").arg(id).arg(on);
    }
    void resetAll() { calls << QStringLiteral("resetAll"); }
    void insertCustomColorItem(const QColor& color, int position)
    {
        calls << QStringLiteral("insert %1 %2").arg(color.name()).arg(position);
    }
    void removeCustomColorItem(int position) { calls << QStringLiteral("remove %1").arg(position); }
    void onRenameItem(const QString& from, const QString& to) { calls << QStringLiteral("rename %1 %2").arg(from, to); }
    void onRenameSnapshot(const QUuid&, const QString& name) { calls << QStringLiteral("snapshot name ") + name; }
    void update(const QUuid&, const QString& presetId) { calls << QStringLiteral("snapshot preset ") + presetId; }
    void deleteSnapshotFromModel(const QUuid&, bool selectPrevious)
    {
        calls << QStringLiteral("delete snapshot %1").arg(selectPrevious);
    }
};

// The document engine's object side, which re-renders snapshots.
class CFakeEngineObject : public QObject, public CFakeEngine
{
    Q_OBJECT
public:
    QList<QPair<QUuid, bool>> reprocessed;
public slots:
    void reprocessSnapshot(const QUuid& id, bool isCurrent) { reprocessed.append({id, isCurrent}); }
};

// Makes file writes above `bytes` fail (EFBIG) while it lives.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

} // namespace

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
    void renameAndSnapshotSideActions();

private:
    void pushSlider(const CCEDualString& key, double value, qint64 atMs, bool slider = true);

    CFakeEngine m_engine;
    CFakeHolder m_panel{QStringLiteral("panel")};
    CRecorder m_recorder;
    QDateTime m_start = QDateTime::currentDateTime();
};

void CCustomUndoCommandsTest::initTestCase()
{
    controller().setProcessEngine(&m_engine);
    controller().addSerializableInterface(&m_panel);
    controller().addSerializableInterface(&m_engine);
    CustomUndo::setPresetController(&m_recorder);
}

void CCustomUndoCommandsTest::init()
{
    m_panel.state = "p0";
    m_engine.state = "e0";
    m_recorder.calls.clear();
    controller().resetUndoStack();
    controller().createUndoCommand(QStringLiteral("Image is opened"));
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
    writeFile(path, "value = {A = 1}\n");

    CAddPresetCommand add(QStringLiteral("Add preset mine"), QStringLiteral("mine"), path, QStringLiteral("Mine"));
    QCOMPARE(add.changeId(), static_cast<int>(qHash(QStringLiteral("mine"), 0)));
    add.redo();  // the first redo does nothing
    QCOMPARE(fileBytes(path), QByteArray("value = {A = 1}\n"));
    add.undo();
    QVERIFY(!QFile::exists(path));
    add.redo();
    QCOMPARE(fileBytes(path), QByteArray("value = {A = 1}\n"));
    QCOMPARE(m_recorder.calls, QStringList{QStringLiteral("append mine")});

    writeFile(path, "value = {A = 2}\n");
    CUpdatePresetCommand update(QStringLiteral("Update preset mine"), QStringLiteral("mine"), path,
                                QStringLiteral("value = {A = 1}\n"));
    update.redo();
    update.undo();
    QCOMPARE(fileBytes(path), QByteArray("value = {A = 1}\n"));
    update.redo();
    QCOMPARE(fileBytes(path), QByteArray("value = {A = 2}\n"));
}

void CCustomUndoCommandsTest::failedPresetWriteKeepsTheFile()
{
    // When the new content cannot be written the preset keeps its current content.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.preset"));
    const QByteArray current = "value = {B = 2}\n";
    writeFile(path, current);
    CUpdatePresetCommand update(QStringLiteral("Update preset big"), QStringLiteral("big"), path,
                                QString(4096, QLatin1Char('x')));
    update.redo();
    {
        const CFileSizeLimit limit(64);
        update.undo();
    }
    QCOMPARE(fileBytes(path), current);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.preset")});
}

void CCustomUndoCommandsTest::deletedFavouriteComesBackAsFavourite()
{
    // Undoing the deletion of a favourite restores the file, announces it and marks it favourite again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fav.preset"));
    writeFile(path, "value = {F = 1}\n");
    QStringList deleted;
    connect(&m_recorder, &CRecorder::customPresetDeleted, this,
            [&deleted](const QString& id, const QString&) { deleted << id; });

    CDeletePresetCommand remove(true, QStringLiteral("Delete preset fav"), QStringLiteral("fav"), path,
                                QStringLiteral("Fav"));
    QFile::remove(path);  // the preset library deletes the file, then pushes the step
    remove.redo();
    remove.undo();
    QCOMPARE(fileBytes(path), QByteArray("value = {F = 1}\n"));
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("append fav"), QStringLiteral("favorite fav 1")}));
    remove.redo();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(deleted, QStringList{QStringLiteral("fav")});
    QCOMPARE(remove.changeId(), 0);
    disconnect(&m_recorder, &CRecorder::customPresetDeleted, this, nullptr);
}

void CCustomUndoCommandsTest::newImageTransitionResetsPanelAndReloads()
{
    // Undo resets the settings panel without applying a state; redo reloads every holder.
    m_panel.state = "p1";
    controller().pushUndoCommand(new CNewImageTransitionCommand(QStringLiteral("Apply previous settings to image"),
                                                                &m_recorder));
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
    CAddCustomColorCommand add(QStringLiteral("Add custom color"), QColor(Qt::red), 5, &m_recorder);
    add.redo();
    add.undo();
    add.redo();
    CDeleteCustomColorCommand remove(QStringLiteral("Delete custom color"), QColor(Qt::blue), 5, &m_recorder);
    remove.redo();
    remove.undo();
    remove.redo();
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("remove 5"), QStringLiteral("insert #ff0000 4"),
                                            QStringLiteral("insert #0000ff 5"), QStringLiteral("remove 6")}));
    QCOMPARE(add.id(), CustomUndo::kCustomColorStepId);
    QVERIFY(!add.mergeWith(&remove));
}

void CCustomUndoCommandsTest::renameAndSnapshotSideActions()
{
    // Renames go back and forth on their models; snapshot updates re-render through the engine; a deleted snapshot is removed on redo.
    CRenamePresetCommand renamePreset(QStringLiteral("Rename Preset A to B"), QStringLiteral("A"), QStringLiteral("B"),
                                      &m_recorder);
    renamePreset.redo();
    renamePreset.undo();
    renamePreset.redo();
    CRenameSnapshotCommand renameSnapshot(QStringLiteral("Rename snapshot S to T"), QUuid::createUuid(),
                                          QStringLiteral("S"), QStringLiteral("T"), &m_recorder);
    renameSnapshot.redo();
    renameSnapshot.undo();
    renameSnapshot.redo();
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("rename B A"), QStringLiteral("rename A B"),
                                            QStringLiteral("snapshot name S"), QStringLiteral("snapshot name T")}));

    m_recorder.calls.clear();
    CFakeEngineObject engine;
    const QUuid id = QUuid::createUuid();
    CUpdateSnapshotCommand update(QStringLiteral("Update snapshot"), id, true, QStringLiteral("old"),
                                  QStringLiteral("new"), &m_recorder, &engine);
    update.redo();
    update.undo();
    update.redo();
    QCOMPARE(m_recorder.calls, (QStringList{QStringLiteral("snapshot preset old"), QStringLiteral("snapshot preset new")}));
    QCOMPARE(engine.reprocessed, (QList<QPair<QUuid, bool>>{{id, true}, {id, true}}));

    m_recorder.calls.clear();
    CDeleteSnapshotCommand remove(QStringLiteral("Delete snapshot"), id, QStringLiteral("S"), &m_recorder);
    remove.redo();
    remove.redo();
    QCOMPARE(m_recorder.calls, QStringList{QStringLiteral("delete snapshot 0")});
    QCOMPARE(remove.id(), CustomUndo::kSnapshotStepId);
}

QOV_TEST_GUILESS_MAIN(CCustomUndoCommandsTest)
#include "tst_customUndoCommands.moc"
