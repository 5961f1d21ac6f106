// Gallery page "product2": the colour / black-and-white switch, link and
// tool buttons with balloon menus, the workspace splitter, the fold tab over
// a small window, a flow layout of chips and the toning colour table.

#include "galleryPages.h"

#include <balloonMenu/balloonMenu.h>
#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableDelegate.h>
#include <colorTable/dropdownTableModel.h>
#include <flowLayout/flowLayout.h>
#include <foldWidget/animatedFoldWidget.h>
#include <foldWidget/foldWidgetOwner.h>
#include <linkButtons/vq5LinkButton.h>
#include <linkButtons/vq5ToolButton.h>
#include <splitter/editWorkspaceSplitter.h>
#include <switchButton/animatedSwitchButton.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A common prefix: adding "hover.svg" gives ":/icons/arrows/left-icon-hover.svg". The icon states
// differ only in that last part.
const QString kArrowIcons = QStringLiteral(":/icons/arrows/left-icon-");

// The other product page has a function of the same name; the unnamed namespaces keep the two
// apart at link time.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    return label;
}

// A small window for the fold tab: a picture area and a thin hot zone at its right.
class CFoldOwnerWindow : public QWidget, public IFoldWidgetOwner
{
public:
    explicit CFoldOwnerWindow(QWidget* parent)
        : QWidget(parent)
    {
        // A fixed size lets the children be placed by plain coordinates without a layout. The
        // picture area spans x = 10 to 238, and the hot zone fills the last 12 pixels, from 248 to
        // 260, over the full height.
        setFixedSize(260, 150);
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("background: #2e3a44;"));
        auto* picture = new QLabel(QStringLiteral("picture area"), this);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("color: #9fb3c4; background: #3b4a57;"));
        picture->setGeometry(10, 10, 228, 130);
        m_hotZone = new QWidget(this);
        m_hotZone->setStyleSheet(QStringLiteral("background: #1b1b1b;"));
        m_hotZone->setGeometry(248, 0, 12, 150);
    }

    // Lets the page hand the strip at the right edge to the fold widget; the owner window keeps
    // ownership.
    QWidget* hotZone() const { return m_hotZone; }
    // This window has neither a histogram nor a navigator, so both queries of the interface answer
    // no.
    bool isHistogramVisible() const override { return false; }
    bool isNavigatorVisible() const override { return false; }
    QPixmap renderArea(const QRect& area) override
    {
        // The pixmap has the size of the requested area, not of the window. render() puts the top
        // left of the area at (0, 0), so an area starting at x = 200 is not shifted inside the
        // result.
        QPixmap pixmap(area.size());
        // The children flag is needed for the picture label and the hot zone to appear; the window
        // background alone would give a plain surface.
        render(&pixmap, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return pixmap;
    }

private:
    QWidget* m_hotZone = nullptr;
};

// The colour the toning sliders would show.
class CFixedColorProvider : public AbstractColorDataProvider
{
public:
    // The same colour on each call, so the table does not depend on real toning sliders.
    ColorData colorData() const override { return ColorData(true, 32, 45, 100); }
};

// The constructor builds the controls through the make functions, some of which also fill the
// member pointers the screenshot sequence relies on. The colour table is the exception: it is
// created on first use by showColorTable, which both its button and prepareScreenshot call. No
// document engine is involved, so the controls only show their own behaviour.
class CProductControlsPage : public CGalleryPage
{
public:
    CProductControlsPage()
    {
        // Set on the page, so it reaches the link buttons in nested rows as well.
        setStyleSheet(QStringLiteral("CVQ5LinkButton { color: #c8c8c8; }"));
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(10);

        grid->addWidget(caption(QStringLiteral("Colour / B&W switch (click or drag)"), this), 0, 0, 1, 2);
        // One switch in each state, so both looks can be compared without a click.
        grid->addWidget(makeSwitch(false), 1, 0);
        grid->addWidget(makeSwitch(true), 1, 1);

        grid->addWidget(caption(QStringLiteral("Link buttons with balloon menus, tool buttons"), this), 2, 0, 1, 2);
        grid->addWidget(makeButtonsRow(), 3, 0, 1, 2);

        grid->addWidget(caption(QStringLiteral("Workspace splitter"), this), 4, 0);
        grid->addWidget(caption(QStringLiteral("Fold tab over a window (hover its right edge)"), this), 4, 1);
        grid->addWidget(makeSplitter(), 5, 0);
        grid->addWidget(makeFoldOwner(), 5, 1, Qt::AlignLeft);

        grid->addWidget(caption(QStringLiteral("Flow layout of chips"), this), 6, 0);
        grid->addWidget(caption(QStringLiteral("Toning colour table"), this), 6, 1);
        grid->addWidget(makeChips(), 7, 0);
        grid->addWidget(makeColorTableButton(), 7, 1, Qt::AlignLeft | Qt::AlignTop);
        // Row 8 is empty and takes the spare height. That pushes row 9 with the corner buttons
        // down to the lower edge of the page, where their menus have little room.
        grid->setRowStretch(8, 1);

        // Corner buttons: their menus meet the screen edges.
        grid->addWidget(makeMenuButton(QStringLiteral("Bottom left"), QStringLiteral("cornerBottomLeft")), 9, 0,
                        Qt::AlignLeft);
        m_cornerButton = makeMenuButton(QStringLiteral("Bottom right"), QStringLiteral("cornerBottomRight"));
        grid->addWidget(m_cornerButton, 9, 1, Qt::AlignRight);
    }

