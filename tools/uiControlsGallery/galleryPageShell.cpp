// The "shell" page: the shared widget kit of the settings panel and the
// main window.

#include "galleryPages.h"

#include <actionableMenu/ActionableMenu.h>
#include <uiControls/AppendComboCtrl/AppendCombo.h>
#include <uiControls/AspectRatioWidget.h>
#include <utilsWidgets/widgets/ElidedComboBox.h>
#include <uiControls/FileBrowserButton.h>
#include <uiControls/GroupBox.h>
#include <uiControls/ProgressBar.h>
#include <uiControls/Slider.h>
#include <uiControls/TabWidget.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a checkable group with an empty vertical layout and puts it into the parent's layout, if
// the parent has one. Because each group gets its layout here, a group returned by this function
// can itself be the parent of further groups and sliders.
template <class TGroup>
TGroup* makeGroup(QWidget* parent, const QString& name, const QString& title, bool unfolded)
{
    auto* group = new TGroup(parent);
    group->setObjectName(name);
    group->setTitle(title);
    // Animation is off while the starting state is applied, so that the group takes it at once and
    // is not caught halfway; it is switched on again for later changes.
    group->enableCollapseExpandAnimation(false);
    group->setCheckable(true);
    auto* layout = new QVBoxLayout(group);
    // The top margin equals the header height, which keeps the first child below the header.
    layout->setContentsMargins(8, GroupBox::kHeaderHeight, 4, 4);
    layout->setSpacing(2);
    group->setChecked(unfolded);
    group->enableCollapseExpandAnimation(true);
    // A parent without a layout gets the group as a plain child widget that nothing positions, so
    // the parent's layout has to be installed before this call.
    if (parent && parent->layout())
        parent->layout()->addWidget(group);
    return group;
}

// Adds a slider to a group that already has a layout. The int range and value are on the visual
// scale; logicFrom and logicTo describe the same span in the slider's own type and stay 0 for the
// integer sliders on this page.
template <class TSlider, typename T>
TSlider* addSlider(GroupBox* group, const QString& name, const QString& label, int from, int to, int value,
                   T logicFrom = 0, T logicTo = 0)
{
    auto* slider = new TSlider(group);
    slider->setObjectNames(name);
    TSliderParams<T> params;
    params.label = label;
    params.visualFrom = from;
    params.visualTo = to;
    // The default is the middle of the visual range: 0 for -200 to 200, 50 for 0 to 100, 180 for 0
    // to 360. An odd sum is cut towards zero by the integer division.
    params.defaultValue = (from + to) / 2;
    params.logicFrom = logicFrom;
    params.logicTo = logicTo;
    slider->sliderData().init(params);
    slider->setVisualValue(value, false);
    slider->resetButton()->show();
    // Must come after init() and setVisualValue(), since isChanged() is asked once here and a
    // later change of value would not repeat this call.
    slider->resetButton()->setPainted(slider->isChanged());
    group->layout()->addWidget(slider);
    return slider;
}

// Builds all its widgets in the constructor and keeps pointers only to those that
// prepareScreenshot() has to bring into a special state.
class CShellPage : public CGalleryPage
{
public:
    CShellPage()
    {
        auto* columns = new QHBoxLayout(this);
        columns->setContentsMargins(8, 8, 8, 8);
        columns->setSpacing(16);
        // The 3:2 stretch yields to minimum sizes. At a page width of 900, 868 pixels remain after
        // margins and spacing; the right column's share would be about 347, less than the 380 its
        // tab widget asks for, so it gets more than its share.
        columns->addWidget(makePalettes(), 3);
        columns->addLayout(makeOthers(), 2);
    }

