// bench_timeMachine (run it under xvfb-run -a)
//
// Prints: the time and resident memory the program's decades take to read
// (what the film strip adds to the start), the time from asking for an event
// to its overlay painted over a 1920 x 1080 window, for every event (its
// picture decoded on first use), and the largest gap of a 1 ms GUI timer
// while the welcome pages' probe waits for an unresolvable host. It prints
// figures and never passes or fails.

#include <onboardingDialog/onboardingProbe.h>
#include <timeMachine/timeMachineEventDialog.h>
#include <timeMachine/timeMachineModel.h>
#include <timeMachine/timeMachineReader.h>

#include <qovBuildTree.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QDir pictures(QovBuildTree::qPath(QOV_PICTURES_DIR));

    // Reading, as the film strip does when it is built.
    std::vector<double> reads;
    for (int run = 0; run < 10; ++run) {
        CTimeMachineModel model;
        QElapsedTimer clock;
        clock.start();
        TimeMachineUtils::fillTimeMachineDataModel(&model, QString::fromLatin1(TimeMachineUtils::kDecadesFile),
                                                   QStringLiteral("en"), pictures);
        reads.push_back(clock.nsecsElapsed() / 1e6);
    }
    const qint64 before = residentKiB();
    auto model = std::make_unique<CTimeMachineModel>();
    TimeMachineUtils::fillTimeMachineDataModel(model.get(), QString::fromLatin1(TimeMachineUtils::kDecadesFile),
                                               QStringLiteral("en"), pictures);
    const qint64 after = residentKiB();
    out << "decades read: " << model->rowCount() << " decades, median " << median(reads) << " ms, worst "
        << *std::max_element(reads.begin(), reads.end()) << " ms, resident +" << (after - before) << " KiB\n";

    // Every event over the window, from the request to the painted overlay.
    QWidget window;
    window.resize(1920, 1080);
    auto* dialog = new TimeMachineDescriptionBigDialog(&window, [](const QString& id) { return id; });
    window.show();
    dialog->setGeometry(0, 60, 1920, 1020);
    std::vector<double> shows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto* events =
            model->index(row, 0).data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
        for (int event = 0; event < events->rowCount(); ++event) {
            QElapsedTimer clock;
            clock.start();
            dialog->setCurrentEvent(events->index(event, 0));
            dialog->show();
            dialog->repaint();
            QCoreApplication::processEvents();
            shows.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    out << "event shown: " << shows.size() << " events, median " << median(shows) << " ms, worst "
        << *std::max_element(shows.begin(), shows.end()) << " ms; resident after all pictures +"
        << (residentKiB() - before) << " KiB\n";

    // The probe of an unreachable host never holds the GUI thread.
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    qint64 largest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            largest = std::max(largest, now - last);
        last = now;
    });
    ticker.start();
    COnboardingProbe probe;
    QSignalSpy answered(&probe, &COnboardingProbe::answered);
    probe.start(QStringLiteral("qov-hub.invalid"));
    answered.wait(COnboardingProbe::kTimeoutMs + 2000);
    out << "probe of an unreachable host: answered after " << clock.elapsed() << " ms, largest GUI gap "
        << largest / 1e6 << " ms\n";
    return 0;
}
