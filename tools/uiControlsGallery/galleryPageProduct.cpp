// Gallery page "product": the engine-bound controls on their real keys - a
// tree combo of the catalogue's film renderings by family, the highlight and
// shadow toning pickers, the frame and texture buttons and the light-leak
// side selector. With --photo the page opens the photograph in a document
// engine; every control's parameterChanged goes to that engine and the page
// shows the after preview, so a choice changes the picture.

#include "galleryPages.h"

#include <qovBuildTree.h>

#include <colorCombo/colorComboBox.h>
#include <comboWrappers/treeComboBoxWrapper.h>
#include <correctionEngine/CEEngine.h>
#include <lightleakSide/lightleakSideCtrl.h>
#include <processEngine/ProcessEngine.h>
#include <pushButtons/randomizePushButton.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <toningPicker/toningColorPicker.h>
#include <treeCombo/treeComboBox.h>
#include <treeCombo/treeView.h>
#include <twoStateButtons/pressCheckButton.h>
#include <twoStateButtons/twoStateButton.h>

#include <QovFilmOps/filmLooks.h>

#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

// Fixed at build time by QOV_ENGINE_DATA_DIR. The film catalogue and the engine's resource paths
// are both built from it.
const QString kDataDir = QovBuildTree::qPath(QOV_ENGINE_DATA_DIR);
// The rendering the page switches to before its screenshot.
const QString kShownRendering = QStringLiteral("KodakTriX400");

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    return label;
}

// Families as categories, the renderings as their entries (value: the look id).
QStandardItemModel* filmRenderingModel(QObject* parent, int* count)
{
    // Builds a two-level tree and reports through count how many renderings it holds; the families
    // and the "No film rendering" entry are not counted. The parent owns the model.
    auto* model = new QStandardItemModel(parent);
    auto* none = new QStandardItem(QStringLiteral("No film rendering"));
    // The value travels under kValueRole and the item text is for display only, so two looks with
    // the same name are still told apart by their ids.
    none->setData(QString(), CTreeComboBoxWrapper::kValueRole);
    model->appendRow(none);
    std::string error;
    const auto looks = Qov::Film::CFilmLooks::shared((kDataDir + QStringLiteral("/FilmLooks.lua")).toStdString(),
                                                     &error);
    *count = 0;
    // Without a readable catalogue the combo still works, with the single "No film rendering"
    // entry and a count of 0.
    if (!looks)
        return model;
    // The map sorts by family name, so the categories come out in that order however the catalogue
    // lists its looks.
    std::map<std::string, QStandardItem*> families;
    for (const auto& [id, look] : looks->looks()) {
        // A reference into the map: the first look of a family finds a null pointer there, and the
        // item created below is stored in the map through this same reference. Looks without a
        // family share "Other".
        QStandardItem*& family = families[look.family.empty() ? std::string("Other") : look.family];
        if (!family) {
            family = new QStandardItem(QString::fromStdString(look.family.empty() ? "Other" : look.family));
            // A family only groups its entries and has no value, so it must not be selectable as a
            // rendering.
            family->setSelectable(false);
        }
        // A look without a name is shown by its id.
        auto* entry = new QStandardItem(QString::fromStdString(look.name.empty() ? id : look.name));
        entry->setData(QString::fromStdString(id), CTreeComboBoxWrapper::kValueRole);
        family->appendRow(entry);
        ++*count;
    }
    // The model takes ownership of the family items here, and with them of the entries already
    // appended to them.
    for (const auto& [name, family] : families)
        model->appendRow(family);
    return model;
}

// Each engine-bound control reports a key and a value; applyString or the handler in addRandomize
// passes them to the engine and asks for a new low-resolution picture. The result comes back
// through loResImagesRendered, which updates the preview, the status line and m_previews. While
// m_engine is null the controls can be used but change nothing.
class CProductPage : public CGalleryPage
{
public:
    explicit CProductPage(const SGalleryOptions& options)
    {
        // The toning pickers keep the custom colours in the data folder: a
        // folder of the gallery's own, never the user's.
        QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::temp().filePath(QStringLiteral("uiControlsGallery-data")));
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setHorizontalSpacing(24);
        auto* controls = new QWidget(this);
        controls->setFixedWidth(330);
        auto* column = new QVBoxLayout(controls);
        column->setSpacing(8);

