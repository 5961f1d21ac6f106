// The snapshot strip on a 24-megapixel JPEG in the document engine:
//   take      the entry appears when onTakeSnapshot returns ("entry_ms"); its
//             thumbnail arrives "thumbnail_ms" later (target: 300 ms).
//   recall    from the recall to the new after preview ("recall_ms"), beside the
//             engine's own preview time for a slider change ("preview_ms").
//   paint     one paint of the list, five items showing ("paint_ms").
// In take and recall, "stall_ms" is the largest gap of a 1 ms timer on the GUI thread
// (target: 50 ms), and the thumbnail's size is printed once.
// Input: the peers' w1.jpg when QOV_BENCH_JPEG24 names it (bench/peers'
// make_inputs.sh); else a 6000 x 4000 JPEG made here from the repository's
// camera JPEG, enlarged, with noise so it compresses like a photograph.
//   bench_snapshotStrip            (offscreen unless a platform is set)

#include <benchMedian.h>
#include <widgetBenchmarkMain.h>

#include <qovBuildTree.h>

#include <correctionEngine/CEEngine.h>
#include <keys/correctionEngineKeys.h>
#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <snapshot/snapshotCollaborators.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWaitMs = 60000;

QString jpeg24(const QTemporaryDir& folder)
{
    if (const QByteArray given = qgetenv("QOV_BENCH_JPEG24"); !given.isEmpty())
        return QString::fromLocal8Bit(given);
    QImage image = QImage(QovBuildTree::qPath(QOV_TEST_DATA_DIR) + QStringLiteral("/photos/fujifilm_finepix_f40fd.jpg"))
                       .scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(7)) - 3;
            const auto channel = [n](quint32 v) { return quint32(std::clamp(int(v) + n, 0, 255)); };
            const quint32 p = line[x];
            line[x] = 0xff000000u | (channel((p >> 16) & 0xff) << 16) | (channel((p >> 8) & 0xff) << 8)
                      | channel(p & 0xff);
        }
    }
    const QString made = folder.path() + QStringLiteral("/made24.jpg");
    image.save(made, "JPEG", 95);
    return made;
}

