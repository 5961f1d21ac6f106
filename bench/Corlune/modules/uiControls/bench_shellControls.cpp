// What the settings panel pays for its widget kit at start-up: building 100
// float sliders (initialised through their slider data) and 25 nested
// palettes, then laying the panel out; and one repaint of a 400 x 30 slider.
// Budgets: building at most 50 ms, a repaint at most 0.5 ms.
//
// Usage: bench_shellControls [runs=9] [repaints=400]   (offscreen by default)

#include "benchMedian.h"

#include <uiControls/GroupBox.h>
#include <uiControls/Slider.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSliders = 100;
constexpr int kPalettes = 25;
// Counts the top-level palette itself: 25 / 5 gives 5 top-level palettes with 4 nested in each, so
// 20 holders and 100 / 20 = 5 sliders in each. Keep kPalettes a multiple of this, since the
// division drops a remainder, and keep this at 2 or more, or buildPanel has no holder to take a
// modulo by.
constexpr int kPalettesPerTopLevel = 5;

// The constructor installs the layout on the widget, which then owns it. The top margin keeps the
// children below the palette's header.
QVBoxLayout* makeLayout(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, GroupBox::kHeaderHeight, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// 5 top-level palettes with 4 palettes nested in each (25 in all), the
// sliders spread over the nested ones.
void buildPanel(QWidget* panel)
{
    auto* panelLayout = new QVBoxLayout(panel);
    std::vector<GroupBox*> holders;
    for (int top = 0; top < kPalettes / kPalettesPerTopLevel; ++top) {
        auto* topLevel = new TopLevelGroupBox(panel);
        topLevel->setObjectName(QStringLiteral("category%1").arg(top));
        makeLayout(topLevel);
        panelLayout->addWidget(topLevel);
        // Starts at 1 because the top-level palette is the first of its group.
        for (int i = 1; i < kPalettesPerTopLevel; ++i) {
            auto* palette = new CGroupBox(topLevel);
            palette->setObjectName(QStringLiteral("palette%1_%2").arg(top).arg(i));
            palette->setTitle(QStringLiteral("Palette"));
            palette->setCheckable(true);
            makeLayout(palette);
            topLevel->layout()->addWidget(palette);
            holders.push_back(palette);
        }
    }
    for (int i = 0; i < kSliders; ++i) {
        // Deals the sliders out in turn: 0, 20, 40, 60 and 80 land in the first nested palette, 1,
        // 21 and so on in the second.
        GroupBox* holder = holders[std::size_t(i) % holders.size()];
        auto* slider = new CFloatSlider(holder);
        slider->setObjectNames(QStringLiteral("slider%1").arg(i));
        TSliderParams<double> params;
        params.label = QStringLiteral("Adjustment %1").arg(i);
        params.visualFrom = -100;
        params.visualTo = 100;
        params.logicFrom = -1.0;
        params.logicTo = 1.0;
        slider->sliderData().init(params);
        holder->layout()->addWidget(slider);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin as it is built. A
    // platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's style and style sheets, as the panel is painted with them.
    QOV_ztnv7::addApplicationFonts();
    // The application takes ownership of the style.
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    QWidget window;
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    auto* windowLayout = new QVBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    const int repaints = argc > 2 ? std::atoi(argv[2]) : 400;

    std::vector<double> buildMs;
    std::vector<double> layoutMs;
    for (int run = 0; run < runs; ++run) {
        // Destroyed at the end of each run, after both times are taken, so the teardown is not
        // timed and the next run starts without the old panel.
        QWidget panel(&window);
        QElapsedTimer timer;
        timer.start();
        buildPanel(&panel);
        buildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        panel.resize(420, 900);
        // Lays the panel out at once; no event loop runs here to deliver a posted layout request.
        panel.layout()->activate();
        layoutMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    auto* slider = new CFloatSlider(&window);
    windowLayout->addWidget(slider);
    TSliderParams<double> params;
    params.visualFrom = -100;
    params.visualTo = 100;
    params.logicFrom = -1.0;
    params.logicTo = 1.0;
    slider->sliderData().init(params);
    slider->setVisualValue(60, false);
    slider->resetButton()->setVisible(false);
    window.resize(400, 30);
    // Showing the window applies its layout, so the inner slider has its final size before the
    // image is made to match it.
    window.show();
    Slider* inner = slider->innerSlider();
    QImage image(inner->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the slider is painted over what is there.
    image.fill(Qt::transparent);
    inner->render(&image); // loads the groove images once
    if (qEnvironmentVariableIsSet("QOV_BENCH_SAVE_SLIDER"))
        image.save(qEnvironmentVariable("QOV_BENCH_SAVE_SLIDER"));
    std::vector<double> repaintMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repaints; ++i)
            inner->render(&image);
        // The mean of one batch, so the median below is taken over batches: 400 repaints in 100 ms
        // count as 0.25 ms.
        repaintMs.push_back(double(timer.nsecsElapsed()) / 1e6 / repaints);
    }

    // The budgets are only printed beside the medians; going over one does not change the exit
    // code.
    std::printf("build %d float sliders + %d nested palettes: median %.2f ms (budget 50 ms)\n", kSliders, kPalettes,
                QovBench::median(buildMs));
    std::printf("first layout of that panel: median %.2f ms\n", QovBench::median(layoutMs));
    std::printf("one slider repaint at %d x %d: median %.4f ms (budget 0.5 ms)\n", inner->width(), inner->height(),
                QovBench::median(repaintMs));
    return 0;
}
