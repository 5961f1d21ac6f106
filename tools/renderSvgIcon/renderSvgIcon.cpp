// Build helper: renders one SVG file to PNG files.
//   renderSvgIcon <input.svg> <output-folder> <prefix> <size>...
// writes <output-folder>/<prefix><size>.png for each square size; a size
// written WIDTHxHEIGHT writes <output-folder>/<prefix>.png at that size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 for bad arguments and 1 for a file that cannot be read or written. Sizes are
// checked one at a time while rendering, so a bad one leaves the PNGs before it on disk.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fputs("usage: renderSvgIcon <input.svg> <output-folder> <prefix> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir folder(args.at(2));
    if (!QDir().mkpath(folder.path()))
        return 1;
    for (int i = 4; i < args.size(); ++i) {
        // "64" gives one side, used for both; "64x32" gives two; "1x2x3" gives three, which leaves
        // ok false and is refused.
        const QStringList sides = args.at(i).split(QLatin1Char('x'));
        bool ok = false;
        const int width = sides.size() <= 2 ? sides.first().toInt(&ok) : 0;
        bool heightOk = true;
        const int height = sides.size() == 2 ? sides.last().toInt(&heightOk) : width;
        if (!ok || !heightOk || width <= 0 || width > 4096 || height <= 0 || height > 4096) {
            std::fprintf(stderr, "bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing is
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a target rectangle the drawing fills the whole image, so a size of other
        // proportions stretches it.
        renderer.render(&painter);
        painter.end();
        // "64x64" writes <prefix>.png but "64" writes <prefix>64.png; a second WIDTHxHEIGHT size
        // overwrites the first.
        const QString suffix = sides.size() == 2 ? QString() : QString::number(width);
        const QString path = folder.filePath(args.at(3) + suffix + QStringLiteral(".png"));
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
