// Writes the Kodak C330 raw that bench_rawToJpeg converts beside the real cameras' raws, from a
// test photo, at build time: the benchmark then links none of the test kit's image code, and so
// starts without Qt Gui as the saver does.
//   make_kodak_c330_raw photo.jpg out.kdc

#include <kodakC330Raw.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_kodak_c330_raw photo.jpg out.kdc\n");
        return 2;
    }
    if (!QovTest::writeKodakC330Raw(args.at(1), args.at(2))) {
        std::fprintf(stderr, "make_kodak_c330_raw: cannot make %s from %s\n", qPrintable(args.at(2)),
                     qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