    void prepareScreenshot() override
    {
        // The switches first show where they stand; then the popups open.
        QTimer::singleShot(50, this, [this] {
            // The three pieces open in one go and are checked together later. The table is created
            // here if its button has not been used yet.
            showColorTable();
            // A click in code takes the same path as a user's click, so the menu opens by the
            // button's own logic.
            m_sortButton->click();
            m_foldWidget->startShowAnimation();
            // Gives the menu and the fold animation 450 ms to appear, half a second after
            // prepareScreenshot was called.
            QTimer::singleShot(450, this, [this] {
                // The table is a popup and can be closed by other window activity, so its
                // visibility is tested rather than assumed. The null test has to come first,
                // because m_colorTable is empty until the table is created.
                const bool ready = m_colorTable && m_colorTable->isVisible() && m_sortButton->isMenuVisible()
                                   && m_foldWidget->isVisible();
                emit readyForScreenshot(ready);
            });
        });
    }

private:
    QWidget* makeSwitch(bool blackAndWhite)
    {
        auto* button = new AnimatedSwitchButton(this);
        button->setObjectName(QStringLiteral("colorBWwidget"));
        button->setColorText(QStringLiteral("Color"));
        button->setBlackAndWhiteText(QStringLiteral("B&W"));
        button->setMargin(10);
        button->setFixedHeight(70);
        button->setMinimumWidth(300);
        // Only the black-and-white case needs a call; the other switch stays in its initial state.
        if (blackAndWhite)
            button->setBlackAndWhite();
        return button;
    }

    // Used for the sort, filter and corner buttons. They all get the same four entries, so the
    // differences on screen come from icons and position.
    CVQ5LinkButton* makeMenuButton(const QString& text, const QString& name)
    {
        auto* button = new CVQ5LinkButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(true);
        button->setHorizontalMargins(6, 6);
        const QStringList entries{QStringLiteral("Name"), QStringLiteral("Date taken"), QStringLiteral("File size"),
                                  QStringLiteral("Rating")};
        for (const QString& entry : entries) {
            // The button is the parent of its actions, so they are deleted with it.
            auto* action = new QAction(entry, button);
            action->setCheckable(true);
            // Exactly one entry starts checked, the second one, "Date taken", which gives the
            // highlight set below something to show.
            action->setChecked(entry == entries.at(1));
            button->addAction(action);
        }
        button->setMenuCheckedHighlight();
        // The entries are plain actions of the button and no QMenu is built here. This switch
        // allows the button to present them as a balloon.
        button->setAllowBalloonMenuMode(true);
        return button;
    }

    // Besides returning the row it sets m_sortButton, which prepareScreenshot dereferences without
    // a test, so the row must be built in the constructor.
    QWidget* makeButtonsRow()
    {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        m_sortButton = makeMenuButton(QStringLiteral("Sort by"), QStringLiteral("fileBrowserSortButton"));
        m_sortButton->setIconFiles(kArrowIcons + QStringLiteral("default.svg"),
                                   kArrowIcons + QStringLiteral("hover.svg"), QString(),
                                   kArrowIcons + QStringLiteral("onpressed.svg"));
        m_sortButton->setIconSize(QSize(16, 16));
        m_sortButton->setSpacing(6);
        // makeMenuButton creates its button as a child of the page; adding it to this layout moves
        // it into the row.
        layout->addWidget(m_sortButton);
        layout->addWidget(makeMenuButton(QStringLiteral("Filter"), QStringLiteral("filterButton")));

        auto* back = new CVQ5ToolButton(kArrowIcons + QStringLiteral("default.svg"),
                                        kArrowIcons + QStringLiteral("hover.svg"),
                                        kArrowIcons + QStringLiteral("onpressed.svg"), row);
        auto* backAction = new QAction(QStringLiteral("Back"), back);
        // The tooltip is set on the action, and the button takes it over with the default action.
        backAction->setToolTip(QStringLiteral("Back to presets"));
        back->setDefaultAction(backAction);
        layout->addWidget(back);

        auto* held = new CVQ5ToolButton(kArrowIcons + QStringLiteral("default.svg"),
                                        kArrowIcons + QStringLiteral("hover.svg"),
                                        kArrowIcons + QStringLiteral("onpressed.svg"), row);
        // The three tool buttons use the same icon files, so normal, pressed and disabled stand
        // side by side and differ only by state.
        held->markAsPressed();
        layout->addWidget(held);

        auto* disabled = new CVQ5ToolButton(kArrowIcons + QStringLiteral("default.svg"),
                                            kArrowIcons + QStringLiteral("hover.svg"),
                                            kArrowIcons + QStringLiteral("onpressed.svg"), row);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        layout->addStretch(1);
        return row;
    }

