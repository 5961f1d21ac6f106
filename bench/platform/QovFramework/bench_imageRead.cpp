// Cost of the image calls a render and a file browser make: a file's format, a full decode
// through the framework, and reading a decoded image's pixels as the renderer does (16-bit RGB,
// float RGB, float linear RGB through the colour profile).

#include <Qov/ImageFramework.h>

#include <qovBuildTree.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string photo(const char* name)
{
    return QovBuildTree::path(QOV_TEST_DATA_DIR) + "/photos/" + name;
}

// The photo is decoded on the first call and kept until the process ends, so later calls return
// the same image at no cost.
const Qov::Image& decodedPhoto()
{
    static const Qov::Image* image = [] {
        Qov::ImageStatus status;
        return Qov::LoadFullImage(photo("canon_powershot_a85_orient8.jpg"), Qov::Dictionary(), status);
    }();
    return *image;
}

void fileFormatOfRaw(benchmark::State& state)
{
    const std::string path = photo("canon_eos_6d_linear.dng");
    for (auto _ : state)
        benchmark::DoNotOptimize(Qov::GetFileFormat(path));
}
BENCHMARK(fileFormatOfRaw)->Unit(benchmark::kMicrosecond);

void fullLoadJpeg(benchmark::State& state)
{
    const std::string path = photo("canon_powershot_a85_orient8.jpg");
    for (auto _ : state) {
        Qov::ImageStatus status;
        // Each pass gets an image of its own and must release it, or decoded pictures would pile
        // up in memory; the release is part of the measured time.
        Qov::Image* image = Qov::LoadFullImage(path, Qov::Dictionary(), status);
        benchmark::DoNotOptimize(image);
        if (image)
            image->Release();
    }
}
BENCHMARK(fullLoadJpeg)->Unit(benchmark::kMillisecond);

void readPixels(benchmark::State& state)
{
    // Fetched before the loop, so the one-time decode stays out of the figures.
    const Qov::Image& image = decodedPhoto();
    const auto format = static_cast<Qov::PixelFormat>(state.range(0));
    // Bytes per channel: 2 for RGB16, 4 for both float formats. Rows are packed without padding,
    // so a row of 100 pixels takes 600 or 1200 bytes.
    const size_t bytes = format == Qov::PixelFormat::RGB16 ? 2 : 4;
    const Qov::Rect whole(0, 0, image.Width(), image.Height());
    std::vector<uint8_t> out(size_t(image.Width()) * image.Height() * 3 * bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(image.ReadPixels(whole, format, out.data(), size_t(image.Width()) * 3 * bytes));
    // One item is one pixel, so the reported rate is pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * image.Width() * image.Height());
    state.SetLabel(format == Qov::PixelFormat::RGB16      ? "RGB16"
                   : format == Qov::PixelFormat::RGBFloat ? "RGBFloat"
                                                          : "LinearRGBFloat");
}
// The formats travel as integers and are cast back to PixelFormat in readPixels.
BENCHMARK(readPixels)
    ->Arg(int(Qov::PixelFormat::RGB16))
    ->Arg(int(Qov::PixelFormat::RGBFloat))
    ->Arg(int(Qov::PixelFormat::LinearRGBFloat))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
