#pragma once

// The snapshot strip over the program session's document engine with a real
// photo, joined to the engine as the main window joins it, and registered
// with the undo controller with the engine, so undo and redo restore list,
// selection and dictionaries. One bench serves a whole test program (the undo
// controller keeps its state holders for the run); openPhoto() gives every
// test a fresh image.

#include <programSession.h>

#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <snapshot/snapshotCollaborators.h>
#include <undo/UndoController.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace SnapshotTest {

constexpr int kWaitMs = 30000;
constexpr char kSmallPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331, orientation 1

// The film strip as far as the strip uses it: the selected preset, and what
// a recall asked of it.
class CPresetSelection : public ISnapshotPresetSelection
{
public:
    QString selectedPresetId() const override { return selected; }
    void selectPreset(const QString& presetId) override
    {
        selected = presetId;
        requests << presetId;
    }
    void clearPresetSelection() override
    {
        selected.clear();
        requests << QStringLiteral("<cleared>");
    }

    QString selected;
    QStringList requests;
};

class CSettingsDisplay : public ISnapshotSettingsDisplay
{
public:
    void showParametersSilently(const Qov::Dictionary& parameters) override
    {
        shown = parameters;
        ++calls;
    }

    Qov::Dictionary shown;
    int calls = 0;
};

class CSnapshotBench
{
    QovTest::CProgramSession m_session;

public:
    void start()
    {
        m_session.startRenderEngine();
        // The fixed snapshots take their settings from the catalogue.
        QovTest::CProgramSession::startCatalogue();
        m_session.startDocumentEngine();
        takeAction = std::make_unique<QAction>();
        strip = std::make_unique<SnapshotWidget>(&settings, &presets, engine.get(), takeAction.get());
        // What the main window does with a chosen reference: the engine keeps
        // the current parameters under its id and shows it as the before side.
        QObject::connect(strip.get(), &SnapshotWidget::snapshotSelected, engine.get(),
                         [this](const QUuid& id, const QString&) { engine->createSnaphot(id); });
        CUndoController& undo = Singleton<CUndoController>::instance();
        undo.addSerializableInterface(engine.get());
        undo.addSerializableInterface(strip.get());
    }

    void stop()
    {
        engine->waitUntilProcessingIsActive();
        strip.reset();
        m_session.stop();
    }

    // Opens the photo afresh: only the fixed snapshots, "No correction"
    // selected, an empty history with its baseline taken.
    void openPhoto(const char* name = kSmallPhoto)
    {
        const QPixmap opened = m_session.openInEngine(QovTest::CProgramSession::photoPath(name));
        QVERIFY(!opened.isNull());
        engine->waitUntilProcessingIsActive();
        presets = CPresetSelection();
        settings = CSettingsDisplay();
        takeAction->setEnabled(true);
        strip->hide();
        QVERIFY(strip->resetWithInitialImage(opened));
        CUndoController& undo = Singleton<CUndoController>::instance();
        undo.resetUndoStack();
        undo.createUndoCommand(QStringLiteral("Open"));
        QCOMPARE(undo.count(), 0);
    }

    SnapshotModel* model() const { return strip->model(); }
    SnapshotView* view() const { return strip->view(); }
    CUndoController& undo() const { return Singleton<CUndoController>::instance(); }

    // The settings change the user makes between snapshots.
    void setExposure(double value)
    {
        engine->onCEPropertyFloatChanged("ExposureBias", value);
        engine->waitUntilProcessingIsActive();
    }

    // Takes a snapshot and waits for its thumbnail; gives its id.
    QUuid take(const QString& name = QString())
    {
        QSignalSpy thumbnails(engine.get(), &CProcessEngine::imageForSnapshotCreated);
        const int rows = model()->rowCount();
        strip->onTakeSnapshot(name);
        if (model()->rowCount() != rows + 1)
            return QUuid();
        const QUuid id = model()->snapshotId(model()->index(rows, 0));
        if (!waitForThumbnail(thumbnails, id))
            return QUuid();
        return id;
    }

    static bool waitForThumbnail(QSignalSpy& thumbnails, const QUuid& id)
    {
        auto arrived = [&] {
            for (const QList<QVariant>& arguments : thumbnails) {
                if (arguments.at(0).toUuid() == id)
                    return true;
            }
            return false;
        };
        return QTest::qWaitFor([&] { return arrived() || (thumbnails.wait(100) && arrived()); }, kWaitMs);
    }

    QUuid selectedId() const
    {
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? model()->snapshotId(selected.first()) : QUuid();
    }

    QStringList names() const
    {
        QStringList result;
        for (int row = 0; row < model()->rowCount(); ++row)
            result << model()->index(row, 0).data(Qt::DisplayRole).toString();
        return result;
    }

    // The snapshot table the engine keeps, from its saved state.
    QStringList engineSnapshotIds() const
    {
        QVariantHash state;
        QDataStream stream(engine->serialize());
        stream >> state;
        QStringList ids = state.value(QStringLiteral("snapshot")).toMap().keys();
        ids.sort();
        return ids;
    }

    // The session's document engine.
    std::unique_ptr<CProcessEngine>& engine = m_session.engine;
    std::unique_ptr<QAction> takeAction;
    std::unique_ptr<SnapshotWidget> strip;
    CPresetSelection presets;
    CSettingsDisplay settings;
};

inline QStringList sortedIds(std::initializer_list<QUuid> ids)
{
    QStringList result;
    for (const QUuid& id : ids)
        result << id.toString();
    result.sort();
    return result;
}

} // namespace SnapshotTest
