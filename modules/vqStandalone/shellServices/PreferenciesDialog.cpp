/*
 * Fills a two-tab dialog from the settings store, lets the user edit the widgets and writes their
 * values back on accept. The constructor builds the widgets first and then loads them; from there
 * on the widgets alone hold the edited state, and the store, the language manager and the running
 * application hear of it in accept. The swatch follows the colour slider live, as a preview. The
 * update check runs apart from this: a click on the link emits a signal, and followUpdateCheck has
 * to have tied that signal to a manager and to the busy indicator before a click can start
 * anything.
 */
#include "PreferenciesDialog.h"

#include <interfaces/IApplication.h>
#include "vqUtils.h"

#include <interfaces/IShellMainWindow.h>
#include <keys/interfaceConstants.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <onlineServices/checkForUpdateManager.h>
#include <uiControls/Slider.h>
#include <uiControls/TabWidget.h>
#include <utilsDll/language/languageManager.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// These two serve both as a slider's own default and as the fallback when the key is not in the
// store, so the two places agree. The grey is also what a double click on the colour slider brings
// back.
constexpr int kColorDefault = 3;
constexpr int kJpegQualityDefault = 75;

// Reads the constant as Latin-1, so a key has to stay within that character set.
QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// Joins the update group and a name with a slash: group "g" and name "n" give "g/n". The
// constructor reads and accept writes through this same helper; a key built another way would miss
// the stored value.
QString updateKey(const char* name)
{
    return key(UpdateCheckSettingsKeys::kGroup) + QLatin1Char('/') + key(name);
}

// The layout takes the box and then a fixed gap of 16 pixels, so boxes stack from top to bottom in
// call order. The parent owns the box; the caller keeps the pointer just to read and set its
// state.
QCheckBox* addCheckBox(QVBoxLayout* layout, const char* objectName, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    layout->addWidget(box);
    layout->addSpacing(16);
    return box;
}

// The program's integer slider without a label of its own; `bubble` shows
// the value above the handle while the pointer is over it or it has focus.
CIntegerSlider* makeSlider(const char* objectName, int minimum, int maximum, int defaultValue, bool bubble,
                           QWidget* parent)
{
    auto* slider = new CIntegerSlider(parent, false);
    slider->setObjectNames(QString::fromLatin1(objectName));
    // The position range, the default and the step are set here; the other parameters keep the
    // values the struct starts with.
    TSliderParams<int> params;
    params.visualFrom = minimum;
    params.visualTo = maximum;
    params.defaultValue = defaultValue;
    params.singleStep = 1;
    slider->sliderData().init(params);
    slider->setBubbleEnabled(bubble);
    return slider;
}

} // namespace

// Opens the store at each call, so a suffix saved a moment ago is returned without a restart. The
// dialog's constructor fills its edit field through this function as well.
QString preferencesSaveFileSuffix()
{
    QOV_ztnv7::CSettings settings;
    return settings.value(key(SaveDialogSettingsKeys::kSaveFileSuffix)).toString();
}