    void prepareScreenshot() override
    {
        // The bubble shows over the focused slider; the hover marker over the
        // palette under the mouse; the reset arrow beside changed sliders.
        window()->activateWindow();
        m_focusedSlider->innerSlider()->setFocus();
        // Hover and enter are sent straight to the widgets, so the picture does not depend on
        // where the real mouse is. sendEvent() delivers before it returns and does not take
        // ownership, which is why events on the stack will do.
        QHoverEvent hover(QEvent::HoverEnter, QPointF(10, 10), QPointF(10, 10), QPointF(-1, -1));
        QApplication::sendEvent(m_focusedSlider->innerSlider(), &hover);
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(m_hoveredGroup, &enter);
        m_hoveredGroup->resetButton()->setPainted(true);
        // popup() returns at once, unlike exec(), so the timer below can still be started. The
        // point is the label's lower left corner in screen coordinates, which makes the menu drop
        // down from the label.
        m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
        // The pause lets the event loop show the menu and the bubble before they are checked. With
        // the page as context, the call is dropped if the page is destroyed first.
        QTimer::singleShot(150, this, [this] {
            m_menu->setActiveAction(m_linkedEntry);
            const CBubbleWidget* bubble = m_focusedSlider->innerSlider()->bubble();
            // A missing or hidden bubble, or a closed menu, reports false, which main() turns into
            // an error exit instead of an incomplete picture.
            emit readyForScreenshot(bubble && bubble->isVisible() && m_menu->isVisible());
        });
    }

private:
    // Builds the scrolling column of nested groups. The content's layout is created before the
    // first makeGroup() call, which relies on it. The area is returned without a parent and gets
    // one when the constructor adds it to the page's layout.
    QWidget* makePalettes()
    {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setMinimumWidth(430);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("galleryPanel"));
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto* development = makeGroup<TopLevelGroupBox>(content, QStringLiteral("development"),
                                                        QStringLiteral("Development"), true);
        auto* exposure = makeGroup<CGroupBox>(development, QStringLiteral("exposure"), QStringLiteral("Exposure"),
                                              true);
        exposure->setEnableButtonPressed(true);
        // The 400 visual steps span 4.0 logical units, 0.01 each, so in proportion the starting
        // position 75 stands for 0.75.
        m_focusedSlider = addSlider<CFloatSlider, double>(exposure, QStringLiteral("exposureValue"),
                                                          QStringLiteral("Exposure"), -200, 200, 75, -2.0, 2.0);
        m_focusedSlider->setBubbleParent(content);
        addSlider<CIntegerSlider, int>(exposure, QStringLiteral("contrast"), QStringLiteral("Contrast"), -100, 100,
                                       -40);
        // Its value 50 is also the default, (0 + 100) / 2, so this slider starts at its default,
        // while contrast starts at -40 with a default of 0.
        auto* highlights = addSlider<CIntegerSlider, int>(exposure, QStringLiteral("highlights"),
                                                          QStringLiteral("Highlights"), 0, 100, 50);
        highlights->setLargeGroove();

        auto* colour = makeGroup<CGroupBox>(development, QStringLiteral("colour"), QStringLiteral("Colour"), true);
        m_hoveredGroup = colour;
        auto* tint = addSlider<CIntegerSlider, int>(colour, QStringLiteral("tint"), QStringLiteral("Tint"), -100, 100,
                                                    20);
        tint->setGrooveFill(Slider::ThreeColours);
        // Green, grey and magenta, with the neutral grey in the middle, where the tint is 0.
        tint->setGrooveColors(QColor(0x3c, 0xa0, 0x46), QColor(0x80, 0x80, 0x80), QColor(0xb4, 0x46, 0xb4));
        auto* toning = makeGroup<GroupBox>(colour, QStringLiteral("toning"), QStringLiteral("Toning"), true);
        toning->setEnableButtonPressed(true);
        auto* hue = addSlider<CIntegerSlider, int>(toning, QStringLiteral("toningHue"), QStringLiteral("Hue"), 0, 360,
                                                   30);
        hue->setGrooveFill(Slider::HueSpectrum);
        auto* saturation = addSlider<CIntegerSlider, int>(toning, QStringLiteral("toningSaturation"),
                                                          QStringLiteral("Saturation"), 0, 100, 60);
        saturation->setGrooveFill(Slider::SaturationRamp);
        // The same 30 degrees at which the hue slider starts, as a fraction of the circle: 30 /
        // 360 is about 0.083. It is a fixed number here and for lightness, so a new starting hue
        // has to be entered in all three places.
        saturation->setGrooveHue(30.0 / 360.0);
        auto* lightness = addSlider<CIntegerSlider, int>(toning, QStringLiteral("toningLightness"),
                                                         QStringLiteral("Lightness"), 0, 100, 50);
        lightness->setGrooveFill(Slider::LightnessRamp);
        lightness->setGrooveHue(30.0 / 360.0);

