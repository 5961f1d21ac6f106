// bench_filmStrip [photo.jpg]
//
// The film strip beside the preview in a 1920 x 1080 window (run it under
// xvfb-run -a), on the 24-megapixel JPEG of the shared benchmark inputs.
// From the first preview it reports:
//   - when every thumbnail of the visible page is a real render, painted;
//   - when all built-in looks have their render, scrolling page by page
//     (each page is handed to the model as soon as it is shown, without the
//     view's 500 ms wait after a scroll, so the figure is the render pipeline's);
//   - the largest gap of a 1 ms timer on the GUI thread meanwhile;
//   - the render sizes the engine answered with;
// and the time to build the model with 100 user presets. It prints figures
// and never passes or fails.

#include "engineStart.h"

#include <qovBuildTree.h>

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// The largest interval between two ticks of a 1 ms timer: how long the GUI
// thread was kept from its events.
class CStallMeter : public QObject
{
public:
    // Ticks reach the lambda only when this thread processes events, so a long repaint or slot
    // shows up as a long interval between two ticks.
    CStallMeter()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // The first tick after start() only sets the baseline. Ticks at 2, 3 and 40 ms give
            // intervals of 1 and 37 ms, so the largest is 37 ms.
            if (m_last >= 0)
                m_largest = std::max(m_largest, now - m_last);
            m_last = now;
        });
    }
    // Clears the earlier result along with the baseline, so the figure covers only what follows
    // this call.
    void start()
    {
        m_clock.start();
        m_last = -1;
        m_largest = 0;
        m_timer.start();
    }
    // Nanoseconds to milliseconds. An interval counts once the tick that ends it has been handled.
    double largestMs() const { return m_largest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Clock readings are never negative, so -1 can stand for "no tick yet".
    qint64 m_last = -1;
    qint64 m_largest = 0;
};

// Built-in looks on screen whose render has not arrived.
int pendingOnScreen(const FilmView& view)
{
    // Walks every row of the model, not just the visible ones, so the cost of a call grows with
    // the catalogue.
    int pending = 0;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Rows with a valid header marker are left out. visualRect() is in viewport coordinates,
        // so a row that is only partly in view counts as on screen too.
        if (!index.data(FilmRoles::kHeaderMarker).isValid()
            && view.viewport()->rect().intersects(view.visualRect(index))
            && index.data(FilmRoles::kNoThumbnail).toBool())
            ++pending;
    }
    return pending;
}

// arg() replaces both places of %1, so preset 7 gets the id {bench-7} and the name "Bench 7", and
// no two presets share an id.
QByteArray userPreset(int n)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Presets>\n<Preset id=\"{bench-%1}\" "
                          "name=\"Bench %1\" version=\"6\" type=\"Custom\" expert=\"false\" date=\"1700000000000\">"
                          "<Tags><Tag name=\"Custom\"/><Tag name=\"Color\"/></Tags>"
                          "<Param name=\"PresetType\" value=\"ColorPreset\"/><Param name=\"ExposureBias\" "
                          "value=\"0.3\"/></Preset>\n</Presets>\n")
        .arg(n)
        .toUtf8();
}