// Works in a fixed order: widgets, then values, then focus. Where a read names a fallback, it
// applies until a first Save stores the key. accept writes the same keys, so a new option needs a
// line in both places.
CPreferenciesDialog::CPreferenciesDialog(IApplication* application, QObject* /*mainWindowData*/, QWidget* parent)
    : QOV_ztnv7::CBaseDialog(parent)
    , m_application(application)
{
    buildForm();

    // The languages are loaded before the model is attached, and the row comes from the same
    // manager, so it fits this model. accept compares the combo box with that manager's index
    // again to see whether the user chose another language.
    QOV_ztnv7::CLanguageManager::getInstance().loadLanguages();
    m_language->setModel(QOV_ztnv7::CLanguageManager::getInstance().model());
    m_language->setCurrentIndex(QOV_ztnv7::CLanguageManager::getInstance().currentLanguageIndex());
    m_language->setItemDelegate(new QStyledItemDelegate(m_language));

    QOV_ztnv7::CSettings settings;
    m_colorSlider->setValue(settings.value(key(CommonSettingsKeys::kSceneBackgroundColor), kColorDefault).toInt(),
                            true);
    // The user's clicks land on the inner slider.
    m_colorSlider->innerSlider()->installEventFilter(this);
    // Connected after the stored value is set, so loading alone would leave the swatch unpainted
    // until the first move; the direct call below paints it.
    connect(m_colorSlider->innerSlider(), &QSlider::valueChanged, this, &CPreferenciesDialog::onColorSliderChanged);
    onColorSliderChanged(m_colorSlider->visualValue());

    connect(m_save, &QPushButton::clicked, this, &CPreferenciesDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPreferenciesDialog::reject);

    m_autoUpdate->setChecked(settings.value(updateKey(UpdateCheckSettingsKeys::kIsAutoCheck), true).toBool());
    // The click on the link is caught as a mouse release in eventFilter. Both filters are
    // installed after buildForm, since eventFilter compares against widgets made there.
    m_checkUpdatesLink->installEventFilter(this);
    // Both consents are opt-in: a box the user never ticked shows unticked.
    m_sendCrashLog->setChecked(QOV_ztnv7::crashReportConsentGiven());
    m_sendStatistics->setChecked(QOV_ztnv7::statisticsConsentGiven());

    // With nothing stored the slider stands at 75 and the box below starts ticked, as the fallback
    // 1 converts to true. The two are stored apart, so the chosen quality is kept even while the
    // box is ticked.
    m_jpegSlider->setValue(settings.value(key(ApplicationSettingsKeys::kUserJpegQuality), kJpegQualityDefault).toInt(),
                           false);
    m_jpegDefault->setChecked(settings.value(key(ApplicationSettingsKeys::kUseDefaultJpegQuality), 1).toBool());
    m_showFileBrowserSideBar->setChecked(
        settings.value(key(ApplicationSettingsKeys::kShowFileBrowserSidebar), true).toBool());

    // The limit of 10 characters set in buildForm also applies to text set by code, so a longer
    // stored suffix appears cut to its first 10, and Save then stores the cut form.
    m_suffix->setValidator(fileNameValidator(m_suffix));
    m_suffix->setText(preferencesSaveFileSuffix());

    m_showPresetSideCard->setChecked(settings.value(key(ApplicationSettingsKeys::kShowPresetInfo), true).toBool());
    m_showHistorySideCard->setChecked(settings.value(key(ApplicationSettingsKeys::kShowHistoricalInfo), true).toBool());
    m_keepImageSettings->setChecked(
        settings.value(key(CommonSettingsKeys::kKeepImageSettingsWhenNavigating), true).toBool());
    m_filmSimulation->setChecked(settings.value(key(CommonSettingsKeys::kAutoApplyFilmSimulation), true).toBool());
    m_separateJpeg->setChecked(settings.value(key(CommonSettingsKeys::kSeparateJpeg), false).toBool());

    m_save->setFocus();
}

// The widgets made in buildForm need no delete here: each has the dialog or one of its descendants
// as parent, and Qt deletes them along with it.
CPreferenciesDialog::~CPreferenciesDialog() = default;

