// mainWindowChromeDemo: the main window's chrome around stand-ins.
//   --state pinned     the tool bar pinned, the panel open (default)
//   --state menu       the main menu open
//   --state folded     the settings panel folded away
//   --state collapsed  the tool bar collapsed to its grip
//   --screenshot FILE  writes the screen to FILE once the state is reached, then quits

#include <mainWindow/MainMenuButton.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <mainWindow/SplitterAnimation.h>
#include <mainWindow/TopToolBar.h>
#include <mainWindow/TopToolBarAreas.h>
#include <mainWindow/TopToolBarStates.h>
#include <mainWindow/panelManagerHost.h>
#include <mainWindow/screenModeTexts.h>

#include <actionableMenu/ActionableMenu.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <snapshot/SnapshotButton.h>
#include <splitter/editWorkspaceSplitter.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/settings/temporarySettings.h>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The form's actions the chrome uses, with their menu texts.
const std::pair<const char*, const char*> kActions[] = {
    {"actionOpen", "Open..."},
    {"actionOpen_folder", "Open folder..."},
    {"actionSave", "Save"},
    {"actionSaveAs", "Save as..."},
    {"actionPrint", "Print..."},
    {"actionClose", "Close"},
    {"actionBatchProcessing", "Batch processing..."},
    {"action_Import_preset", "Import presets..."},
    {"actionExport_All_Presets", "Export all presets..."},
    {"actionExit", "Exit"},
    {"actionUndo", "Undo"},
    {"actionRedo", "Redo"},
    {"actionView_Settings", "Preferences..."},
    {"actionFullScreen", "Full screen"},
    {"actionShowHideAllPanels", "Hide controls"},
    {"actionShowHideToolbar", "Hide toolbar"},
    {"actionDisplayPresetsColumns", "Presets in two columns"},
    {"actionOnlineHelp", "Online help"},
    {"actionOnlineSupportAndResources", "Support and resources"},
    {"actionQov_Academy", "Learning"},
    {"actionVisitQovSite", "Visit our site"},
    {"actionQov_Hub", "Getting started"},
    {"actionCheckForUpdate", "Check for updates"},
    {"actionAbout", "About"},
    {"actionMinimizeFullscreenMode", "Show full screen"},
    {"actionCreatePreset", "Save settings as preset"},
    {"actionChangeView", "Change view"},
    {"actionFit", "Fit to window"},
    {"actionZoom_Default", "Actual pixels"},
    {"actionCrop", "Crop"},
    {"actionRotateRight", "Rotate"},
    {"actionHorizon", "Straighten"},
    {"actionActionOpenPrevFile", "Previous image"},
    {"actionReturnToFileBrowser", "Back to the browser"},
    {"actionActionOpenNextFile", "Next image"},
    {"actionNavigator", "Navigator"},
    {"actionShowHideHistogram", "Histogram"},
};

// A synthetic landscape standing in for the photo.
QPixmap standInPhoto(const QSize& size)
{
    // A new pixmap holds undefined pixels until the gradient fills it completely. The size must
    // not be empty, since a painter cannot work on a null pixmap; fitBars() checks that first.
    QPixmap photo(size);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x3c, 0x5a, 0x7d));
    sky.setColorAt(0.6, QColor(0xe8, 0xb0, 0x7a));
    painter.fillRect(photo.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf6, 0xe3, 0xa1));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.45), size.height() * 0.08, size.height() * 0.08);
    QPolygonF hills;
    hills << QPointF(0, size.height());
    // (x * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, which keeps the ridge between 0.62 and 0.68 of
    // the height: for x = 2 in a picture 900 high, y is 612. The two bottom corners close the
    // shape.
    for (int x = 0; x <= 10; ++x)
        hills << QPointF(size.width() * x / 10.0, size.height() * (0.62 + 0.06 * ((x * 7) % 5) / 4.0));
    hills << QPointF(size.width(), size.height());
    painter.setBrush(QColor(0x2d, 0x3b, 0x2a));
    painter.drawPolygon(hills);
    return photo;
}