        auto* filmColumn = new QWidget(this);
        filmColumn->setFixedWidth(330);
        auto* filmLayout = new QVBoxLayout(filmColumn);
        int renderings = 0;
        filmLayout->addWidget(caption(QStringLiteral("Film rendering (ColorRenderingType)"), filmColumn));
        m_film = new CTreeComboBoxWrapper(filmColumn);
        m_film->setObjectName(QStringLiteral("filmRendering"));
        m_film->setCEParameter(CCEDualString("ColorRenderingType"));
        // The model belongs to the combo wrapper and goes with it. The call also fills renderings,
        // which is why the member is set only further down.
        m_film->init(QString(), filmRenderingModel(m_film, &renderings), QString());
        m_film->comboBox()->setMinimumWidth(290);
        connectString(m_film);
        filmLayout->addWidget(m_film);
        filmLayout->addStretch(1);
        m_renderingCount = renderings;

        column->addWidget(caption(QStringLiteral("Frame position, toning of the frame"), controls));
        auto* framePosition = new CTwoStateButton(controls);
        framePosition->setObjectName(QStringLiteral("frameOutsideImage"));
        framePosition->setCEParameter(CCEDualString("FramingOutside"));
        // The button works with the strings "false" and "true"; applyString turns them into a bool
        // property for the engine.
        framePosition->init(QStringLiteral("Frame position"), "false", "true", "false");
        framePosition->setButtonToolTips(QStringLiteral("Inside picture"), QStringLiteral("Outside picture"));
        connectString(framePosition);
        column->addWidget(framePosition);
        auto* toningFrame = new CPressCheckButton(controls);
        toningFrame->setObjectNames(QStringLiteral("toningFrame"));
        toningFrame->setCEParameter(CCEDualString("FramingApplyToning"));
        toningFrame->init(QStringLiteral("Frame"), QStringLiteral("false"));
        connectString(toningFrame);
        column->addWidget(toningFrame);

        column->addWidget(caption(QStringLiteral("Rotate (FramingSeed), texture randomize (TexturingSeed)"), controls));
        m_rotate = addRandomize(column, controls, QStringLiteral("frameRandomize"), "FramingSeed",
                                QStringLiteral("Rotate"));
        // Restricts this button to the four listed values. The texture button below gets no list
        // and keeps its own way of choosing.
        m_rotate->setValueList({0, 4, 3, 1});
        addRandomize(column, controls, QStringLiteral("textureRandomize"), "TexturingSeed", QStringLiteral("Texture"));

        column->addWidget(caption(QStringLiteral("Light-leak side (EdgeTexturingPosition)"), controls));
        auto* side = new LightleakSideCtrl(controls);
        side->setObjectName(QStringLiteral("lightleakSide"));
        // This control reports a value without a key, so it cannot go through connectString; the
        // key is supplied here.
        connect(side, &LightleakSideCtrl::valueChanged, this,
                [this](const QString& value) { applyString("EdgeTexturingPosition", value); });
        column->addWidget(side);
        column->addWidget(caption(QStringLiteral("Side-by-side comparison: rotate"), controls));
        auto* rotateViews = new CSideBySidePictureRotateWidget(controls);
        rotateViews->setOrientation(Qt::Vertical);
        column->addWidget(rotateViews);
        column->addWidget(caption(QStringLiteral("Toning (HighlightToningStyle, LowlightToningStyle)"), controls));
        // Both pickers are kept in members because the screenshot sequence drives them: it sets a
        // value on the highlights and opens the popup of the shadows.
        m_highlights = addPicker(column, controls, QStringLiteral("highlightsToning"), "HighlightToningStyle",
                                 QStringLiteral("Highlights"));
        m_shadows = addPicker(column, controls, QStringLiteral("shadowsToning"), "LowlightToningStyle",
                              QStringLiteral("Shadows"));

        column->addStretch(1);
        controls->setMinimumHeight(560);
        grid->addWidget(controls, 0, 0, Qt::AlignTop);
        grid->addWidget(filmColumn, 0, 1, Qt::AlignTop);

        m_preview = new QLabel(this);
        m_preview->setFixedSize(520, 390);
        m_preview->setAlignment(Qt::AlignCenter);
        m_preview->setStyleSheet(QStringLiteral("background: #1e1e1e; color: #8a8a8a;"));
        m_preview->setText(QStringLiteral("No photograph (--photo FILE)"));
        grid->addWidget(m_preview, 0, 2, Qt::AlignTop);
        m_status = caption(QStringLiteral("%1 film renderings").arg(m_renderingCount), this);
        grid->addWidget(m_status, 1, 2);
        // Column 3 is empty and takes the spare width, so the three used columns stay together at
        // the left.
        grid->setColumnStretch(3, 1);