// Creates the widgets and layouts without reading a setting, and sets the member pointers that the
// rest of the class uses unchecked. It therefore has to run before anything else in the
// constructor, and once only, since a second run would add a second set of widgets.
void CPreferenciesDialog::buildForm()
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(QCoreApplication::translate("preferences", "Preferences"));
    resize(511, 439);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    // The product's dark tabs: fixed colours, font and tab sizes.
    m_tabs = new TabWidget(this);
    m_tabs->setObjectName(QStringLiteral("preferencesTab"));
    m_tabs->setTabShape(QTabWidget::Rounded);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setDocumentMode(false);
    mainLayout->addWidget(m_tabs);

    // General
    auto* general = new QWidget(m_tabs);
    general->setObjectName(QStringLiteral("generalTab"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(20, 20, 20, 0);
    auto* form = new QFormLayout();
    form->setHorizontalSpacing(3);
    form->setVerticalSpacing(22);
    m_language = new QComboBox(general);
    m_language->setObjectName(QStringLiteral("comboBoxLanguage"));
    m_language->setMinimumWidth(233);
    form->addRow(QCoreApplication::translate("preferences", "Language:"), m_language);
    m_colorLabel = new QLabel(QCoreApplication::translate("preferences", "Background color:"), general);
    m_colorLabel->setObjectName(QStringLiteral("label_2"));
    auto* intensity = new QWidget(general);
    intensity->setObjectName(QStringLiteral("intensityContainer"));
    auto* intensityLayout = new QHBoxLayout(intensity);
    intensityLayout->setContentsMargins(0, 0, 0, 0);
    // No value bubble here, as the swatch beside the slider shows the result. The range is that of
    // one colour channel, because the position goes unchanged into rgb().
    m_colorSlider = makeSlider("colorSlider", 0, 255, kColorDefault, false, intensity);
    m_colorSlider->setFixedWidth(167);
    m_colorSlider->setLabel(m_colorLabel);
    m_colorSwatch = new QLabel(intensity);
    m_colorSwatch->setObjectName(QStringLiteral("labelColorPicker"));
    m_colorSwatch->setFixedSize(47, 25);
    intensityLayout->addWidget(m_colorSlider);
    intensityLayout->addSpacing(17);
    intensityLayout->addWidget(m_colorSwatch);
    intensityLayout->addStretch();
    form->addRow(m_colorLabel, intensity);
    generalLayout->addLayout(form);
    generalLayout->addSpacing(26);
    auto* updateRow = new QHBoxLayout();
    m_autoUpdate = new QCheckBox(QCoreApplication::translate("preferences", "Automatically check for updates"),
                                 general);
    m_autoUpdate->setObjectName(QStringLiteral("checkBoxAutoUpdate"));
    // The target "#" makes the text a link that leads nowhere. With external links off a click
    // opens no browser; what acts on it is eventFilter.
    m_checkUpdatesLink = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"color:#a33f12; font-size:13px; font-family:RobotoLight;\">%1</a>")
            .arg(QCoreApplication::translate("preferences", "Check for Update")),
        general);
    m_checkUpdatesLink->setObjectName(QStringLiteral("labelCheckUpdates"));
    m_checkUpdatesLink->setOpenExternalLinks(false);
    updateRow->addWidget(m_autoUpdate);
    updateRow->addWidget(m_checkUpdatesLink);
    updateRow->addStretch();
    generalLayout->addLayout(updateRow);
    generalLayout->addSpacing(32);
    m_sendCrashLog = new QCheckBox(QCoreApplication::translate("preferences", "Send crash reports"), general);
    m_sendCrashLog->setObjectName(QStringLiteral("sendCrashLogCheckbox"));
    generalLayout->addWidget(m_sendCrashLog);
    m_sendStatistics = new QCheckBox(QCoreApplication::translate("preferences", "Send anonymous usage statistics"),
                                     general);
    m_sendStatistics->setObjectName(QStringLiteral("sendStatisticsCheckbox"));
    generalLayout->addWidget(m_sendStatistics);
    generalLayout->addStretch();
    m_tabs->addTab(general, QCoreApplication::translate("preferences", "General"));

    // Processing
    auto* processing = new QWidget(m_tabs);
    processing->setObjectName(QStringLiteral("processingTab"));
    auto* processingLayout = new QVBoxLayout(processing);
    processingLayout->setSpacing(10);
    processingLayout->setContentsMargins(25, 45, 25, 17);
    auto* suffixRow = new QHBoxLayout();
    auto* suffixLabel = new QLabel(QCoreApplication::translate("preferences", "Save file terminate suffix"),
                                   processing);
    suffixLabel->setObjectName(QStringLiteral("lbTerminateSuffix"));
    m_suffix = new QLineEdit(processing);
    m_suffix->setObjectName(QStringLiteral("leTerminateSuffix"));
    m_suffix->setFrame(false);
    m_suffix->setFixedWidth(165);
    m_suffix->setMaxLength(10);
    suffixRow->addWidget(suffixLabel);
    suffixRow->addWidget(m_suffix);
    suffixRow->addSpacing(13);
    processingLayout->addLayout(suffixRow);
    auto* jpegRow = new QHBoxLayout();
    m_jpegDefault = new QCheckBox(QCoreApplication::translate("preferences", "Save JPG with default quality"),
                                  processing);
    m_jpegDefault->setObjectName(QStringLiteral("jpegCheckBox"));
    // Qualities 0 to 4 can't be chosen. The bubble is on because no other widget shows the number.
    m_jpegSlider = makeSlider("jpegSlider", 5, 100, kJpegQualityDefault, true, processing);
    m_jpegSlider->setFixedWidth(172);
    jpegRow->addWidget(m_jpegDefault);
    jpegRow->addWidget(m_jpegSlider);
    jpegRow->addSpacing(12);
    processingLayout->addLayout(jpegRow);
    m_showFileBrowserSideBar = addCheckBox(processingLayout, "showFileBrowserSideBarCheckBox",
                                           QCoreApplication::translate("preferences", "Show info sidebar at startup"),
                                           processing);
    m_showPresetSideCard = addCheckBox(
        processingLayout, "automaticallyShowPresetSideCard",
        QCoreApplication::translate("preferences", "Automatically show preset description sidebar"), processing);
    m_showHistorySideCard = addCheckBox(
        processingLayout, "automaticallyShowHistorySideCard",
        QCoreApplication::translate("preferences", "Automatically show \"Time Machine\" information sidebar"),
        processing);
    m_keepImageSettings = addCheckBox(
        processingLayout, "keepImgSettingsWhenNavigateCheckBox",
        QCoreApplication::translate("preferences", "Keep current settings when changing image"), processing);
    m_filmSimulation = addCheckBox(
        processingLayout, "automaticallyApplyFujiDigitalRendering",
        QCoreApplication::translate("preferences", "Automatically use Fuji camera rendering for Fujifilm images"),
        processing);
    m_separateJpeg =
        addCheckBox(processingLayout, "separateJPEGCheckBox",
                    QCoreApplication::translate("preferences", "Treat JPEG Files Next To Raw Files As Separate Photos"),
                    processing);
    processingLayout->addStretch();
    m_tabs->addTab(processing, QCoreApplication::translate("preferences", "Processing"));
    m_tabs->setCurrentIndex(0);

    // Buttons
    auto* buttonBox = new QWidget(this);
    buttonBox->setObjectName(QStringLiteral("toolButtonBox"));
    buttonBox->setFixedHeight(50);
    auto* buttonLayout = new QHBoxLayout(buttonBox);
    buttonLayout->setSpacing(20);
    buttonLayout->setContentsMargins(0, 0, 20, 0);
    buttonLayout->addStretch();
    m_cancel = new QPushButton(QCoreApplication::translate("preferences", "Cancel"), buttonBox);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_cancel->setMinimumSize(100, 30);
    m_save = new QPushButton(QCoreApplication::translate("preferences", "Save"), buttonBox);
    m_save->setObjectName(QStringLiteral("pushButtonSave"));
    m_save->setMinimumSize(100, 30);
    // Enter in the suffix field presses the default button, so it means Save.
    m_save->setDefault(true);
    m_save->setAutoDefault(true);
    buttonLayout->addWidget(m_cancel);
    buttonLayout->addWidget(m_save);
    mainLayout->addWidget(buttonBox);
    // The layout now holds the dialog at its size hint: the user can't resize it, and a longer
    // translated text makes it wider. The final size thus comes from the contents and not from the
    // resize call at the top.
    mainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CPreferenciesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event ends here, so the slider's own mouse handling doesn't also act on the second press
    // and move the handle away from the default.
    if (watched == m_colorSlider->innerSlider() && event->type() == QEvent::MouseButtonDblClick) {
        m_colorSlider->setValue(kColorDefault, true);
        event->accept();
        return true;
    }
    // A left release anywhere on the label counts, not just over the text. The event isn't
    // swallowed but goes on to the base class below, unlike the double click above.
    if (watched == m_checkUpdatesLink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit checkUpdates();
    return QOV_ztnv7::CBaseDialog::eventFilter(watched, event);
}