// Window that holds the chrome and is also the host its managers ask about the program:
// CMainWindowPanelManager and CTopToolBarStates both receive the window itself. Apart from the
// tool bar zone, the host's answers are fixed, so the managers run without a photo, a file browser
// or a save in progress.
class CDemoWindow : public QWidget, public IPanelManagerHost, public ITopToolBarHost
{
public:
    // The actions come first, since the rest of the constructor looks them up by object name. The
    // panel manager comes last, when the widgets used by fitBars(), which
    // onSettingsPaneWidthChanged() calls, are in place.
    CDemoWindow()
    {
        setObjectName(QStringLiteral("mainWindowChromeDemo"));
        setWindowTitle(QStringLiteral("mainWindowChromeDemo"));
        for (const auto& [name, text] : kActions) {
            auto* action = new QAction(QString::fromLatin1(text), this);
            action->setObjectName(QString::fromLatin1(name));
        }
        action("actionShowHideAllPanels")->setShortcut(QKeySequence(Qt::Key_Tab));
        action("actionShowHideToolbar")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        action("actionUndo")->setShortcut(QKeySequence::Undo);
        action("actionRedo")->setShortcut(QKeySequence::Redo);
        action("actionSaveAs")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        action("actionOpen")->setShortcut(QKeySequence::Open);
        // A parent alone does not make a shortcut work: the action must also be added to a widget.
        // Added to the window, these keys work even while the menus and bars that show them are
        // hidden.
        for (const char* name : {"actionShowHideAllPanels", "actionShowHideToolbar", "actionFullScreen", "actionOpen",
                                 "actionUndo", "actionRedo", "actionMinimizeFullscreenMode"})
            addAction(action(name));
        CScreenModeTexts::updateFullScreenAction(action("actionFullScreen"), false);
        CScreenModeTexts::updateMinimizeFullscreenActionText(action("actionMinimizeFullscreenMode"), false);
        connect(action("actionExit"), &QAction::triggered, qApp, &QApplication::quit);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_menuBar = new CTopToolBar(this);
        m_menuBar->setObjectName(QStringLiteral("mainMenuToolBar"));
        m_menuBar->setIconSize(QSize(40, 40));
        m_toolBar = new QWidget;
        m_toolBar->setObjectName(QStringLiteral("widgetToolBar"));
        // Laid over the main menu bar by hand: a widget added with
        // QToolBar::addWidget would be shown again by the bar's own layout.
        m_toolBar->setParent(m_menuBar);
        layout->addWidget(m_menuBar);

        m_splitter = new CEditWorkspaceSplitter(this);
        m_preview = new QLabel;
        m_preview->setObjectName(QStringLiteral("previewWidget"));
        m_preview->setAlignment(Qt::AlignCenter);
        // An explicit minimum replaces the label's own minimum size hint, which grows with its
        // pixmap. Without it the splitter could not narrow the pane below the picture shown, and
        // fitBars() would not get to draw a narrower one.
        m_preview->setMinimumWidth(200);
        m_splitter->addWidget(m_preview);
        m_splitter->addWidget(createPanel());
        m_splitter->setCollapsible(0, false);
        layout->addWidget(m_splitter, 1);

        auto* snapshotButton = new SnapshotButton;
        auto* navigator = new CNavigatorPanel(this, true);
        navigator->hide();
        auto* histogram = new CHistogramWidget(this, true);
        histogram->hide();
        const TopToolBarContents contents =
            CTopToolBarAreas::build({this, m_toolBar, LaunchMode::Standalone, snapshotButton, navigator, histogram});
        m_captions = contents.captions;

        m_menuButton = new QToolButton(this);
        CMainMenuButton::markEditModeActions(this);
        m_recentFiles = new QMenu(this);
        m_recentFiles->addAction(QStringLiteral("1 Harbour at dusk.jpg"));
        m_recentFiles->addAction(QStringLiteral("2 Dunes.tif"));
        m_mainMenu = new CMainMenuButton(
            {this, m_menuButton, m_menuBar->iconSize(), false, createViewMenu(), m_recentFiles, new QMenu(this)});
        m_mainMenu->showForFileBrowser(false, m_toolBar);

        m_states = new CTopToolBarStates(this, m_toolBar, m_menuBar, nullptr, false, this);
        connect(m_mainMenu, &CMainMenuButton::menuClosed, m_states, &CTopToolBarStates::onMainMenuClosed);
        m_panels = new CMainWindowPanelManager(this, m_splitter, this);
    }

    // Meant to run after show(), when the layout has given the splitter its real width. The panel
    // gets its default width before the manager is initialised and synchronised with the splitter.
    void start()
    {
        m_splitter->resizeLastSection(CMainWindowPanelManager::kDefaultWidth);
        m_panels->init();
        m_panels->syncWithSplitter();
    }

    CMainMenuButton* mainMenu() const { return m_mainMenu; }
    CMainWindowPanelManager* panels() const { return m_panels; }
    QToolButton* menuButton() const { return m_menuButton; }
    // Searches the window's descendants by object name. An unknown name gives null, and the
    // callers use the result directly, so each name asked for must be listed in kActions.
    QAction* action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

    // IPanelManagerHost
    void onSettingsPaneWidthChanged(int) override { fitBars(); }
    void rememberSettingsPaneWidth(int) override {}
    bool isCorrectionToolActive() const override { return false; }
    bool isBackgroundSaving() const override { return false; }
    // ITopToolBarHost
    bool isSnapshotPanelVisible() const override { return false; }
    bool isFileBrowserPage() const override { return false; }
    bool isInPopupToolBarZone(const QPoint& globalPos) const override
    {
        // Only the height counts. With the window's top edge at screen y 100, a point at y 110
        // maps to 10, and that is compared with kOpenHeight; a point above the edge maps to a
        // negative value and passes too.
        return mapFromGlobal(globalPos).y() < CTopToolBarStates::kOpenHeight;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        fitBars();
    }

private:
    // Called when the window changes size or the settings pane changes width. The tool bar lies in
    // no layout, so its width has to be set by hand here, while its height is kept.
    void fitBars()
    {
        CTopToolBarAreas::fitCaptions(m_captions, width());
        m_toolBar->setGeometry(0, 0, width(), m_toolBar->height());
        // Leaves 40 pixels on each side of the centred picture. A pane of 700x800 leaves 620x720
        // and gives a 3:2 picture of 620x413; one of 1200x800 leaves 1120x720, where the computed
        // height of 746 is cut to 720.
        const QSize photo = m_preview->size() - QSize(80, 80);
        if (photo.width() > 0 && photo.height() > 0)
            m_preview->setPixmap(standInPhoto(QSize(photo.width(), photo.width() * 2 / 3).boundedTo(photo)));
    }

