#include <logCapture.h>
#include <qovTestSupport.h>

#include "undoTestFakes.h"

#include <undo/UndoCommand.h>
#include <undo/UndoController.h>

using namespace UndoTest;

namespace {

// A step that names a picture change and reports its deletion.
class CIdStep : public CUndoCommand
{
public:
    CIdStep(const QString& text, int changeId, bool* deleted = nullptr, bool fullReload = false)
        : CUndoCommand(text)
        , m_changeId(changeId)
        , m_deleted(deleted)
        , m_fullReload(fullReload)
    {
    }
    ~CIdStep() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    int changeId() const override { return m_changeId; }
    bool isFullReload() const override { return m_fullReload; }

private:
    int m_changeId;
    bool* m_deleted;
    bool m_fullReload;
};

CUndoController& controller()
{
    return Singleton<CUndoController>::instance();
}

} // namespace

class CUndoControllerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstStepAfterResetIsTheBaseline();
    void firstRedoSkipsAndLaterRedoApplies();
    void identicalAfterStateIsMergedAway();
    void pictureChangedFollowsSaveUndoAndRedo();
    void suspendedRecordingDeletesSteps();
    void suspendedStepAppliesNothing();
    void reloadFlagAsksEngineOnlyWithBothEntries();
    void registrationRules();
    void noPictureBlocksOnlyNamedSteps();
    void eachStepLogsOneLine();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_undoController")};
    CFakeEngine m_engine;
    CFakeHolder m_panel{QStringLiteral("panel")};
    CFakeHolder m_window{QStringLiteral("window")};
    CFakeHolder m_extra{QStringLiteral("extra")};
};

void CUndoControllerTest::initTestCase()
{
    m_log.start();
    controller().setProcessEngine(&m_engine);
    controller().addSerializableInterface(&m_panel);
    controller().addSerializableInterface(&m_window);
    controller().addSerializableInterface(&m_engine);
}

void CUndoControllerTest::init()
{
    m_engine.pictureLoaded = true;
    m_engine.processingNeeded = false;
    m_engine.state = "e0";
    m_panel.state = "p0";
    m_window.state = "w0";
    controller().resetUndoStack();
    controller().createUndoCommand(QStringLiteral("Image is opened")); // baseline
    m_engine.applied.clear();
    m_engine.questions.clear();
    m_panel.applied.clear();
    m_window.applied.clear();
}

void CUndoControllerTest::firstStepAfterResetIsTheBaseline()
{
    // After a reset the first offered step only captures the baseline; the second one is pushed.
    controller().resetUndoStack();
    m_panel.state = "p1";
    controller().createUndoCommand(QStringLiteral("first"));
    QCOMPARE(controller().count(), 0);
    m_panel.state = "p2";
    controller().createUndoCommand(QStringLiteral("second"));
    QCOMPARE(controller().count(), 1);
    QCOMPARE(controller().lastActionText(), QStringLiteral("second"));

    controller().undo();
    QCOMPARE(m_panel.state, QByteArray("p1")); // back to the baseline
}

void CUndoControllerTest::firstRedoSkipsAndLaterRedoApplies()
{
    // The push applies nothing; undo restores the before state, redo the after state, with the step's text.
    m_panel.state = "p1";
    controller().createUndoCommand(QStringLiteral("Exposure"));
    QVERIFY(m_panel.applied.isEmpty());

    controller().undo();
    QCOMPARE(m_panel.state, QByteArray("p0"));
    QCOMPARE(m_window.state, QByteArray("w0"));
    controller().redo();
    QCOMPARE(m_panel.state, QByteArray("p1"));
    QCOMPARE(m_panel.applied.size(), 2);
    QCOMPARE(m_panel.texts.last(), QStringLiteral("Exposure"));
}

void CUndoControllerTest::identicalAfterStateIsMergedAway()
{
    // A step leaving every holder byte-for-byte as the previous one left it is absorbed.
    m_panel.state = "p1";
    controller().createUndoCommand(QStringLiteral("one"));
    controller().createUndoCommand(QStringLiteral("same again"));
    QCOMPARE(controller().count(), 1);
    QCOMPARE(controller().lastActionText(), QStringLiteral("one"));
    m_window.state = "w1";
    controller().createUndoCommand(QStringLiteral("window"));
    QCOMPARE(controller().count(), 2);
}

void CUndoControllerTest::pictureChangedFollowsSaveUndoAndRedo()
{
    // Change ids of applied steps against those committed at the last save.
    QVERIFY(!controller().isPictureChanged());
    m_panel.state = "p1";
    controller().pushUndoCommand(new CIdStep(QStringLiteral("exposure"), 7));
    QVERIFY(controller().isPictureChanged());

    controller().setPictureChangesAreCommited();
    QVERIFY(!controller().isPictureChanged());
    controller().setPictureChangesAreCommited();
    QVERIFY(!controller().isPictureChanged());

    controller().undo();
    QVERIFY(controller().isPictureChanged());
    controller().redo();
    QVERIFY(!controller().isPictureChanged());

    // A step without a change id (panel only) leaves the picture unchanged.
    m_window.state = "w1";
    controller().pushUndoCommand(new CIdStep(QStringLiteral("tab"), 0));
    QVERIFY(!controller().isPictureChanged());

    m_engine.pictureLoaded = false;
    controller().undo();
    controller().undo();
    QVERIFY(!controller().isPictureChanged());
}