        // Comes last because openPhoto writes its messages into m_preview, and its render handler
        // also uses m_status and m_renderingCount.
        if (!options.photoPath.isEmpty())
            openPhoto(options.photoPath);
    }

    ~CProductPage() override
    {
        // The order matters: let the engine finish, destroy it, and only then release the global
        // engine resources it works with. Without an engine there is nothing to release here.
        if (m_engine) {
            m_engine->waitUntilProcessingIsActive();
            m_engine.reset();
            CeUtils::releaseQovEngine();
        }
    }

    void prepareScreenshot() override
    {
        // Without a photo, or when it failed to open, m_engine is null and the sequence goes
        // straight on. Otherwise it comes back every 200 ms until the first preview has been
        // counted.
        if (m_engine && m_previews == 0) {
            // Waits for the first preview of the opened photograph.
            QTimer::singleShot(200, this, [this] { prepareScreenshot(); });
            return;
        }
        // A choice as the user would make it: the picture follows.
        const int before = m_previews;
        m_film->setValue(kShownRendering, true);
        // The signal is emitted by hand after setValue, so the change is announced as a manual
        // choice.
        emit m_film->valueChangedManually(m_film->getCEParameter());
        m_highlights->setValue(QStringLiteral("Selenium"), true);
        // The preview count was read before the two choices, so a preview that follows at once
        // already counts as new.
        waitForPreview(before, [this] { openPopups(); });
    }