    QMenu* createViewMenu()
    {
        auto* view = new QMenu(QStringLiteral("View"), this);
        for (const char* name :
             {"actionFullScreen", "actionShowHideAllPanels", "actionShowHideToolbar", "actionDisplayPresetsColumns"})
            view->addAction(action(name));
        return view;
    }

    static QWidget* createPanel()
    {
        // Has no parent yet; the splitter takes ownership in addWidget().
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("settingsContainer"));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(16, 16, 16, 16);
        for (const char* name : {"Exposure", "Contrast", "Highlights", "Shadows", "Saturation", "Warmth"}) {
            auto* label = new QLabel(QString::fromLatin1(name));
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(-100, 100);
            // The hash cast to int can be negative, so the remainder lies between -59 and 59 and
            // the value between -89 and 29, inside the slider's range.
            slider->setValue((static_cast<int>(qHash(QByteArray(name))) % 60) - 30);
            layout->addWidget(label);
            layout->addWidget(slider);
        }
        layout->addStretch();
        return panel;
    }

    // Plain pointers, and the class needs no destructor for them: widgets are deleted by their Qt
    // parents, the tool bar by the menu bar it lies on.
    CTopToolBar* m_menuBar = nullptr;
    QWidget* m_toolBar = nullptr;
    CEditWorkspaceSplitter* m_splitter = nullptr;
    QLabel* m_preview = nullptr;
    QList<QLabel*> m_captions;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_recentFiles = nullptr;
    CMainMenuButton* m_mainMenu = nullptr;
    CTopToolBarStates* m_states = nullptr;
    CMainWindowPanelManager* m_panels = nullptr;
};

const char kDemoStyle[] = "QWidget#mainWindowChromeDemo, QSplitter, QLabel#previewWidget { background: #1b1b1b; }"
                          "QToolBar#mainMenuToolBar { background: #2b2b2b; border: none; spacing: 0; }"
                          "QWidget#widgetToolBar, QWidget#mainPopupToolbarContentsWidget { background: #2b2b2b; }"
                          "QWidget#settingsContainer { background: #262626; }"
                          "QLabel { color: #c8c8c8; }";

} // namespace

// The order up to exec() matters: the settings are redirected before any chrome is built, and the
// window is shown before start() sizes the panel. The timers fire only once an event loop runs.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("pinned, menu, folded or collapsed"),
                                         QStringLiteral("state"), QStringLiteral("pinned"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("Write the screen to FILE"),
                                        QStringLiteral("FILE"));
    parser.addOptions({stateOption, shotOption});
    parser.process(app);
    // The demo's choices (tool bar shown or not) never reach the user's settings.
    QTemporaryDir settingsFolder;
    // The folder and the settings are declared before the window, so they are destroyed after it
    // and still exist while the chrome is torn down.
    QOV_ztnv7::CTemporarySettings settings(QDir(settingsFolder.path()));
    QOV_ztnv7::CSettings::setTemporarySettings(settings);

    CDemoWindow window;
    QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
    // Appended rather than set alone, so that the base style sheet just loaded stays in force;
    // between rules of equal specificity the later one wins.
    window.setStyleSheet(window.styleSheet() + QString::fromLatin1(kDemoStyle));
    window.resize(1600, 900);
    window.show();
    window.start();

    const QString state = parser.value(stateOption);
    // The state pinned, or a word that matches no branch, leaves the window as start() made it.
    // The lambda refers to locals of main(), which live until exec() returns.
    QTimer::singleShot(300, &window, [&] {
        if (state == QLatin1String("menu"))
            window.menuButton()->showMenu();
        else if (state == QLatin1String("folded"))
            window.panels()->closePanel();
        else if (state == QLatin1String("collapsed"))
            window.action("actionShowHideToolbar")->trigger();
    });
    if (parser.isSet(shotOption)) {
        // Both delays count from about the same moment, so the state change at 300 ms has some
        // 1200 ms left before the screen is taken.
        const QString path = parser.value(shotOption);
        // Long enough for the runs (400 ms) to end; showMenu() runs its own loop.
        QTimer::singleShot(1500, &app, [path] {
            // Window id 0 takes the whole screen, so an open menu, which is a window of its own,
            // is in the picture too. The suffix of the path chooses the image format; a failed
            // save is reported on stderr and ends the program with exit code 1.
            const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
