// Paint time of one frame of the colour / black-and-white switch while its
// knob moves (400 x 70, the display's rate asks for well under 16 ms; the
// target is 2 ms) and of the toning colour table popup (target 10 ms).
//   bench_productControlsPaint            (offscreen unless a platform is set)

#include <widgetBenchmarkMain.h>
#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableDelegate.h>
#include <colorTable/dropdownTableModel.h>
#include <switchButton/animatedSwitchButton.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

class CFixedColorProvider : public AbstractColorDataProvider
{
public:
    ColorData colorData() const override { return ColorData(true, 32, 45, 100); }
};

void switchFrame(benchmark::State& state)
{
    AnimatedSwitchButton button;
    button.setMargin(10);
    button.setColorText(QStringLiteral("Color"));
    button.setBlackAndWhiteText(QStringLiteral("B&W"));
    button.resize(400, 70);
    QImage frame(400, 70, QImage::Format_ARGB32_Premultiplied);
    const int left = button.geometryOfParts().colorKnobX;
    const int right = button.geometryOfParts().bwKnobX;
    int step = 0;
    for (auto _ : state) {
        // A knob position of the move, as the animation sets it.
        button.onAnimationValueChanged(left + (step++ % (right - left + 1)));
        button.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(switchFrame)->Unit(benchmark::kMillisecond);

void colorTablePopup(benchmark::State& state)
{
    using Model = CDropdownTableModel;
    for (int i = 0; i < 6; ++i)
        Model::appendDefaultColorItem(QColor::fromHsl(i * 55, 110, 120), QStringLiteral("tip"), QStringLiteral("name"));
    for (int k = 0; k < 20; ++k)
        Model::appendCustomColorItem(k < 12 ? ColorData(true, -170 + 25 * k, 40, 100) : ColorData(), k + 1);
    QSize cellSize(24, 24);
    QTableView view;
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.setShowGrid(false);
    auto* model = new Model(&cellSize, &view);
    model->appendLabelRow(QStringLiteral("Custom colors"));
    model->setColorDataProvider(std::make_shared<CFixedColorProvider>());
    view.setModel(model);
    view.setItemDelegate(new CDropdownTableDelegate(&view));
    view.horizontalHeader()->setDefaultSectionSize(32);
    view.verticalHeader()->setDefaultSectionSize(32);
    view.resize(7 * 32 + 2, 5 * 32 + 2);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(colorTablePopup)->Unit(benchmark::kMillisecond);

} // namespace

QOV_WIDGET_BENCHMARK_MAIN()