void CUndoControllerTest::suspendedRecordingDeletesSteps()
{
    // While recording is suspended steps are deleted unrecorded; after resuming they are pushed.
    bool deleted = false;
    m_panel.state = "p1";
    controller().suspendRecording();
    controller().createUndoCommand(QStringLiteral("ignored"));
    controller().pushUndoCommand(new CIdStep(QStringLiteral("ignored too"), 3, &deleted));
    controller().resumeRecording();
    QVERIFY(deleted);
    QCOMPARE(controller().count(), 0);

    controller().pushUndoCommand(new CIdStep(QStringLiteral("kept"), 3));
    QCOMPARE(controller().count(), 1);
}

void CUndoControllerTest::suspendedStepAppliesNothing()
{
    // A suspended step moves the stack index but hands no state back.
    m_panel.state = "p1";
    auto* step = new CIdStep(QStringLiteral("step"), 1);
    controller().pushUndoCommand(step);
    step->setSuspended(true);
    controller().undo();
    QCOMPARE(controller().index(), 0);
    controller().redo();
    QCOMPARE(controller().index(), 1);
    QVERIFY(m_panel.applied.isEmpty());
    step->setSuspended(false);
    controller().undo();
    QCOMPARE(m_panel.state, QByteArray("p0"));
}

void CUndoControllerTest::reloadFlagAsksEngineOnlyWithBothEntries()
{
    // The engine decides the reload with (before, after) in both directions; a full-reload step does not ask.
    m_engine.state = "e1";
    controller().createUndoCommand(QStringLiteral("rotate"));
    m_engine.processingNeeded = true;
    controller().undo();
    controller().redo();
    QCOMPARE(m_engine.questions.size(), 2);
    QCOMPARE(m_engine.questions.at(0), qMakePair(QByteArray("e0"), QByteArray("e1")));
    QCOMPARE(m_engine.questions.at(1), qMakePair(QByteArray("e0"), QByteArray("e1")));
    QVERIFY(m_panel.applied.at(0).second && m_panel.applied.at(1).second);

    m_engine.processingNeeded = false;
    controller().undo();
    QVERIFY(!m_panel.applied.last().second);

    controller().redo();
    m_panel.state = "p2";
    controller().pushUndoCommand(new CIdStep(QStringLiteral("new image"), 1, nullptr, true));
    m_engine.questions.clear();
    controller().undo();
    QVERIFY(m_engine.questions.isEmpty());
    QVERIFY(m_panel.applied.last().second);
}

void CUndoControllerTest::registrationRules()
{
    // The same holder twice changes nothing; a new holder clears the history.
    m_panel.state = "p1";
    controller().createUndoCommand(QStringLiteral("one"));
    controller().addSerializableInterface(&m_panel);
    QCOMPARE(controller().count(), 1);

    controller().addSerializableInterface(&m_extra);
    QCOMPARE(controller().count(), 0);
    controller().addSerializableInterface(nullptr);
    QCOMPARE(controller().count(), 0);

    // A holder that goes is forgotten: the history starts again, and later
    // steps neither read nor restore it.
    m_panel.state = "p2";
    controller().createUndoCommand(QStringLiteral("two"));
    controller().removeSerializableInterface(&m_extra);
    QCOMPARE(controller().count(), 0);
    m_extra.applied.clear();
    controller().createUndoCommand(QStringLiteral("baseline"));
    m_panel.state = "p3";
    controller().createUndoCommand(QStringLiteral("three"));
    controller().undo();
    QCOMPARE(m_panel.state, QByteArray("p2"));
    QVERIFY(m_extra.applied.isEmpty());
}

void CUndoControllerTest::noPictureBlocksOnlyNamedSteps()
{
    // Without a picture a named step is not recorded, while a ready step is.
    m_engine.pictureLoaded = false;
    m_panel.state = "p1";
    controller().createUndoCommand(QStringLiteral("named"));
    QCOMPARE(controller().count(), 0);
    controller().pushUndoCommand(new CIdStep(QStringLiteral("ready"), 0));
    QCOMPARE(controller().count(), 1);
}


void CUndoControllerTest::eachStepLogsOneLine()
{
    // A step, an undo and a redo each log one line that names the step and where the history
    // stands, however long the history is: not the whole history each time.
    const auto historyLines = [this] {
        QStringList lines;
        for (const QString& line : m_log.newLines())
            if (line.contains(QStringLiteral("CUndoController")))
                lines << line;
        return lines;
    };
    historyLines();
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step) {
        m_panel.state = "p" + QByteArray::number(step);
        controller().createUndoCommand(QStringLiteral("Exposure %1").arg(step));
    }
    QStringList lines = historyLines();
    QCOMPARE(lines.size(), kSteps);
    QVERIFY2(lines.last().contains(QStringLiteral("Step \"Exposure 20\", position 20 of 20")),
             qPrintable(lines.last()));

    controller().undo();
    lines = historyLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("Undone \"Exposure 20\", position 19 of 20")),
             qPrintable(lines.first()));
    controller().redo();
    lines = historyLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("Redone \"Exposure 20\", position 20 of 20")),
             qPrintable(lines.first()));
}

QOV_TEST_GUILESS_MAIN(CUndoControllerTest)
#include "tst_undoController.moc"