// The largest gap between the ticks of a 1 ms timer on the GUI thread.
class CStallMeter : public QObject
{
public:
    CStallMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_largest = std::max(m_largest, m_clock.restart()); });
    }
    void start()
    {
        m_largest = 0;
        m_clock.start();
        m_timer.start();
    }
    // The largest gap since start(), the time since the last tick included.
    qint64 stop()
    {
        m_timer.stop();
        return std::max(m_largest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};

class CNoPresets : public ISnapshotPresetSelection
{
public:
    QString selectedPresetId() const override { return {}; }
    void selectPreset(const QString&) override {}
    void clearPresetSelection() override {}
};

// The engine with the photo open and the strip wired as the main window wires it.
struct CStripOnPhoto
{
    CStripOnPhoto()
    {
        CeUtils::EngineResourcePaths paths;
        paths.featureToggles = QovBuildTree::qPath(QOV_ENGINE_DATA_DIR) + QStringLiteral("/HN7.lua");
        paths.grainData = QovBuildTree::qPath(QOV_ENGINE_DATA_DIR) + QStringLiteral("/lsn.gpa");
        QOV_ztnv7::CStorageLocation::setDataDirectory(folder.path());
        started = CeUtils::initializeQovEngine(paths);
        CPresetUtils::installPresetLibraryLookup();
        engine.resetBeforeOpen();
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        opened = started && engine.openFile(jpeg24(folder), false, Qov::Dictionary()) && rendered.wait(kWaitMs);
        engine.waitUntilProcessingIsActive();
        strip = std::make_unique<SnapshotWidget>(nullptr, &presets, &engine, &takeAction);
        QObject::connect(strip.get(), &SnapshotWidget::snapshotSelected, &engine,
                         [this](const QUuid& id, const QString&) { engine.createSnaphot(id); });
        CUndoController& undo = Singleton<CUndoController>::instance();
        undo.setProcessEngine(&engine);
        undo.addSerializableInterface(&engine);
        undo.addSerializableInterface(strip.get());
        if (opened)
            strip->resetWithInitialImage(rendered.at(0).at(0).value<QPixmap>());
        undo.createUndoCommand(QStringLiteral("Open"));
        strip->showAt(QPoint(0, 0), 1200);
    }

    // A slider change and the time to its after preview, in ms; -1 when none came.
    double changeExposure(double value)
    {
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QElapsedTimer clock;
        clock.start();
        engine.onCEPropertyFloatChanged(CorrectionEngineKeys::kExposureBias.key().stdString(), value);
        const bool arrived = QTest::qWaitFor([&] { return afterIn(rendered); }, kWaitMs);
        const double ms = clock.nsecsElapsed() / 1e6;
        engine.waitUntilProcessingIsActive();
        return arrived ? ms : -1;
    }

    static bool afterIn(const QSignalSpy& spy)
    {
        return std::any_of(spy.cbegin(), spy.cend(),
                           [](const QList<QVariant>& arguments) { return !arguments.at(2).value<QPixmap>().isNull(); });
    }

    QTemporaryDir folder;
    bool started = false;
    bool opened = false;
    CProcessEngine engine;
    CNoPresets presets;
    QAction takeAction;
    std::unique_ptr<SnapshotWidget> strip;
};

CStripOnPhoto& bench()
{
    static CStripOnPhoto instance;
    return instance;
}

void takeSnapshot(benchmark::State& state)
{
    CStripOnPhoto& b = bench();
    if (!b.opened) {
        state.SkipWithError("the 24 MP photo did not open");
        return;
    }
    CStallMeter stall;
    std::vector<double> entries, thumbnails;
    qint64 largestStall = 0;
    QSize thumbnailSize;
    int step = 0;
    for (auto _ : state) {
        b.changeExposure(0.2 * (++step % 5));
        QSignalSpy arrived(&b.engine, &CProcessEngine::imageForSnapshotCreated);
        const int rows = b.strip->model()->rowCount();
        stall.start();
        QElapsedTimer clock;
        clock.start();
        b.strip->onTakeSnapshot();
        const double entry = clock.nsecsElapsed() / 1e6;
        const bool shown = b.strip->model()->rowCount() == rows + 1;
        const bool rendered = arrived.wait(kWaitMs);
        const double thumbnail = clock.nsecsElapsed() / 1e6 - entry;
        largestStall = std::max(largestStall, stall.stop());
        if (!shown || !rendered) {
            state.SkipWithError("no entry or no thumbnail");
            return;
        }
        thumbnailSize = arrived.at(0).at(1).value<QPixmap>().size();
        entries.push_back(entry);
        thumbnails.push_back(thumbnail);
        state.SetIterationTime((entry + thumbnail) / 1000);
        // Keep the list short, as a user does.
        if (b.strip->model()->rowCount() > 8)
            b.strip->view()->removeSnapshot(b.strip->model()->snapshotId(b.strip->model()->index(2, 0)));
    }
    state.counters["entry_ms"] = QovBench::median(entries);
    state.counters["thumbnail_ms"] = QovBench::median(thumbnails);
    state.counters["stall_ms"] = double(largestStall);
    const QSize photo = b.engine.getOriginalImageSize();
    state.counters["photo_mp"] = photo.width() * double(photo.height()) / 1e6;
    state.counters["thumb_w"] = thumbnailSize.width();
    state.counters["thumb_h"] = thumbnailSize.height();
}

void recallSnapshot(benchmark::State& state)
{
    CStripOnPhoto& b = bench();
    if (!b.opened) {
        state.SkipWithError("the 24 MP photo did not open");
        return;
    }
    // Two snapshots of different exposure to go back and forth between.
    b.changeExposure(0.8);
    b.strip->onTakeSnapshot(QStringLiteral("bright"));
    b.changeExposure(-0.8);
    b.strip->onTakeSnapshot(QStringLiteral("dark"));
    b.engine.waitUntilProcessingIsActive();
    const QUuid ids[2] = {b.strip->model()->snapshotId(b.strip->model()->indexByName(QStringLiteral("bright"))),
                          b.strip->model()->snapshotId(b.strip->model()->indexByName(QStringLiteral("dark")))};
    CStallMeter stall;
    std::vector<double> recalls, previews;
    qint64 largestStall = 0;
    int step = 0;
    for (auto _ : state) {
        previews.push_back(b.changeExposure(step % 2 ? 0.3 : -0.3));
        QSignalSpy rendered(&b.engine, &CProcessEngine::loResImagesRendered);
        stall.start();
        QElapsedTimer clock;
        clock.start();
        b.strip->view()->onRecallSnapshot(ids[step++ % 2]);
        const bool arrived = QTest::qWaitFor([&] { return CStripOnPhoto::afterIn(rendered); }, kWaitMs);
        const double ms = clock.nsecsElapsed() / 1e6;
        largestStall = std::max(largestStall, stall.stop());
        b.engine.waitUntilProcessingIsActive();
        if (!arrived) {
            state.SkipWithError("no after preview after the recall");
            return;
        }
        recalls.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["recall_ms"] = QovBench::median(recalls);
    state.counters["preview_ms"] = QovBench::median(previews);
    state.counters["stall_ms"] = double(largestStall);
}

// One paint of the list with five items showing, their thumbnails as the engine delivers them.
void paintStrip(benchmark::State& state)
{
    CStripOnPhoto& b = bench();
    if (!b.opened) {
        state.SkipWithError("the 24 MP photo did not open");
        return;
    }
    while (b.strip->model()->rowCount() < 8) {
        QSignalSpy arrived(&b.engine, &CProcessEngine::imageForSnapshotCreated);
        b.strip->onTakeSnapshot();
        arrived.wait(kWaitMs);
    }
    b.strip->showAt(QPoint(0, 0), 1200);
    QWidget* viewport = b.strip->view()->viewport();
    std::vector<double> paints;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QPixmap painted = viewport->grab();
        benchmark::DoNotOptimize(painted);
        paints.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(paints.back() / 1000);
    }
    state.counters["paint_ms"] = QovBench::median(paints);
}

} // namespace

BENCHMARK(takeSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(recallSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(paintStrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

QOV_WIDGET_BENCHMARK_MAIN()
