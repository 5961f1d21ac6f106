// Time from opening the film rendering tree combo (the whole catalogue of
// FilmLooks.lua, about 135 renderings in their families) to its popup being
// painted, with the chosen rendering's family open. Target: 30 ms.
//   bench_filmTreePopup            (offscreen unless a platform is set)

#include <widgetBenchmarkMain.h>
#include <comboWrappers/treeComboBoxWrapper.h>
#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>

#include <qovBuildTree.h>

#include <QovFilmOps/filmLooks.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Counts the paints of the popup's rows.
class CPaintCounter : public QObject
{
public:
    // Only the change in this count matters: the timed loop notes it before opening the popup and
    // waits until it moves.
    int paints = 0;

protected:
    // The base class returns false, so each event still reaches the viewport and the paint being
    // counted really happens.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The model belongs to parent. A count of zero in renderings tells the caller that the catalogue
// did not load or was empty. Families come out in name order because the map sorts its keys.
QStandardItemModel* catalogueModel(QObject* parent, int* renderings)
{
    auto* model = new QStandardItemModel(parent);
    const auto looks = Qov::Film::CFilmLooks::load(QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/FilmLooks.lua");
    *renderings = 0;
    if (!looks)
        return model;
    std::map<std::string, QStandardItem*> families;
    for (const auto& [id, look] : looks->looks()) {
        // The reference points into the map: a family seen for the first time yields a null slot,
        // and assigning through it stores the new item for later looks.
        QStandardItem*& family = families[look.family];
        if (!family)
            family = new QStandardItem(QString::fromStdString(look.family));
        auto* entry = new QStandardItem(QString::fromStdString(look.name));
        entry->setData(QString::fromStdString(id), CTreeComboBoxWrapper::kValueRole);
        family->appendRow(entry);
        ++*renderings;
    }
    for (const auto& [name, family] : families)
        model->appendRow(family);
    return model;
}

void filmTreePopup(benchmark::State& state)
{
    QWidget window;
    auto* wrapper = new CTreeComboBoxWrapper(&window);
    int renderings = 0;
    QStandardItemModel* model = catalogueModel(wrapper, &renderings);
    // The lookup of the first family's first child below would dereference null on an empty model.
    if (renderings == 0) {
        state.SkipWithError("FilmLooks.lua did not load");
        return;
    }
    const QString chosen = model->item(0)->child(0)->data(CTreeComboBoxWrapper::kValueRole).toString();
    wrapper->init(QString(), model, chosen);
    wrapper->resize(300, 30);
    window.show();
    CTreeComboBox* combo = wrapper->treeComboBox();
    CPaintCounter counter;
    // An item view paints its rows on the viewport, so a filter on the view itself would miss
    // them.
    combo->view()->viewport()->installEventFilter(&counter);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int paintsBefore = counter.paints;
        combo->showPopup();
        combo->treeView()->expand(combo->currentModelIndex().parent());
        // Opening only queues the paint, so events are pumped until one arrives. The cap of 5 s
        // keeps a popup that is not painted from hanging the run.
        while (counter.paints == paintsBefore && timer.elapsed() < 5000)
            QApplication::processEvents();
        // Manual time is given in seconds: 30,000,000 ns becomes 0.03. Closing the popup comes
        // afterwards and is not counted.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        combo->hidePopup();
        QApplication::processEvents();
    }
    state.counters["renderings"] = renderings;
}
BENCHMARK(filmTreePopup)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

QOV_WIDGET_BENCHMARK_MAIN()