    QWidget* makeSplitter()
    {
        auto* splitter = new CEditWorkspaceSplitter(this);
        splitter->setObjectName(QStringLiteral("splitterSettings"));
        splitter->setHandleWidth(12);
        splitter->setStyleSheet(QStringLiteral("QSplitter, QSplitter::handle { background-color: #1b1b1b; }"));
        // A local helper because both panes differ only in text and colour. The splitter is
        // captured by value, as a pointer, and becomes the parent of each label.
        auto pane = [splitter](const QString& text, const char* colour) {
            auto* label = new QLabel(text, splitter);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: #c0c0c0; background: %1;").arg(QLatin1String(colour)));
            return label;
        };
        // The order decides which pane is resized below: "settings" is added last, so it is the
        // last section.
        splitter->addWidget(pane(QStringLiteral("picture"), "#262626"));
        splitter->addWidget(pane(QStringLiteral("settings"), "#303030"));
        splitter->setIcon(QStringLiteral(":/icons/side_bars/ellipse.svg"));
        splitter->setFixedSize(380, 150);
        // Put off until the event loop runs, when the splitter has its real size. Of the 380
        // pixels, 12 go to the handle and 130 to the settings pane, which leaves about 238 for the
        // picture. If the splitter is destroyed first, the call is dropped.
        QTimer::singleShot(0, splitter, [splitter] { splitter->resizeLastSection(130); });
        return splitter;
    }

    QWidget* makeFoldOwner()
    {
        auto* owner = new CFoldOwnerWindow(this);
        // The owner is passed to the fold widget, which can use it through IFoldWidgetOwner. Its
        // constructor has already created the hot zone handed over on the next line.
        m_foldWidget = new CAnimatedFoldWidget(owner);
        m_foldWidget->setHotZoneWidget(owner->hotZone(), QStringLiteral(":/icons/side_bars/settingsAnimation.png"));
        return owner;
    }

    QWidget* makeChips()
    {
        auto* area = new QWidget(this);
        area->setFixedSize(380, 90); // three rows of chips
        auto* flow = new CFlowLayout(8, 5);
        // The area takes ownership of the layout, which was created without a parent.
        area->setLayout(flow);
        const QStringList chips{
            QStringLiteral("Colour"),   QStringLiteral("Black & white"), QStringLiteral("Slide"),
            QStringLiteral("Negative"), QStringLiteral("Instant"),       QStringLiteral("Favourites"),
            QStringLiteral("Cinema"),   QStringLiteral("Expired"),       QStringLiteral("Cross process"),
            QStringLiteral("Portrait"), QStringLiteral("Landscape")};
        // Each label is as wide as its text and padding ask for, so the chips differ in width and
        // show how the layout breaks its rows.
        for (const QString& chip : chips) {
            auto* label = new QLabel(chip, area);
            label->setStyleSheet(QStringLiteral("color: #d8d8d8; background: #3a3a3a; border: 1px solid #555555;"
                                                "border-radius: 9px; padding: 2px 10px;"));
            flow->addWidget(label);
        }
        return area;
    }

    QWidget* makeColorTableButton()
    {
        // The lists are filled now, so they are ready before showColorTable creates the first
        // model.
        fillColorLists();
        // Also serves as the reference point for the popup, so it has to exist before
        // showColorTable is called.
        m_tableAnchor = new CVQ5LinkButton(this);
        m_tableAnchor->setText(QStringLiteral("Toning colour"));
        connect(m_tableAnchor, &QAbstractButton::clicked, this, [this] { showColorTable(); });
        return m_tableAnchor;
    }