// Needs the data directory to point at the scratch folder already, because it writes its presets
// into the program's preset folder. The files are written before the clock starts, so only the
// model's work is timed.
void benchModelBuild(QTextStream& out)
{
    const QString folder = QOV_ztnv7::CStorageLocation::getPresetDir();
    for (int n = 0; n < 100; ++n) {
        QFile file(folder + QStringLiteral("bench%1.preset").arg(n));
        if (file.open(QIODevice::WriteOnly))
            file.write(userPreset(n));
    }
    QElapsedTimer clock;
    clock.start();
    FilmModel model;
    const qint64 constructed = clock.nsecsElapsed();
    model.loadPresets();
    const qint64 loaded = clock.nsecsElapsed();
    // The spy is connected before fill() so that the signal cannot slip by. wait() runs an event
    // loop, which lets results from the worker reach the model in this thread.
    QSignalSpy finished(&model, &FilmModel::fillOfAllPresetsFinished);
    model.fill();
    finished.wait(60000);
    // Handles what is still queued after the signal, so that work is part of the last reading.
    QCoreApplication::processEvents();
    const qint64 filled = clock.nsecsElapsed();
    // The readings are cumulative, so stages are differences: readings of 2, 30 and 130 ms print
    // as 2, 28 and 100 ms, total 130 ms.
    out << "Model build: construction " << constructed / 1e6 << " ms, catalogue and packs "
        << (loaded - constructed) / 1e6 << " ms, 100 user presets on the worker " << (filled - loaded) / 1e6
        << " ms, total " << filled / 1e6 << " ms; " << model.rowCount() << " rows\n";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_PHOTO);
    if (!QFile::exists(photo)) {
        out << "No photo " << photo << " (make it with ../shared/bench/peers/make_inputs.sh)\n";
        return 2;
    }
    // Lives until main() returns, so the folder outlasts both the engine block and
    // benchModelBuild().
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    // Set before the strip is constructed, and named in the report as "two columns".
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns), true);
    if (!QovTools::startEngine(QovBuildTree::qPath(QOV_ENGINE_DATA_DIR))) {
        out << "The correction engine did not start\n";
        return 2;
    }
    CPresetUtils::installPresetLibraryLookup();

    {
        // Declared before the window, so it is destroyed after the window and the strip inside it.
        // The enclosing block ends its life before releaseQovEngine().
        CProcessEngine engine;
        engine.resetBeforeOpen();
        CPresetController::instance().setProcessEngine(&engine);

        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // Gets no picture; it only takes up the width that the 400-pixel strip leaves over.
        auto* preview = new QLabel(&window);
        row->addWidget(preview, 1);
        auto* strip = new FilmWidget(&window);
        strip->setFixedWidth(400);
        row->addWidget(strip);
        window.resize(1920, 1080);
        window.show();
        FilmView* view = strip->filmView();

        // The ids the scrolling phase must see rendered. As a set, it counts an id once even if
        // several rows carry it.
        QSet<QString> builtIn;
        for (int r = 0; r < strip->filmModel()->rowCount(); ++r) {
            const QModelIndex index = strip->filmModel()->index(r, 0);
            if (index.data(FilmRoles::kKind).toInt() == FilmItem::BuiltIn)
                builtIn.insert(index.data(FilmRoles::kId).toString());
        }
        QSet<QString> rendered;
        QList<int> widths;
        QList<int> heights;
        QObject::connect(&engine, &CProcessEngine::thumbnailCreated, strip,
                         [&](const QString& id, const QPixmap& image, quint64 version) {
                             // Only non-null answers of the model's current thumbnail version
                             // count, and "default" is left out. The strip is still handed every
                             // answer below.
                             if (id != QLatin1String("default") && !image.isNull()
                                 && version == strip->filmModel()->thumbnailVersion()) {
                                 rendered.insert(id);
                                 // One entry per counted answer, so a look rendered twice adds two
                                 // sizes but one id.
                                 widths << image.width();
                                 heights << image.height();
                             }
                             strip->setThumbnailImage(id, image, version);
                         });
        QElapsedTimer clock;
        qint64 firstPreview = -1;
        QObject::connect(&engine, &CProcessEngine::loResImagesRendered, &window,
                         [&](const QPixmap& before, const QSize&, const QPixmap&, const QSize&) {
                             // Only the first non-null preview is timed and given to the strip;
                             // later ones leave its source image alone.
                             if (firstPreview < 0 && !before.isNull()) {
                                 firstPreview = clock.nsecsElapsed();
                                 strip->resetRotation();
                                 strip->setPreviewImage(before);
                             }
                         });

        CStallMeter stalls;
        // Both handlers are connected by now, so nothing emitted during openFile() is missed, and
        // the preview time includes that call.
        clock.start();
        if (!engine.openFile(photo)) {
            out << "Cannot open " << photo << "\n";
            return 2;
        }
        while (firstPreview < 0 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double openMs = firstPreview / 1e6;
        // Started after the first preview, so stalls while opening the photo are not in the
        // figure.
        stalls.start();
        const qint64 from = clock.nsecsElapsed();
        view->upToDatePagesForModel();
        // The limit is measured from the opening of the photo, as the clock is not restarted
        // between phases.
        while (pendingOnScreen(*view) > 0 && clock.elapsed() < 120000) {
            view->viewport()->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The loop can end right after the last render arrived, before it was drawn. This
        // synchronous repaint makes the figure include its painting.
        view->viewport()->repaint();
        const double visibleMs = (clock.nsecsElapsed() - from) / 1e6;

        // Page by page down the strip until every built-in look has its render.
        QScrollBar* bar = view->verticalScrollBar();
        while (rendered.size() < builtIn.size() && clock.elapsed() < 180000) {
            // Moves on only when the current page has all its renders, so pages are measured one
            // after another.
            if (pendingOnScreen(*view) == 0 && bar->value() < bar->maximum()) {
                // setValue() clamps to the maximum: with a page of 1000 and a maximum of 2500 the
                // stops are 1000, 2000 and 2500.
                bar->setValue(bar->value() + view->viewport()->height());
                view->onResolveThumbnails();
                view->upToDatePagesForModel();
            }
            view->viewport()->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // At the end of the bar the branch above no longer runs, so this one keeps asking
            // until the count is reached or time runs out.
            if (bar->value() >= bar->maximum() && pendingOnScreen(*view) == 0 && rendered.size() < builtIn.size())
                view->upToDatePagesForModel(); // the last rows, and answers dropped on the way
        }
        // Counted from the same start as the visible page, so it includes that time.
        const double allMs = (clock.nsecsElapsed() - from) / 1e6;
        // Sorted separately to print ranges, not real pairs: renders of 160 x 120 and 120 x 160
        // print as 120..160 x 120..160.
        std::sort(widths.begin(), widths.end());
        std::sort(heights.begin(), heights.end());
        out << "Photo " << photo << " (" << engine.getOriginalImageSize().width() << " x "
            << engine.getOriginalImageSize().height() << "), strip 1920 x 1080, two columns\n"
            << "First preview after " << openMs << " ms\n"
            << "Visible page painted with its renders " << visibleMs << " ms after the first preview (target 500)\n"
            << "All " << rendered.size() << " of " << builtIn.size() << " built-in renders after " << allMs
            << " ms (target 3000)\n"
            << "Largest GUI-thread gap " << stalls.largestMs() << " ms (target 50)\n"
            << "Request size " << strip->filmModel()->thumbnailRequestSize().width() << " x "
            << strip->filmModel()->thumbnailRequestSize().height() << "; render sizes "
            << (widths.isEmpty() ? 0 : widths.first()) << ".." << (widths.isEmpty() ? 0 : widths.last()) << " x "
            << (heights.isEmpty() ? 0 : heights.first()) << ".." << (heights.isEmpty() ? 0 : heights.last()) << "\n";
        // The controller holds a pointer to the local engine, so it is cleared before the engine
        // goes out of scope.
        CPresetController::instance().setProcessEngine(nullptr);
    }
    // Runs after the strip was measured, so the hundred extra presets are not in its catalogue.
    benchModelBuild(out);
    CeUtils::releaseQovEngine();
    return 0;
}