private:
    CToningColorPicker* addPicker(QVBoxLayout* column, QWidget* parent, const QString& name, const char* key,
                                  const QString& label)
    {
        // The key is what ties a picker to its engine setting: it comes back with
        // parameterChanged, so one handler serves both pickers.
        auto* picker = new CToningColorPicker(parent);
        picker->setObjectName(name);
        picker->setCEParameter(CCEDualString(key));
        picker->init(label, QString());
        connectString(picker);
        column->addWidget(picker);
        return picker;
    }

    CRandomizePushButton* addRandomize(QVBoxLayout* column, QWidget* parent, const QString& name, const char* key,
                                       const QString& label)
    {
        auto* button = new CRandomizePushButton(parent);
        button->setObjectName(name);
        button->setCEParameter(CCEDualString(key));
        button->init(label);
        // These buttons send an int instead of a string, so they have a handler of their own
        // instead of connectString. The key comes with the signal, which lets both buttons share
        // the code.
        connect(button, &CRandomizePushButton::parameterChanged, this, [this](CCEDualString parameter, int value) {
            if (m_engine) {
                m_engine->onCEPropertyIntChanged(parameter.stdString(), value);
                m_engine->processLoResAfterImage();
            }
        });
        column->addWidget(button);
        return button;
    }

    // For controls that report their value as a string. The key is taken from the signal, so the
    // control must have its CE parameter set before it is used.
    void connectString(CFriendlyButton* control)
    {
        connect(control, &CFriendlyButton::parameterChanged, this,
                [this](CCEDualString parameter, QString value) { applyString(parameter.stdString(), value); });
    }

    void applyString(const std::string& key, const QString& value)
    {
        if (!m_engine)
            return;
        // The type is chosen from the text: "true" and "false" go out as a bool, anything else,
        // such as "Selenium", as a string. A string setting therefore cannot receive the literal
        // words true or false through here.
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            m_engine->onCEPropertyBoolChanged(key, value == QLatin1String("true"));
        else
            m_engine->onCEPropertyStringChanged(key, value);
        // Setting the property is followed by an explicit request for a new after picture; the
        // preview changes later, when loResImagesRendered arrives.
        m_engine->processLoResAfterImage();
    }

    void openPhoto(const QString& path)
    {
        CeUtils::EngineResourcePaths paths;
        paths.grainData = kDataDir + "/lsn.gpa";
        paths.texturesPack = kDataDir + "/Resources/Textures.lua";
        paths.defectsPack = kDataDir + "/Resources/Defects.lua";
        paths.framesPack = kDataDir + "/Resources/Frames.lua";
        paths.featureToggles = kDataDir + "/HN7.lua";
        // The shared engine resources have to be there before a CProcessEngine is created. On
        // failure m_engine stays null and the page goes on as if no photo had been given.
        if (!CeUtils::initializeQovEngine(paths)) {
            m_preview->setText(QStringLiteral("The correction engine did not start"));
            return;
        }
        m_engine = std::make_unique<CProcessEngine>();
        m_engine->resetBeforeOpen();
        // Connected before openFile, so the first render is not missed. A null after picture is
        // ignored and not counted, so m_previews stands for pictures that were really shown.
        connect(m_engine.get(), &CProcessEngine::loResImagesRendered, this,
                [this](const QPixmap&, const QSize&, const QPixmap& after, const QSize&) {
                    if (after.isNull())
                        return;
                    ++m_previews;
                    // Fits the picture inside the 520 by 390 label without distortion: one of 1500
                    // by 1000 becomes 520 by 346.
                    m_preview->setPixmap(
                        after.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                    // What the engine rendered with, as it reports it.
                    const Qov::Dictionary parameters = m_engine->getAfterParameters();
                    // The two numbers are filled in first and the two engine strings together in
                    // one arg call, so a percent sign in the first string is not taken for a
                    // placeholder.
                    m_status->setText(
                        QStringLiteral("%1 film renderings; after preview %2: ColorRenderingType \"%3\", "
                                       "HighlightToningStyle \"%4\"")
                            .arg(m_renderingCount)
                            .arg(m_previews)
                            .arg(QString::fromStdString(parameters.GetValueForKey("ColorRenderingType").AsString()),
                                 QString::fromStdString(parameters.GetValueForKey("HighlightToningStyle").AsString())));
                });
        // Toning shows once it is on; the pickers then choose its colours.
        Qov::Dictionary initial;
        // Handed to openFile, so these settings are in force from the first render and need no
        // later change.
        initial.SetValueForKey("ToningActive", Qov::Value(true));
        initial.SetValueForKey("HighlightToningIntensity", Qov::Value(60));
        initial.SetValueForKey("LowlightToningIntensity", Qov::Value(40));
        QString error;
        if (!m_engine->openFile(path, false, initial, &error)) {
            m_preview->setText(QStringLiteral("Cannot open %1: %2").arg(path, error));
            // Besides freeing the engine, this makes prepareScreenshot skip its wait for a first
            // preview that would not come.
            m_engine.reset();
        }
    }

    // Polls every 200 ms until a preview newer than before has arrived. It gives up after 150
    // tries, about 30 seconds, and calls next in that case too, as it does without an engine. The
    // callback must therefore check for itself whether the picture came.
    void waitForPreview(int before, std::function<void()> next, int attempts = 150)
    {
        if (!m_engine || m_previews > before || attempts == 0) {
            next();
            return;
        }
        // With the page as context object, a pending timer is dropped when the page is destroyed.
        QTimer::singleShot(200, this, [this, before, next, attempts] { waitForPreview(before, next, attempts - 1); });
    }

    void openPopups()
    {
        // The film tree with the chosen rendering's family open, and the
        // shadow toning table beside it.
        auto* tree = m_film->treeComboBox();
        tree->showPopup();
        // The index is invalid when the catalogue was not loaded or lacks this look; the tree then
        // stays open with no family expanded.
        const QModelIndex chosen = CTreeComboBoxWrapper::findValue(tree->model(), kShownRendering, tree->modelColumn());
        if (chosen.isValid())
            tree->treeView()->expand(chosen.parent());
        // The popups open 300 ms apart and get another 300 ms before the check, so each has time
        // to appear.
        QTimer::singleShot(300, this, [this, tree] {
            m_shadows->colorComboBox()->showPopup();
            QTimer::singleShot(300, this, [this, tree] {
                // With an engine, more than one preview is needed: the first comes from opening
                // the photo, a later one from the choices made above. A wait that ran out with
                // only the first preview is thus reported as not ready.
                const bool ready = tree->popupContainer()->isVisible()
                                   && m_shadows->colorComboBox()->popupContainer()->isVisible()
                                   && (!m_engine || m_previews > 1);
                emit readyForScreenshot(ready);
            });
        });
    }

    CTreeComboBoxWrapper* m_film = nullptr;
    CToningColorPicker* m_highlights = nullptr;
    CToningColorPicker* m_shadows = nullptr;
    CRandomizePushButton* m_rotate = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_status = nullptr;
    // Null when no photo was given, the engine did not start or the photo did not open; the other
    // methods test it before using the engine.
    std::unique_ptr<CProcessEngine> m_engine;
    // Number of non-null after pictures so far. It only grows, so comparing it with an earlier
    // reading shows whether a new picture has arrived.
    int m_previews = 0;
    int m_renderingCount = 0;
};

// The initializer registers the page during static initialization, before main runs. The page
// itself is built only when the gallery calls the factory.
const bool registered =
    CGalleryPages::add(QStringLiteral("product"),
                       [](const SGalleryOptions& options) -> CGalleryPage* { return new CProductPage(options); });

} // namespace