// Call it once per dialog: connecting again would make each click run the slots twice. The
// indicator is connected before the manager because Qt calls direct slots in the order they were
// connected; a manager that answers at once then stops an indicator already started, instead of
// one that starts afterwards and keeps running.
void CPreferenciesDialog::followUpdateCheck(QOV_ztnv7::CCheckForUpdateManager* manager)
{
    ASSERT_X_RETURN(manager, "no update check to follow");
    connect(this, &CPreferenciesDialog::checkUpdates, this, &CPreferenciesDialog::startUpdateCheckAnimation);
    connect(this, &CPreferenciesDialog::checkUpdates, manager,
            &QOV_ztnv7::CCheckForUpdateManager::onForceCheckForUpdate);
    connect(manager, &QOV_ztnv7::CCheckForUpdateManager::checkForUpdateStopAnimation, this,
            &CPreferenciesDialog::stopUpdateCheckAnimation);
    // One signal is enough for Save and Cancel, as QDialog emits finished after accept and after
    // reject.
    connect(this, &QDialog::finished, manager, &QOV_ztnv7::CCheckForUpdateManager::onCancelCheckForUpdate);
    connect(this, &QDialog::finished, this, &CPreferenciesDialog::stopUpdateCheckAnimation);
}

// The indicator is made at the first check and used again for later ones, so a dialog in which
// nobody checks never has one.
void CPreferenciesDialog::startUpdateCheckAnimation()
{
    if (!m_updateCheckProgress)
        m_updateCheckProgress = new QOV_ztnv7::ProgressPainter(this, this);
    m_updateCheckBusy = true;
    m_updateCheckProgress->moveToCenter(0);
    m_updateCheckProgress->onStartProgress(true);
}

