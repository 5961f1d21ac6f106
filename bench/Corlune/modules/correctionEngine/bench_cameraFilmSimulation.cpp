// Cost of finding the camera's film simulation of a file, which the program
// does at every open and for every file-browser thumbnail task: the light EXIF
// read the program uses, beside the full metadata read it replaces.
//
// Inputs: a 24-megapixel camera-like JPEG with EXIF and a maker note naming a
// film (the peers' w1.jpg when QOV_BENCH_JPEG24 names it; else one made here
// the same size), the repository's raw, and its camera JPEG with a maker note.

#include <correctionEngine/cameraFilmSimulation.h>

#include <qovBuildTree.h>

#include <Qov/CameraRendering.h>

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <string>

namespace {

std::string photo(const char* name)
{
    return QovBuildTree::path(QOV_TEST_DATA_DIR) + "/photos/" + name;
}

// Sets the camera's film mode (classic chrome) in the file's maker note, taking the
// maker note of the repository's camera JPEG when the file has none.
void writeFilmMode(const std::string& path)
{
    auto camera = Exiv2::ImageFactory::open(photo("fujifilm_finepix_f40fd.jpg"));
    camera->readMetadata();
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    if (exif.findKey(Exiv2::ExifKey("Exif.Fujifilm.Color")) == exif.end()) {
        for (const auto& datum : camera->exifData()) {
            if (exif.findKey(Exiv2::ExifKey(datum.key())) == exif.end())
                exif.add(datum);
        }
    }
    exif["Exif.Fujifilm.FilmMode"] = uint16_t(0x600);
    image->setExifData(exif);
    image->writeMetadata();
}

const std::string& jpeg24()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        if (const QByteArray given = qgetenv("QOV_BENCH_JPEG24"); !given.isEmpty()) {
            const QString copy = folder.path() + QStringLiteral("/w1.jpg");
            QFile::copy(QString::fromLocal8Bit(given), copy);
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            writeFilmMode(copy.toStdString());
            return copy.toStdString();
        }
        // Noise compresses like a real photograph's texture, so the file has a camera's size.
        QImage image(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator random(24);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0x3f3f3fu) | (quint32(x * 255 / 6000) << 16);
        }
        const QString made = folder.path() + QStringLiteral("/made24.jpg");
        image.save(made, "JPEG", 95);
        writeFilmMode(made.toStdString());
        return made.toStdString();
    }();
    return path;
}

const std::string& inputOf(int which)
{
    static const std::string raw = photo("canon_eos_6d_linear.dng");
    static const std::string camera = photo("fujifilm_finepix_f40fd.jpg");
    return which == 0 ? jpeg24() : which == 1 ? raw : camera;
}

const char* labelOf(int which)
{
    return which == 0 ? "24 MP JPEG" : which == 1 ? "DNG raw" : "camera JPEG";
}

void filmOfFile(benchmark::State& state)
{
    const QString path = QString::fromStdString(inputOf(int(state.range(0))));
    QString film;
    for (auto _ : state) {
        film = fujiRenderingPresetIdForImage(path);
        benchmark::DoNotOptimize(film);
    }
    state.SetLabel(std::string(labelOf(int(state.range(0)))) + " -> " + (film.isEmpty() ? "none" : film.toStdString()));
}
BENCHMARK(filmOfFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The full metadata read (size, container, white balance, EXIF) and the film from it.
void filmOfFullMetadata(benchmark::State& state)
{
    const std::string& path = inputOf(int(state.range(0)));
    for (auto _ : state) {
        Qov::ImageStatus status;
        const auto metadata = Qov::Metadata::LoadMetadata(path, status);
        benchmark::DoNotOptimize(metadata ? Qov::Metadata::GetNativeCameraRendering(*metadata) : std::nullopt);
    }
    state.SetLabel(labelOf(int(state.range(0))));
}
BENCHMARK(filmOfFullMetadata)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
