// Renders one photograph with every film rendering of FilmLooks.lua into one
// labelled PNG, grouped by family.
//
//   film_contact_sheet [--grain] [--columns N] [--cell W] [--only family] [-o out.png] [photo]
//
// Defaults: the test photograph and film_contact_sheet.png in the current
// folder. With --grain each rendering also gets its own grain, as a 100 %
// crop of a 4000-pixel-wide picture would show it.

#include "toolPaths.h"

#include <qovBuildTree.h>

#include <QovFilmOps/filmLooks.h>
#include <QovFilmOps/filmRenderingOperation.h>
#include <QovFilmOps/grainOperation.h>

#include <QovCodecs/codecs.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sRGB curve to linear light for a value in 0..1: a straight line near black, a power curve
// above it. An 8-bit 128 comes in as 0.502 and gives about 0.216.
float decode(float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
// The inverse of decode, as an 8-bit level: 0.216 gives 128 again. The clamp comes first, so
// negative values and highlights above 1 end at 0 and 255 instead of wrapping around in the pixel.
int encode(float x)
{
    x = std::clamp(x, 0.f, 1.f);
    const float v = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.f / 2.4f) - 0.055f;
    return int(std::lround(v * 255.f));
}

// The photograph in linear Rec. 2020 (the working space), box-filtered down to at most cellWidth wide.
bool loadPhoto(const std::string& path, int cellWidth, int& width, int& height, std::vector<float>& rgb)
{
    Qov::Codecs::CImageBuffer image;
    Qov::Codecs::CMetadata metadata;
    const auto status = Qov::Codecs::loadFull(path, {}, image, metadata);
    // Colour needs three channels. A fourth one, such as alpha, is accepted and skipped by the
    // indexing below.
    if (!status.ok() || image.channels < 3) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), status.message.c_str());
        return false;
    }
    // A whole-number factor, rounded up so that the result fits the cell: 4000 pixels into 240
    // gives 17 and a width of 235. The last 5 columns, which fill no whole block, are left out. A
    // photo narrower than the cell keeps its size with factor 1.
    const int factor = std::max(1, int(std::ceil(double(image.width) / cellWidth)));
    width = int(image.width) / factor;
    height = int(image.height) / factor;
    rgb.assign(size_t(width) * height * 3, 0.f);
    const double maxValue = image.bitsPerSample > 8 ? 65535. : 255.;
    // Stops at height * factor, not at the image height, so y / factor stays below height and the
    // sums stay inside rgb.
    for (int y = 0; y < height * factor; ++y) {
        const uint8_t* row = image.row(uint32_t(y));
        for (int x = 0; x < width * factor; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = size_t(x) * image.channels + c;
                const double v = image.bitsPerSample > 8 ? reinterpret_cast<const uint16_t*>(row)[i] : row[i];
                // Decodes before summing, so the average is taken in linear light. A black and a
                // white pixel average to 0.5, which is shown as 188; averaging the stored values
                // would give a darker 128.
                rgb[(size_t(y / factor) * width + x / factor) * 3 + c] += decode(float(v / maxValue));
            }
    }
    for (float& v : rgb)
        v /= float(factor * factor);
    // Into the engine's working space (linear Rec. 2020), where the looks are made to work.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // All three channels are copied first, because each output row needs the old values of all
        // of them. Each matrix row adds up to 1, so neutral greys stay neutral.
        const float r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        rgb[i] = 0.6274f * r + 0.3293f * g + 0.0433f * b;
        rgb[i + 1] = 0.0691f * r + 0.9195f * g + 0.0114f * b;
        rgb[i + 2] = 0.0164f * r + 0.0880f * g + 0.8956f * b;
    }
    return true;
}