// Also runs when the dialog closes without a check having started, so the indicator may not exist;
// the busy flag is cleared in either case.
void CPreferenciesDialog::stopUpdateCheckAnimation()
{
    m_updateCheckBusy = false;
    // At once: the result is about to show over the dialog.
    if (m_updateCheckProgress)
        m_updateCheckProgress->onStopProgress(false);
}

void CPreferenciesDialog::showEvent(QShowEvent* event)
{
    QOV_ztnv7::CBaseDialog::showEvent(event);
}

// Both the template's marks and the rule's selector matter: each %1 takes the same value, so 3
// gives rgb(3, 3, 3), and the selector finds the swatch by the object name set in buildForm.
// Changing that name there alone would leave the swatch unpainted.
void CPreferenciesDialog::onColorSliderChanged(int value)
{
    m_colorSwatch->setStyleSheet(
        QStringLiteral("QLabel#labelColorPicker{background-color: rgb(%1, %1, %1);}").arg(value));
}

// The language question comes first, before anything is written; the other settings are saved
// whatever its answer is.
void CPreferenciesDialog::accept()
{
    QOV_ztnv7::CLanguageManager& languages = QOV_ztnv7::CLanguageManager::getInstance();
    if (m_language->currentIndex() != languages.currentLanguageIndex()) {
        const auto answer = QOV_ztnv7::CMessageBox::information(
            this, QString::fromLatin1(InterfaceConstants::kProductTitle),
            tr("The selected language will be taken into account after the next application start."), QMessageBox::Ok,
            QMessageBox::NoButton);
        if (answer == QMessageBox::Ok)
            languages.changeLanguage(m_language->currentIndex());
    }

    QOV_ztnv7::CSettings settings;
    // The old value has to be read before the new one is stored further down, or the two would be
    // equal and the flag would come out false each time. With true stored and the box unticked the
    // flag is true; with the box left as it was, false is written.
    const bool storedFilmSimulation = settings.value(key(CommonSettingsKeys::kAutoApplyFilmSimulation), true).toBool();
    settings.setValue(key(CommonSettingsKeys::kClearDiskCache), m_filmSimulation->isChecked() != storedFilmSimulation);
    settings.setValue(updateKey(UpdateCheckSettingsKeys::kIsAutoCheck), m_autoUpdate->isChecked());

    // Both consents go through their own functions and not through a key here. The running
    // application gets the crash choice as well; the cast gives null, and that step is skipped,
    // when the application object doesn't implement IApplication.
    QOV_ztnv7::allowCrashReportSending(m_sendCrashLog->isChecked());
    QOV_ztnv7::allowStatisticSending(m_sendStatistics->isChecked());
    if (auto* application = dynamic_cast<IApplication*>(QCoreApplication::instance()))
        application->enableCrashWatcher(m_sendCrashLog->isChecked());

    // Stored before the window is called, as that call passes no colour. Without an application,
    // or with a main window of another kind, the value is just stored.
    settings.setValue(key(CommonSettingsKeys::kSceneBackgroundColor), m_colorSlider->visualValue());
    if (auto* window = m_application ? dynamic_cast<IShellMainWindow*>(m_application->mainWindow()) : nullptr)
        window->loadPreviewBackgroundColor();
    onColorSliderChanged(m_colorSlider->visualValue());

    settings.setValue(key(ApplicationSettingsKeys::kUserJpegQuality), m_jpegSlider->visualValue());
    settings.setValue(key(ApplicationSettingsKeys::kUseDefaultJpegQuality), m_jpegDefault->isChecked());
    settings.setValue(key(ApplicationSettingsKeys::kShowFileBrowserSidebar), m_showFileBrowserSideBar->isChecked());
    settings.setValue(key(SaveDialogSettingsKeys::kSaveFileSuffix), m_suffix->text());
    settings.setValue(key(ApplicationSettingsKeys::kShowPresetInfo), m_showPresetSideCard->isChecked());
    settings.setValue(key(ApplicationSettingsKeys::kShowHistoricalInfo), m_showHistorySideCard->isChecked());
    settings.setValue(key(CommonSettingsKeys::kKeepImageSettingsWhenNavigating), m_keepImageSettings->isChecked());
    settings.setValue(key(CommonSettingsKeys::kAutoApplyFilmSimulation), m_filmSimulation->isChecked());
    settings.setValue(key(CommonSettingsKeys::kSeparateJpeg), m_separateJpeg->isChecked());

    // Comes last because it closes the dialog, and with that ends an update check being followed.
    QOV_ztnv7::CBaseDialog::accept();
}
