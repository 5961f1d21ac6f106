// Shows the catalogue models as the settings panel's combos offer them, each
// with its list open beside it, and the preset information panel.
//   catalogue_demo                       an interactive window
//   catalogue_demo --screenshot FILE     writes FILE and FILE_user, exits

#include <storageLocation/processStart.h>
#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/presetInfo/presetInfoManager.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <dataModels/presetModel.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The id under which main registers the made-up user preset and later requests it from the panel.
// Both uses have to carry the same id, or the second picture shows something other than the card.
const QString kUserPreset = QStringLiteral("{demo-user-preset}");

// A combo on the model and, below it, the model as its open list shows it.
QWidget* comboWithList(const QString& label, QAbstractItemModel* model, QWidget* parent, int currentRow = 0)
{
    // Qt's parent chain owns everything built here: the box belongs to the parent, and the label,
    // combo and tree belong to the box. The caller only places the returned pointer and must not
    // delete it.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(label, box));
    auto* combo = new QComboBox(box);
    // Combo and tree look at the same model, and neither takes ownership of it, so the model has
    // to outlive both views.
    combo->setModel(model);
    combo->setCurrentIndex(currentRow);
    combo->setIconSize(QSize(48, 32));
    layout->addWidget(combo);
    auto* list = new QTreeView(box);
    list->setModel(model);
    list->setHeaderHidden(true);
    list->setIconSize(QSize(48, 32));
    list->setRootIsDecorated(true);
    // Depth 0 opens the top-level items, so the sections show their entries while anything deeper
    // stays closed. This has to come after setModel, because the expanded state belongs to the
    // indexes of the model in place.
    list->expandToDepth(0);
    list->setMinimumSize(250, 260);
    layout->addWidget(list);
    return box;
}

std::vector<Qov::Metadata::WhiteBalanceEntry> whiteBalances()
{
    std::vector<Qov::Metadata::WhiteBalanceEntry> presets;
    for (const char* name : {"AsShot", "Daylight", "Cloudy", "Shade", "Tungsten", "Fluorescent", "Flash"})
        presets.push_back({name, 0.f, 0.f});
    return presets;
}

// The display text of a film in the colour model, as the camera-matching label compares it.
QString filmDisplayName(QAbstractItemModel* model, const QString& id)
{
    // Searches exactly two levels, sections and their direct children. The id of a section row
    // itself is not compared, and the first child that matches wins.
    for (int section = 0; section < model->rowCount(); ++section) {
        const QModelIndex parent = model->index(section, 0);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(CTintoraModels::kIdRole).toString() == id)
                return index.data().toString();
        }
    }
    // An id that is in no section gives an empty string, which main then passes on as the
    // camera-matching preset.
    return {};
}