    static void fillColorLists()
    {
        using Model = CDropdownTableModel;
        // The lists belong to the model class, not to one model, and outlive this page. Without
        // this test a second page in the same process would append the colours again.
        if (!Model::defaultColorItems().isEmpty())
            return;
        const QList<std::pair<QColor, QString>> builtIn{
            {QColor(112, 128, 144), QStringLiteral("Iron")}, {QColor(196, 160, 96), QStringLiteral("Sepia")},
            {QColor(88, 120, 176), QStringLiteral("Cyan")},  {QColor(176, 96, 120), QStringLiteral("Rose")},
            {QColor(120, 150, 96), QStringLiteral("Moss")},  {QColor(200, 140, 60), QStringLiteral("Amber")}};
        for (const auto& [color, name] : builtIn)
            Model::appendDefaultColorItem(color, name, name);
        const QList<ColorData> custom{ColorData(true, 150, 40, 100), ColorData(true, -120, 60, 100),
                                      ColorData(true, 20, -30, 100), ColorData(true, -60, 80, 100),
                                      ColorData(true, 95, 20, 100),  ColorData(true, -170, 55, 100),
                                      ColorData(true, 60, 70, 100)};
        // Fills 20 slots numbered from 1. The first seven take the colours above, so k = 6 becomes
        // slot 7 with the last of them; k = 7 to 19 give slots 8 to 20 with a default-constructed
        // ColorData.
        for (int k = 0; k < 20; ++k)
            Model::appendCustomColorItem(k < custom.size() ? custom.at(k) : ColorData(), k + 1);
    }

    void showColorTable()
    {
        // Built once and reused afterwards; later calls only move the table and show it again.
        if (!m_colorTable) {
            m_colorTable = new QTableView(this);
            // Makes the child a window of its own that closes on a click outside, while the page
            // still owns it. Changing the flags leaves it hidden, so show() at the end is needed.
            m_colorTable->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
            m_colorTable->setStyleSheet(
                QStringLiteral("QTableView { background: #2b2b2b; border: 1px solid #111111; color: #bbbbbb; }"));
            m_colorTable->horizontalHeader()->hide();
            m_colorTable->verticalHeader()->hide();
            m_colorTable->setShowGrid(false);
            m_colorTable->setMouseTracking(true);
            m_colorTable->setSelectionMode(QAbstractItemView::SingleSelection);
            m_colorTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // No scroll bars are needed because the table is sized below to hold exactly its rows
            // and columns. A bar would also take space from the cells.
            m_colorTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The model gets the address of m_cellSize, so that member must stay in place as long
            // as the table exists. The table owns the model.
            auto* model = new CDropdownTableModel(&m_cellSize, m_colorTable);
            model->appendLabelRow(QStringLiteral("Custom colors"));
            model->setColorDataProvider(std::make_shared<CFixedColorProvider>());
            model->setFreeSpaceAvailable(true);
            m_colorTable->setModel(model);
            m_colorTable->setItemDelegate(new CDropdownTableDelegate(m_colorTable));
            // Each cell gets 8 extra pixels around its swatch: 24 + 8 = 32 in both directions.
            m_colorTable->horizontalHeader()->setDefaultSectionSize(m_cellSize.width() + 8);
            m_colorTable->verticalHeader()->setDefaultSectionSize(m_cellSize.height() + 8);
            // Applies the style sheet now instead of at the first show, so the frame width read
            // next already reflects the border set there.
            m_colorTable->ensurePolished();
            const int frame = 2 * m_colorTable->frameWidth();
            // The header lengths are the sums of all sections, so model and section sizes must be
            // set first. Ten columns of 32 pixels, for example, with a frame of 1 pixel on each
            // side give a width of 322.
            m_colorTable->setFixedSize(m_colorTable->horizontalHeader()->length() + frame,
                                       m_colorTable->verticalHeader()->length() + frame);
        }
        // Worked out on each call, because the page may have moved since the last one. A popup is
        // placed in screen coordinates, hence mapToGlobal; the table opens 2 pixels below the
        // button.
        m_colorTable->move(m_tableAnchor->mapToGlobal(QPoint(0, m_tableAnchor->height() + 2)));
        m_colorTable->show();
    }

    QSize m_cellSize{24, 24};
    // Turns null by itself if the table is destroyed, so showColorTable would build a new one
    // instead of using a stale pointer.
    QPointer<QTableView> m_colorTable;
    CVQ5LinkButton* m_tableAnchor = nullptr;
    CVQ5LinkButton* m_sortButton = nullptr;
    CVQ5LinkButton* m_cornerButton = nullptr;
    CAnimatedFoldWidget* m_foldWidget = nullptr;
};

// The options are part of the factory signature but play no role on this page, so the parameter
// has no name.
CGalleryPage* makeProductControlsPage(const SGalleryOptions&)
{
    return new CProductControlsPage();
}

// Runs during static initialization, so the page is known by its name before main starts. The
// constant exists for this side effect.
const bool registered = CGalleryPages::add(QStringLiteral("product2"), &makeProductControlsPage);

} // namespace