// A working-space (linear Rec. 2020) pixel as an sRGB colour.
QRgb displayed(const float* p)
{
    // Undoes the matrix at the end of loadPhoto. Colours outside sRGB come out below 0 or above 1
    // here, and encode clamps them.
    const float r = 1.6605f * p[0] - 0.5876f * p[1] - 0.0728f * p[2];
    const float g = -0.1246f * p[0] + 1.1329f * p[1] - 0.0083f * p[2];
    const float b = -0.0182f * p[0] - 0.1006f * p[1] + 1.1187f * p[2];
    return qRgb(encode(r), encode(g), encode(b));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object, which picks its platform plug-in as it is
    // constructed. The application itself is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool withGrain = false;
    int columns = 8;
    int cellWidth = 240;
    std::string only;
    std::string outPath = "film_contact_sheet.png";
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: film_contact_sheet [--grain] [--columns N] [--cell W] [--only family] [-o out.png] "
                        "[photo]\nRenders the photo with every film rendering (or those of one family) into a "
                        "labelled sheet.\n");
            return 0;
        }
        // An option with a value matches only when another argument follows. A trailing
        // "--columns" therefore falls through to the '-' branch and is reported as a missing
        // value. atoi gives 0 for text that is no number, which the lower limits turn into 1
        // column or 32 pixels; columns is a divisor later on.
        if (arg == "--grain")
            withGrain = true;
        else if (arg == "--columns" && i + 1 < argc)
            columns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cell" && i + 1 < argc)
            cellWidth = std::max(32, std::atoi(argv[++i]));
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (arg.empty() || arg[0] == '-') {
            std::fprintf(stderr, "film_contact_sheet: unknown option or missing value: %s (see --help)\n", arg.c_str());
            return 3;
        } else
            positional.push_back(arg);
    }
    if (positional.size() > 1) {
        std::fprintf(stderr, "film_contact_sheet: one photo at most (see --help)\n");
        return 3;
    }
    const std::string photo = positional.size() > 0 ? positional[0] : QovBuildTree::path(QOV_DEFAULT_PHOTO);
    QString tried;
    // Comes after the application object, since the search starts from the program's own folder.
    const std::string dataDir = QovTools::engineDataFolder(&tried).toStdString();
    if (dataDir.empty()) {
        std::fprintf(stderr, "film_contact_sheet: no engine data (lsn.gpa, FilmLooks.lua) in %s\n", qPrintable(tried));
        return 2;
    }
    const std::string looksPath = dataDir + "/FilmLooks.lua";

    std::string error;
    const auto looks = Qov::Film::CFilmLooks::load(looksPath, &error);
    if (!looks) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int width = 0, height = 0;
    std::vector<float> picture;
    if (!loadPhoto(photo, cellWidth, width, height, picture))
        return 1;

    // Group by family, the original first.
    std::vector<const Qov::Film::CFilmLook*> order;
    // The pointers refer to entries held by looks, so looks has to stay alive and unchanged until
    // the sheet is drawn.
    for (const auto& [id, look] : looks->looks())
        if (only.empty() || look.family == only)
            order.push_back(&look);
    static const std::vector<std::string> families = {"digital", "cinematic", "slide", "instant", "negative", "bw"};
    // The position in the list above. A family that is not listed gets 6, one past the last index,
    // and so sorts behind the known ones.
    auto rank = [](const std::string& family) {
        return int(std::find(families.begin(), families.end(), family) - families.begin());
    };
    if (order.empty()) {
        std::string known;
        for (const std::string& family : families)
            known += (known.empty() ? "" : ", ") + family;
        std::fprintf(stderr, "film_contact_sheet: no film rendering of the family \"%s\" (families: %s)\n",
                     only.c_str(), known.c_str());
        return 3;
    }
    // Stable, so looks of one family keep the order in which the table lists them.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return rank(a->family) < rank(b->family); });

    const int labelHeight = 30;
    // One more than the looks, for the untouched photo in cell 0. The row count rounds up: 61
    // cells in 8 columns need 8 rows.
    const int cells = int(order.size()) + 1;
    const int rows = (cells + columns - 1) / columns;
    QImage sheet(columns * (width + 4), rows * (height + labelHeight + 4), QImage::Format_RGB32);
    sheet.fill(QColor(24, 24, 24));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(230, 230, 230));

    const Qov::CImageInfo info{false, width, height};
    std::vector<float> out(picture.size());
    for (int cell = 0; cell < cells; ++cell) {
        std::string label = "Original";
        // A fresh copy for each cell, because the operations below work in place and would
        // otherwise stack one look on another. The view is made after the copy and points into it;
        // its stride counts floats, not bytes.
        out = picture;
        Qov::CTileView view{out.data(), width, height, std::ptrdiff_t(width) * 3, 0, 0, 1.0};
        if (cell > 0) {
            const Qov::Film::CFilmLook& look = *order[size_t(cell - 1)];
            label = look.family + ": " + look.id + "\n" + look.name;
            Qov::Dictionary params;
            params.SetValueForKey("ColorRenderingType", Qov::Value(look.id));
            Qov::Film::CFilmRenderingOperation rendering(looksPath, dataDir + "/lsn.gpa");
            // A look that cannot be prepared ends the whole run, and no sheet is written.
            if (!rendering.prepare(params, info)) {
                std::fprintf(stderr, "%s: %s\n", look.id.c_str(), rendering.lastError().c_str());
                return 1;
            }
            rendering.process(view, view);
            if (withGrain) {
                // Added to the same dictionary, so the grain operation also sees which rendering
                // is current. It is prepared for 4000 x 3000 instead of the tile size, which keeps
                // the grain at the scale of the large picture. If it cannot be prepared, the cell
                // stays without grain.
                params.SetValueForKey("GrainType", Qov::Value("CurrentColorRendering"));
                Qov::Film::CGrainOperation grain(dataDir + "/lsn.gpa", looksPath);
                if (grain.prepare(params, {false, 4000, 3000}))
                    grain.process(view, view);
            }
        }
        QImage tile(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                tile.setPixel(x, y, displayed(&out[(size_t(y) * width + x) * 3]));
            }
        // Each cell has a 2-pixel margin on every side. With tiles of 235 x 176 and 8 columns,
        // cell 9 lands in column 1, row 1, at (241, 212).
        const int cx = (cell % columns) * (width + 4) + 2;
        const int cy = (cell / columns) * (height + labelHeight + 4) + 2;
        painter.drawImage(cx, cy, tile);
        painter.drawText(QRect(cx, cy + height, width, labelHeight), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(label));
    }
    painter.end();
    if (!sheet.save(QString::fromStdString(outPath))) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %d renderings of %s\n", outPath.c_str(), cells - 1, photo.c_str());
    return 0;
}
