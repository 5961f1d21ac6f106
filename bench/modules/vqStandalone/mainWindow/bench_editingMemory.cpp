// bench_editingMemory [photo] [clicks]: the editor's memory through an editing session on a
// 12-megapixel photo (by default a test photo scaled to 4000 x 3000): the window opens the photo,
// then clicks `clicks` (40) looks spread over the film strip one after the other, each time until its picture
// is shown and a second more (as a user looks at it), then the same looks again quickly (the next
// click as soon as the last one is taken). Prints the resident memory at open, after every tenth
// click, after the quick clicks, at rest two seconds later, and the peak.
// Run under xvfb-run at 1920 x 1080; it never judges the figures.

#include <modalAnswerer.h>
#include <programSession.h>
#include <programWindow.h>

#include <FilmStrip/filmRoles.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/engine/IdleMemoryRelease.h>

#include <qovBuildTree.h>

#include <QApplication>
#include <QStyleHints>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <malloc.h>

namespace {

// A field of /proc/self/status in MiB (VmRSS now, VmHWM the peak); -1 when unreadable.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// `count` looks spread evenly over the strip, so the session meets its film kinds, textures, light
// leaks and frames.
QStringList lookIds(const QAbstractItemModel* strip, int count)
{
    QStringList all;
    for (int row = 0; strip && row < strip->rowCount(); ++row) {
        const QModelIndex tile = strip->index(row, 0);
        if (tile.data(FilmRoles::kHeaderMarker).isValid())
            continue;
        const QString id = tile.data(FilmRoles::kId).toString();
        if (!id.isEmpty() && !all.contains(id))
            all << id;
    }
    QStringList ids;
    for (int i = 0; i < count && !all.isEmpty(); ++i) {
        const QString& id = all.at(qsizetype(i) * all.size() / count % all.size());
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

// What the allocator holds: in use by the program, and free in its heaps (not given back).
QString heapText()
{
    const struct mallinfo2 info = mallinfo2();
    return QStringLiteral("heap: %1 MiB in use, %2 MiB free in the allocator's heaps, %3 MiB in large blocks")
        .arg(double(info.uordblks) / 1048576.0, 0, 'f', 0)
        .arg(double(info.fordblks) / 1048576.0, 0, 'f', 0)
        .arg(double(info.hblkhd) / 1048576.0, 0, 'f', 0);
}

} // namespace

int main(int argc, char** argv)
{
    // As the program's own start does.
    CIdleMemoryRelease::keepLargeBlocksApart();
    QovTest::isolateEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int clicks = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 40;
    QTemporaryDir scratch;
    QString photo = args.size() > 1 ? args.at(1) : QString();
    if (photo.isEmpty()) {
        photo = scratch.filePath(QStringLiteral("photo12mp.jpg"));
        const QImage source(QovBuildTree::qPath(QOV_FALLBACK_PHOTO));
        if (source.isNull()
            || !source.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(photo, "JPEG", 95)) {
            out << "No photo to open\n";
            return 1;
        }
        out << "Input: the fujifilm test photo scaled to 4000 x 3000\n";
    }
    QovTest::CProgramSession session;
    if (!session.startProgram() || !session.showWindow()) {
        out << "The program did not start\n";
        return 1;
    }
    session.window->resize(1920, 1080);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
    if (!session.open(photo)) {
        out << "The photo did not open\n";
        return 1;
    }
    out << "after the open: " << statusMiB("VmRSS:") << " MiB resident, peak " << statusMiB("VmHWM:") << " MiB; "
        << heapText() << "\n";
    out.flush();
    session.window->openPresets(true);
    // A look that asks something (a pack to get, say) is answered no: the session goes on.
    QovTest::CModalAnswerer answerer;
    FilmView* view = session.window->filmWidget()->filmView();
    const QStringList ids = lookIds(view->model(), clicks);
    int done = 0;
    for (const QString& id : ids) {
        if (!session.clickTile(view->indexById(id)) || !session.settle()) {
            out << "The look " << id << " did not render\n";
            return 1;
        }
        QTest::qWait(1000);
        if (++done % 10 == 0) {
            out << "after " << done << " looks: " << statusMiB("VmRSS:") << " MiB resident, peak "
                << statusMiB("VmHWM:") << " MiB; " << heapText() << "\n";
            out.flush();
        }
    }
    // The same looks again, each click as soon as the one before was taken: a quick session.
    for (const QString& id : ids) {
        if (!session.clickTile(view->indexById(id))) {
            out << "The look " << id << " was not taken\n";
            return 1;
        }
    }
    session.settle();
    out << "after the quick session of " << ids.size() << " more looks: " << statusMiB("VmRSS:")
        << " MiB resident, peak " << statusMiB("VmHWM:") << " MiB; " << heapText() << "\n";
    QTest::qWait(2000);
    out << "at rest: " << statusMiB("VmRSS:") << " MiB resident, peak " << statusMiB("VmHWM:") << " MiB; "
        << heapText() << "\n";
    if (!answerer.problems().isEmpty())
        out << "dialogs refused on the way: " << answerer.problems() << "\n";
    out.flush();
    session.stop();
    return 0;
}