        makeGroup<CGroupBox>(development, QStringLiteral("grain"), QStringLiteral("Grain"), false);
        makeGroup<CGroupBox>(development, QStringLiteral("vignette"), QStringLiteral("Vignetting"), false);
        layout->addStretch();
        // The scroll area takes ownership of the content, which should have its layout by then.
        area->setWidget(content);
        return area;
    }

    // Returns a layout without a parent; its widgets become children of the page only when the
    // constructor adds it to the page's own layout. The menu and its action are not in the layout,
    // so they are given the page as parent directly.
    QVBoxLayout* makeOthers()
    {
        auto* layout = new QVBoxLayout;
        layout->setSpacing(10);

        auto* lenses = new CElidedComboBox;
        lenses->enableElidedToolTips();
        lenses->addItems({QStringLiteral("Standard zoom lens 24-70 mm with a very long name that is cut"),
                          QStringLiteral("Prime 50 mm")});
        // Far narrower than the first entry, so the column may shrink the box until the text has
        // to be cut.
        lenses->setMinimumWidth(50);
        layout->addWidget(new QLabel(QStringLiteral("Elided combo box")));
        layout->addWidget(lenses);
        layout->addWidget(new ElidedLabel(QStringLiteral("An elided label whose text is longer than its room")));

        auto* ratios = new ARWidget;
        ratios->setAspectRatios({{QStringLiteral("Preserve"), 0.0},
                                 {QStringLiteral("16/9"), 16.0 / 9.0},
                                 {QStringLiteral("3/2"), 1.5},
                                 {QStringLiteral("1/1"), 1.0}});
        // The same literal as the 3/2 entry above, and one that a double holds exactly.
        ratios->setCurrentAspectRatio(1.5);
        layout->addWidget(new QLabel(QStringLiteral("Aspect ratio")));
        layout->addWidget(ratios);

        auto* names = new AppendComboWidget({{QStringLiteral("Portrait"), 1}, {QStringLiteral("landscape"), 2}},
                                            QStringLiteral("Add a name..."));
        layout->addWidget(new QLabel(QStringLiteral("Append combo")));
        layout->addWidget(names);

        auto* progress = new CProgressBar;
        // Three eighths, or 37.5 %.
        progress->setProgress(3 * 1024 * 1024, 8 * 1024 * 1024);
        progress->setFixedHeight(18);
        layout->addWidget(progress);

        auto* browser = new CFileBrowserButton;
        browser->setPrimaryText(QStringLiteral("Pictures"));
        browser->setSecondaryText(QStringLiteral("Change"));
        browser->setChecked(true);
        browser->setMinimumSize(240, 32);
        browser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(browser);

        auto* tabs = new TabWidget;
        tabs->addTab(new QWidget, QStringLiteral("General"));
        tabs->addTab(new QWidget, QStringLiteral("Saving"));
        tabs->addTab(new QWidget, QStringLiteral("Updates"));
        // The tab pages are empty and ask for no room of their own, hence the explicit minimum.
        tabs->setMinimumSize(380, 90);
        layout->addWidget(tabs);

        m_menuButton = new QLabel(QStringLiteral("File"));
        m_menu = new CActionableMenu(this);
        auto* open = new QAction(QStringLiteral("Open..."), this);
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        QMenu* recent = m_menu->addActionableMenu(open);
        recent->addAction(QStringLiteral("Lake.jpg"));
        // This is the action that stands for the submenu, not the open action passed in;
        // prepareScreenshot() makes it the active entry.
        m_linkedEntry = recent->menuAction();
        m_menu->addAction(QStringLiteral("Save"));
        m_menu->addAction(QStringLiteral("Print..."));
        layout->addWidget(m_menuButton);
        layout->addStretch();
        return layout;
    }

    // All five are set while the constructor runs and are used by prepareScreenshot() without a
    // null check, so both builder functions must keep assigning them. The widgets belong to their
    // Qt parents, not to these pointers.
    CFloatSlider* m_focusedSlider = nullptr;
    GroupBox* m_hoveredGroup = nullptr;
    CActionableMenu* m_menu = nullptr;
    QAction* m_linkedEntry = nullptr;
    QLabel* m_menuButton = nullptr;
};

// Initialised before main() runs, purely for the registration. Only the factory is stored then;
// the widgets have to wait for create(), because they need a QApplication.
const bool registered = CGalleryPages::add(QStringLiteral("shell"),
                                           [](const SGalleryOptions&) { return new CShellPage; });

} // namespace