// The program's dark look: light text on the dark rows of the film lists.
QPalette darkPalette()
{
    // setColor without a colour group sets the role for the active, inactive and disabled groups
    // alike, so disabled text has the same colour as enabled text. Roles not named here keep their
    // defaults.
    QPalette palette;
    const QColor text(0xdd, 0xdd, 0xdd);
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x1f));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x4a, 0x6e, 0x9a));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("catalogue_demo"))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("catalogue_demo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("Writes the window to FILE."),
                                        QStringLiteral("file"));
    parser.addOption(shotOption);
    // Handles --help and unknown options by itself: in both cases it ends the process, so the
    // lines below run only with a valid command line.
    parser.process(app);

    using QOV_ztnv7::CStorageLocation;
    CStorageLocation::initializeFromPreferencesFile(CStorageLocation::getDefaultPreferencesFilePath());
    // The application takes ownership of the style. The palette follows the style change, so that
    // it is the last word on the colours.
    QApplication::setStyle(new QOV_ztnv7::CustomQovAppStyle());
    QApplication::setPalette(darkPalette());
    // installTranslator keeps only a pointer, so the translator lives in main until the event loop
    // is over. It goes in before any widget or model is made, since texts already fetched would
    // stay untranslated. If loading fails, the demo runs on with the source texts.
    QTranslator english;
    if (english.load(QStringLiteral(":/translations/catalogue_en.qm")))
        QCoreApplication::installTranslator(&english);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Catalogue models"));
    auto* outer = new QHBoxLayout(&window);
    auto* combos = new QGridLayout;
    outer->addLayout(combos, 1);

    QStandardItemModel* colour = CTintoraModels::colorFilmModel(&window);
    auto* matching = new CameraMatchingProxyModel({Qt::DisplayRole}, &window);
    matching->setSourceModel(colour);
    // The proxy is handed the display text, not the id, so the text is looked up in the same model
    // the proxy filters through.
    matching->setCameraMatchingPreset(filmDisplayName(colour, QStringLiteral("FujiClassicChrome")));

    const std::vector<std::pair<QString, QAbstractItemModel*>> models = {
        {QStringLiteral("Film"), matching},
        {QStringLiteral("Black and white film"), CTintoraModels::blackAndWhiteFilmModel(&window)},
        {QStringLiteral("Grain film"), CTintoraModels::grainTypeModel(&window)},
        {QStringLiteral("Grain size"), CTintoraModels::grainFilmFormatModel(&window)},
        {QStringLiteral("Filters"), CTintoraModels::colorFilterModel(&window)},
        {QStringLiteral("White balance"), CTintoraModels::whiteBalancePresetModel(&window, whiteBalances())},
        {QStringLiteral("Texture"), CTintoraModels::textureModel(&window)},
        {QStringLiteral("Defect"), CTintoraModels::lightLeakModel(&window)},
        {QStringLiteral("Frame"), CTintoraModels::frameModel(&window)},
        {QStringLiteral("Batch preset"), CTintoraModels::batchPresets(&window)},
    };
    // Five combos to a row: the model with n = 7 goes to row 1, column 2, and the ten models fill
    // two rows.
    int n = 0;
    for (const auto& [label, model] : models) {
        combos->addWidget(comboWithList(label, model, &window), n / 5, n % 5);
        ++n;
    }

    // The panel on a film, and a user preset described by its identity card.
    CPresetInfoManager& store = Singleton<CPresetInfoManager>::instance();
    // Has to be registered before the panel is asked for kUserPreset. The texts contain markup and
    // a line break, which makes visible how the card treats both.
    store.addPresetInfo(kUserPreset, QStringLiteral("Harbour at dusk"),
                        {QStringLiteral("<b>Jo</b>"),
                         QStringLiteral("Cool shadows, warm lamps.\nGrain kept low."),
                         QDateTime::currentDateTimeUtc(),
                         {QStringLiteral("Custom")}},
                        true);
    auto* panelHost = new QWidget(&window);
    // The host has a fixed size and no layout. A layout would impose its own geometry on the panel
    // and work against the slide-in, so the panel is placed by hand.
    panelHost->setFixedSize(280, 760);
    auto* panel = new PresetInfoWidget(store, panelHost);
    panel->setGeometry(0, 0, 280, 760);
    panel->showRequest(QStringLiteral("KodakPortra400"));
    outer->addWidget(panelHost);

    // Takes the larger value in each direction: a hint of 1400 x 900 becomes 1600 x 900.
    window.resize(window.sizeHint().expandedTo(QSize(1600, 800)));
    window.show();
    if (!parser.isSet(shotOption))
        return app.exec();

    const QString shot = parser.value(shotOption);
    const QFileInfo info(shot);
    // The second name puts _user before the last suffix: out/shot.png gives out/shot_user.png, and
    // a bare shot.png gives ./shot_user.png.
    const QString userShot = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_user.")
                             + info.suffix();
    // Starts as a failure, so closing the window before both pictures are taken also ends with 1.
    int result = 1;
    bool filmSaved = false;
    // After the panel's slide-in (300 ms) has ended.
    QTimer::singleShot(700, &app, [&] {
        filmSaved = window.grab().save(shot);
        panel->showRequest(kUserPreset);
        // Started only after the first grab, so the film picture cannot catch the user card. The
        // wait gives the event loop time to lay out and paint the new content.
        QTimer::singleShot(300, &app, [&] {
            const bool userSaved = window.grab().save(userShot);
            if (!filmSaved || !userSaved)
                QTextStream(stderr) << "catalogue_demo: cannot write " << shot << Qt::endl;
            result = filmSaved && userSaved ? 0 : 1;
            app.quit();
        });
    });
    app.exec();
    return result;
}
