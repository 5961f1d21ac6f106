/*
 * Collects photos, a preset and output settings in a form, then runs them as one batch behind a
 * modal progress dialog. startProcessing() settles output names and overwrite questions,
 * m_dictionaryBuilder works out a correction dictionary for each photo, and sendToSaver() passes
 * the batch on. The saver's reports go into m_tally, and the different ways a run can end meet in
 * scheduleFinish(), which queues onProcessingFinished(). A set m_progressDlg means that a run is
 * on; together with m_canceled, m_finished and m_finishScheduled it decides which signals still
 * count.
 */
#include "standaloneBatchDlg.h"

#include "progressDlg.h"

#include <vqStandalone/application/imageFileFilters.h>
#include <dataModels/batchPresets.h>
#include <dataModels/sectionedModels.h>

#include <backgroundSaver/backgroundSaver.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/presetDictionary.h>
#include <interfaces/IApplication.h>
#include <interfaces/IUsageStatistics.h>
#include <keys/settingsKeys.h>
#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <shellServices/PreferenciesDialog.h>
#include <shellServices/vqUtils.h>
#include <treeCombo/treeComboBox.h>
#include <uiControls/Slider.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/dialogButtonFrame.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QThread>

#include <algorithm>
#include <QVBoxLayout>

using namespace ApplicationCommand;

namespace {

const char kBatchTitle[] = "Tintora Batch Processing";
// Stands for "no preset chosen": updateControls() keeps Process disabled while m_presetId has this
// value.
const QString kDefaultPresetId = QStringLiteral("default");
// Holds an item's full path. The visible text is just the file name, which two photos from
// different folders can share.
constexpr int kPathRole = Qt::UserRole + 1;
// A saver that has not ended its running file this long after a cancel is
// not waited for any longer.
constexpr int kCancelGraceMs = 15000;

QString settingKey(const char* key)
{
    return QString::fromLatin1(key);
}

QLabel* rowLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // One width for the labels keeps the form's columns still when the tuning label changes its
    // text.
    label->setFixedWidth(102);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The program's flat tool button: its picture changes under the pointer and
// again while pressed.
struct SIconFiles
{
    // Just the pointers are kept, so the strings have to outlive the call; the callers pass
    // literals.
    const char* normal;
    const char* hover;
    const char* pressed;
};

CVQ5ToolButton* iconButton(const QString& objectName, const SIconFiles& icons, int side, QWidget* parent)
{
    auto* button = new CVQ5ToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(side, side);
    button->setIconSize(QSize(side, side));
    setButtonStateIcons(button, QString::fromLatin1(icons.normal), QString::fromLatin1(icons.hover), QString(),
                        QString::fromLatin1(icons.pressed));
    return button;
}

// The first entry of the tree, depth first, that holds this identifier.
QModelIndex findPreset(const QAbstractItemModel* model, const QModelIndex& parent, const QString& id)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // The identifier has to sit on an entry without children. A group carrying the same
        // identifier is passed over, but its children are still searched.
        if (index.data(CTintoraModels::kIdRole).toString() == id && model->rowCount(index) == 0)
            return index;
        const QModelIndex inside = findPreset(model, index, id);
        if (inside.isValid())
            return inside;
    }
    return {};
}

// Why a file given to the batch does not join its list.
QString refusalReason(const QString& path)
{
    const QFileInfo info(path);
    // The order of the tests matters: a missing path also fails isFile() and has size 0, so a
    // later test placed first would name the wrong reason.
    if (QOV_ztnv7::hasUndecodableName(path))
        return CStandaloneBatchDlg::tr("its name holds bytes that are not UTF-8 text");
    if (!info.exists())
        return CStandaloneBatchDlg::tr("it cannot be found");
    if (!info.isFile())
        return CStandaloneBatchDlg::tr("it is not a file");
    if (info.size() == 0)
        return CStandaloneBatchDlg::tr("the file is empty");
    // What remains is an existing, non-empty file that isSupportedForLoading() turned down.
    return CStandaloneBatchDlg::tr("it is not a photo of a type the program opens");
}

} // namespace

CStandaloneBatchDlg::CStandaloneBatchDlg(CBackgroundSaver* saver, QWidget* parent, const QStringList& files)
    : CBaseDialog(parent)
    , m_saver(saver)
    , m_presetId(kDefaultPresetId)
{
    // The widgets have to exist before anything below runs, since addFiles() and the handlers use
    // them without a null check.
    buildForm();
    addFiles(files);
    m_formatCombo->setCurrentIndex(0);
    m_tiff8Bits->setChecked(true);
    // The handlers are called directly: setChecked() does not emit clicked, and index 0 was
    // already current in the format box, so no signal would bring the destination fields, the
    // parameter page and the tuning label into their first state.
    onOriginalFolderClicked();
    onFormatChanged(0);
    updateControls();
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadBaseStyleSheets | QOV_ztnv7::SkipEssentialStyleSheet);
    m_addButton->setFocus();
    adjustSize();
    // Frozen after the style sheet and the form's texts are in place, because both influence the
    // size that adjustSize() picks.
    setFixedSize(size());
    // A null saver is accepted here; sendToSaver() then reports each photo as failed.
    if (m_saver) {
        // A photo's result arrives under its output path, while the reason for a failure arrives
        // separately under its input path. The first moves the progress and can end the run, the
        // second just adds the reason.
        connect(m_saver->notifier(), &CExternalImageSaverNotifier::batchFileProcessed, this,
                &CStandaloneBatchDlg::onFileProcessed);
        connect(m_saver, &CBackgroundSaver::imageSaveError, this,
                [this](const QFileInfo& input, SaveErrorCode code) { onFileFailed(input.filePath(), code); });
        // Either signal can end a run, and both may come for the same one; scheduleFinish() acts
        // on the first and drops the rest.
        connect(m_saver, &CBackgroundSaver::batchFinished, this, &CStandaloneBatchDlg::scheduleFinish);
        connect(m_saver, &CBackgroundSaver::backgroundProcessingFinished, this, &CStandaloneBatchDlg::scheduleFinish);
    }
    m_cancelGrace.setSingleShot(true);
    m_cancelGrace.setInterval(kCancelGraceMs);
    // The last resort after a cancel: if the saver gives no sign of having ended within the
    // interval, the run is finished without it.
    connect(&m_cancelGrace, &QTimer::timeout, this, &CStandaloneBatchDlg::scheduleFinish);
    connect(&m_dictionaryBuilder, &CBatchDictionaryBuilder::finished, this, &CStandaloneBatchDlg::onDictionariesBuilt);
}

CStandaloneBatchDlg::~CStandaloneBatchDlg() = default;

void CStandaloneBatchDlg::buildForm()
{
    // Widgets are created and filled first and connected at the end, so filling them does not call
    // handlers that rely on members not made yet.
    setObjectName(QStringLiteral("StandaloneBatchDlg"));
    setWindowTitle(QCoreApplication::translate("StandaloneBatchDlg", kBatchTitle));
    setMinimumSize(605, 375);

    m_fileList = new QListWidget(this);
    m_fileList->setObjectName(QStringLiteral("fileListWidget"));
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->setTextElideMode(Qt::ElideMiddle);
    m_addButton = iconButton(QStringLiteral("addButton"),
                             {":/icons/snapshot/add-default.svg", ":/icons/snapshot/add-hover.svg",
                              ":/icons/snapshot/add-onpressed.svg"},
                             28, this);
    m_addButton->setToolTip(tr("Adding new file to process"));
    m_removeButton = new QPushButton(QCoreApplication::translate("StandaloneBatchDlg", "Remove"), this);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    m_removeButton->setEnabled(false);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_addButton);
    listButtons->addStretch();
    listButtons->addWidget(m_removeButton);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_fileList);
    listColumn->addLayout(listButtons);
    auto* listWidget = new QWidget(this);
    listWidget->setFixedWidth(190);
    listWidget->setLayout(listColumn);

    m_presetCombo = new CTreeComboBox(this);
    m_presetCombo->setObjectName(QStringLiteral("presetComboBox"));
    m_presetCombo->setMinimumSize(246, 27);

    m_formatCombo = new QComboBox(this);
    m_formatCombo->setObjectName(QStringLiteral("formatComboBox"));
    m_formatCombo->setFixedSize(62, 27);
    // QStyledItemDelegate draws the popup's rows through the widget style, which lets style sheet
    // rules for items reach them.
    m_formatCombo->setItemDelegate(new QStyledItemDelegate(m_formatCombo));
    // The format is stored with the entry and read back by currentFormat(), so the choice does not
    // depend on the position or the text of the entry.
    m_formatCombo->addItem(QStringLiteral("JPG"), int(EBatchFormat::Jpeg));
    m_formatCombo->addItem(QStringLiteral("TIFF"), int(EBatchFormat::Tiff));

    m_formatParams = new QStackedWidget(this);
    m_formatParams->setObjectName(QStringLiteral("formatParamsStack"));
    auto* jpegPage = new QWidget(m_formatParams);
    jpegPage->setObjectName(QStringLiteral("jpgParamsPage"));
    // The program's slider; its value shows in a bubble drawn on the dialog,
    // and the tuning label titles it (set once the rows exist).
    m_qualitySlider = new CIntegerSlider(jpegPage, false);
    m_qualitySlider->setObjectNames(QStringLiteral("jpgQualitySlider"));
    TSliderParams<int> quality;
    // The limits as the user sees them; sendToSaver() passes the slider's visualValue() from this
    // range as the JPEG quality.
    quality.visualFrom = 5;
    quality.visualTo = 100;
    quality.defaultValue = 75;
    quality.singleStep = 1;
    m_qualitySlider->sliderData().init(quality);
    m_qualitySlider->setBubbleParent(this);
    auto* jpegRow = new QHBoxLayout(jpegPage);
    jpegRow->setContentsMargins(0, 0, 0, 0);
    jpegRow->addWidget(m_qualitySlider);
    auto* tiffPage = new QWidget(m_formatParams);
    tiffPage->setObjectName(QStringLiteral("tiffParamsPage"));
    m_tiff8Bits = new QRadioButton(QCoreApplication::translate("StandaloneBatchDlg", "8 bits"), tiffPage);
    m_tiff8Bits->setObjectName(QStringLiteral("tiffType8BitsButton"));
    m_tiff16Bits = new QRadioButton(QCoreApplication::translate("StandaloneBatchDlg", "16 bits"), tiffPage);
    m_tiff16Bits->setObjectName(QStringLiteral("tiffType16BitsButton"));
    auto* tiffRow = new QHBoxLayout(tiffPage);
    tiffRow->setContentsMargins(0, 0, 0, 0);
    tiffRow->addWidget(m_tiff8Bits);
    tiffRow->addWidget(m_tiff16Bits);
    tiffRow->addStretch();
    // The order of the pages is fixed by onFormatChanged(), which selects 0 for JPEG and 1 for
    // TIFF.
    m_formatParams->addWidget(jpegPage);
    m_formatParams->addWidget(tiffPage);
    // One row high, so the tuning label stays beside its slider.
    m_formatParams->setFixedHeight(30);

    m_originalFolder = new QRadioButton(QCoreApplication::translate("StandaloneBatchDlg", "Same folder as original"),
                                        this);
    m_originalFolder->setObjectName(QStringLiteral("originalFolderButton"));
    // Automatic exclusion is off for both folder buttons, so Qt neither clears the other button
    // nor stops a click from unchecking the current one. The two click handlers set both states
    // themselves.
    m_originalFolder->setAutoExclusive(false);
    m_otherFolder = new QRadioButton(QCoreApplication::translate("StandaloneBatchDlg", "Other folder"), this);
    m_otherFolder->setObjectName(QStringLiteral("otherFolderButton"));
    m_otherFolder->setAutoExclusive(false);
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("destinationDirLineEdit"));
    m_destination->setFixedHeight(30);
    m_changeDestination = iconButton(QStringLiteral("changeDestFolderButton"),
                                     {":/icons/ToolBarBottom/folder-default-fixed.svg",
                                      ":/icons/ToolBarBottom/folder-hover-fixed.svg",
                                      ":/icons/ToolBarBottom/folder-selected-fixed.svg"},
                                     30, this);
    m_changeDestination->setToolTip(tr("Destination directory"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_destination);
    folderRow->addWidget(m_changeDestination);

    m_suffix = new QLineEdit(this);
    m_suffix->setObjectName(QStringLiteral("suffixLineEdit"));
    m_suffix->setFixedHeight(30);
    // A longer suffix taken from the preferences is cut to 20 characters as well.
    m_suffix->setMaxLength(20);
    m_suffix->setValidator(fileNameValidator(m_suffix));
    m_suffix->setText(preferencesSaveFileSuffix());

    m_tuningLabel = rowLabel(QStringLiteral("tuningLabel"), QString(), this);
    m_qualitySlider->setLabel(m_tuningLabel);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(rowLabel(QStringLiteral("label"), QCoreApplication::translate("StandaloneBatchDlg", "Preset"), this),
                 m_presetCombo);
    form->addRow(
        rowLabel(QStringLiteral("formatLabel"), QCoreApplication::translate("StandaloneBatchDlg", "Format"), this),
        m_formatCombo);
    form->addRow(m_tuningLabel, m_formatParams);
    form->addRow(rowLabel(QStringLiteral("destinationLabel"),
                          QCoreApplication::translate("StandaloneBatchDlg", "Destination"), this),
                 m_originalFolder);
    // The empty widget fills the label column, so this button lines up under the one for the
    // original folder.
    form->addRow(new QWidget(this), m_otherFolder);
    form->addRow(new QWidget(this), folderRow);
    form->addRow(rowLabel(QStringLiteral("label_2"), QCoreApplication::translate("StandaloneBatchDlg", "Suffix"), this),
                 m_suffix);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(12, 12, 22, 0);
    columns->addWidget(listWidget);
    columns->addLayout(form, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(columns, 1);
    const QList<QPushButton*> buttons = QOV_ztnv7::addDialogButtonFrame(
        layout, this,
        {{QStringLiteral("cancelButton"), QCoreApplication::translate("StandaloneBatchDlg", "Cancel")},
         {QStringLiteral("processButton"), QCoreApplication::translate("StandaloneBatchDlg", "Process")}});
    // Read by position: the indexes follow the order of the entries passed to
    // addDialogButtonFrame().
    m_cancelButton = buttons.at(0);
    m_processButton = buttons.at(1);
    m_processButton->setEnabled(false);


    // The model's first entry (the prompt) becomes current while signals
    // are not yet connected; a preset is chosen by the user.
    m_presetCombo->setModel(CTintoraModels::batchPresets(m_presetCombo));
    connect(m_presetCombo, &QComboBox::currentIndexChanged, this, &CStandaloneBatchDlg::onCurrentPresetChanged);
    connect(m_cancelButton, &QPushButton::clicked, this, &CStandaloneBatchDlg::reject);
    connect(m_processButton, &QPushButton::clicked, this, &CStandaloneBatchDlg::startProcessing);
    connect(m_fileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CStandaloneBatchDlg::onFileListSelectionChanged);
    connect(m_addButton, &CVQ5ToolButton::clicked, this, &CStandaloneBatchDlg::onAddClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &CStandaloneBatchDlg::onRemoveClicked);
    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, &CStandaloneBatchDlg::onFormatChanged);
    connect(m_originalFolder, &QRadioButton::clicked, this, &CStandaloneBatchDlg::onOriginalFolderClicked);
    connect(m_otherFolder, &QRadioButton::clicked, this, &CStandaloneBatchDlg::onOtherFolderClicked);
    connect(m_changeDestination, &CVQ5ToolButton::clicked, this, &CStandaloneBatchDlg::onChangeDestFolderClicked);
    // Setting the model went unheard by the slot, so it is run once by hand to give m_presetId and
    // the Process button their first state.
    onCurrentPresetChanged();
}

// ---- The form -----------------------------------------------------------------

void CStandaloneBatchDlg::addFiles(const QStringList& paths)
{
    // The list describes one call: refusals from an earlier call do not carry over.
    m_refusedFiles.clear();
    for (const QString& path : paths) {
        // Duplicates are recognised by the exact text of the path. A path repeated within the same
        // call is dropped too, because m_files grows inside the loop.
        if (m_files.contains(path))
            continue;
        if (!CeUtils::isSupportedForLoading(path, 0)) {
            m_refusedFiles << QFileInfo(path).fileName() + QStringLiteral(": ") + refusalReason(path);
            continue;
        }
        // Passing the list widget as parent inserts the item. Item and m_files entry have to be
        // added and removed together: the run reads m_files, and onRemoveClicked() finds the entry
        // through kPathRole.
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_fileList);
        item->setData(kPathRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
        m_files.append(path);
        m_lastAddedFile = path;
    }
    // The files decide more than the Process button: whether 16-bit TIFF is on offer depends on
    // them as well.
    updateControls();
    // Said once the dialog runs: the files given at its start come before it shows.
    if (!m_refusedFiles.isEmpty())
        QTimer::singleShot(0, this, &CStandaloneBatchDlg::showRefusedFiles);
}

void CStandaloneBatchDlg::showRefusedFiles()
{
    // Several calls may be queued, and a later one can find that its list has already been shown
    // and cleared.
    if (m_refusedFiles.isEmpty())
        return;
    const QString head = m_refusedFiles.size() == 1
                             ? tr("One file is not in the list:")
                             : tr("%1 files are not in the list:").arg(m_refusedFiles.size());
    const QString text = head + QLatin1Char('\n') + m_refusedFiles.join(QLatin1Char('\n'));
    LOG_W(text);
    // Cleared before the message box opens, so a queued call that runs while the box is up does
    // not show the same list again. The text has been built by then.
    m_refusedFiles.clear();
    QOV_ztnv7::CMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok);
}

void CStandaloneBatchDlg::onAddClicked()
{
    // The dialog opens in the remembered folder; without one it falls back to the folder of the
    // last added photo, and then to the Pictures location. value(0) yields an empty string if the
    // platform names no such location.
    const QString fallback = m_lastAddedFile.isEmpty()
                                 ? QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0)
                                 : QDir::toNativeSeparators(QFileInfo(m_lastAddedFile).absolutePath());
    const QString start =
        QOV_ztnv7::CSettings().value(settingKey(ApplicationSettingsKeys::kBatchAddFilesFolder), fallback).toString();
    const QStringList chosen = QFileDialog::getOpenFileNames(this, tr("Adding new file to process"), start,
                                                             openImageFilter());
    // A cancelled file dialog returns an empty list and leaves the remembered folder as it was.
    if (chosen.isEmpty())
        return;
    QOV_ztnv7::CSettings().setValue(settingKey(ApplicationSettingsKeys::kBatchAddFilesFolder),
                                    QFileInfo(chosen.last()).absolutePath());
    addFiles(chosen);
}

void CStandaloneBatchDlg::onRemoveClicked()
{
    // selectedItems() returns a list of its own, so items can be deleted during the loop; deleting
    // an item also takes it out of the widget. m_lastAddedFile may go on naming a removed photo,
    // which does no harm because just its folder is used.
    for (QListWidgetItem* item : m_fileList->selectedItems()) {
        m_files.removeAll(item->data(kPathRole).toString());
        delete item;
    }
    updateControls();
}

void CStandaloneBatchDlg::onFileListSelectionChanged()
{
    m_removeButton->setEnabled(!m_fileList->selectedItems().isEmpty());
}

bool CStandaloneBatchDlg::selectPreset(const QString& id)
{
    const QModelIndex index = findPreset(m_presetCombo->model(), QModelIndex(), id);
    if (!index.isValid())
        return false;
    m_presetCombo->setCurrentModelIndex(index);
    // Called directly because the combo box may emit nothing when the row was already current.
    // Running the handler twice gives the same result.
    onCurrentPresetChanged();
    // Compares with what the handler took over, so a row that could not be made current gives
    // false instead of passing for a success.
    return m_presetId == id;
}

void CStandaloneBatchDlg::onCurrentPresetChanged()
{
    // An invalid index yields an empty string here, which the next step turns into the "no preset"
    // value.
    const QString id = m_presetCombo->currentModelIndex().data(CTintoraModels::kIdRole).toString();
    m_presetId = id.isEmpty() ? kDefaultPresetId : id;
    updateControls();
}

void CStandaloneBatchDlg::updateControls()
{
    // Needs a real preset and at least one file; an empty id and the default id both count as no
    // choice.
    m_processButton->setEnabled(!m_presetId.isEmpty() && m_presetId != kDefaultPresetId && !m_files.isEmpty());
    updateTiffOptions();
}

void CStandaloneBatchDlg::updateTiffOptions()
{
    // One unsupported photo among many is enough to withdraw the 16-bit choice for the whole
    // batch. With no files all_of is true, so the choice stays available in an empty form.
    const bool all16Bit = std::all_of(m_files.cbegin(), m_files.cend(), is16BitTiffSaveOptionSupported);
    if (!all16Bit)
        m_tiff8Bits->setChecked(true);
    // Removing the photo that stood in the way enables the button again, but the 8-bit choice made
    // above stays until the user changes it.
    m_tiff16Bits->setEnabled(all16Bit);
}

EBatchFormat CStandaloneBatchDlg::currentFormat() const
{
    return EBatchFormat(m_formatCombo->currentData().toInt());
}

void CStandaloneBatchDlg::onFormatChanged(int /*index*/)
{
    const bool tiff = currentFormat() == EBatchFormat::Tiff;
    m_formatParams->setCurrentIndex(tiff ? 1 : 0);
    m_tuningLabel->setText(tiff ? QCoreApplication::translate("StandaloneBatchDlg", "Type")
                                : QCoreApplication::translate("StandaloneBatchDlg", "Quality"));
}

void CStandaloneBatchDlg::onOriginalFolderClicked()
{
    // The path is cleared as well, so returning to the other folder later proposes a fresh one.
    // The checked states are written out because a click on an already checked button has just
    // unchecked it.
    m_destination->setEnabled(false);
    m_destination->clear();
    m_otherFolder->setChecked(false);
    m_originalFolder->setChecked(true);
}

void CStandaloneBatchDlg::onOtherFolderClicked()
{
    m_destination->setEnabled(true);
    // A path that is already there is kept, which also covers a second click on the same button.
    if (m_destination->text().isEmpty())
        m_destination->setText(m_lastAddedFile.isEmpty()
                                   ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                   : QDir::toNativeSeparators(QFileInfo(m_lastAddedFile).absolutePath()));
    m_otherFolder->setChecked(true);
    m_originalFolder->setChecked(false);
}

void CStandaloneBatchDlg::onChangeDestFolderClicked()
{
    // Choosing a folder implies the "Other folder" option, so it is switched on before the picker
    // opens. If the picker is cancelled, that option and the proposed folder remain.
    onOtherFolderClicked();
    QString start = m_destination->text();
    // The call above normally fills the field; the remembered folder comes into play when it is
    // still empty.
    if (start.isEmpty())
        start = QOV_ztnv7::CSettings()
                    .value(settingKey(ApplicationSettingsKeys::kBatchDestinationFolder),
                           QFileInfo(m_lastAddedFile).absolutePath())
                    .toString();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Destination directory"), start);
    if (folder.isEmpty())
        return;
    QOV_ztnv7::CSettings().setValue(settingKey(ApplicationSettingsKeys::kBatchDestinationFolder), folder);
    m_destination->setText(QDir::toNativeSeparators(folder));
}

SBatchOutputRules CStandaloneBatchDlg::outputRules() const
{
    SBatchOutputRules rules;
    // For "Same folder as original" the folder keeps its default value; that is how the two
    // choices differ in the rules.
    if (m_otherFolder->isChecked())
        rules.folder = batchDestinationFolder(m_destination->text());
    rules.suffix = m_suffix->text();
    rules.format = currentFormat();
    return rules;
}

void CStandaloneBatchDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDialog::resizeEvent(event);
    m_fileList->doItemsLayout();
}

void CStandaloneBatchDlg::accept()
{
    // The form cannot close while a run is on. onProcessingFinished() releases m_progressDlg
    // before it calls this, which is what lets the dialog close at the end.
    if (!m_progressDlg)
        CBaseDialog::accept();
}

void CStandaloneBatchDlg::reject()
{
    // The same guard as in accept(): Cancel or Escape on the form has no effect until the run is
    // over.
    if (!m_progressDlg)
        CBaseDialog::reject();
}

// ---- The run ------------------------------------------------------------------

Qov::Dictionary CStandaloneBatchDlg::dictionaryForFile(const QString& path, const Qov::Dictionary& presetDictionary)
{
    // Runs on the builder's threads, so it works from its arguments alone and touches neither
    // widgets nor members of the dialog.
    ASSERT_X_RETURN_VALUE(!path.isEmpty(), "A batch file without a path", presetDictionary);
    int fileFormat = Qov::kFileFormatUnknown;
    CeUtils::LoadImageParams params;
    // The loader writes the detected format through this pointer, so fileFormat has to stay alive
    // for the whole call.
    params.fileFormat = &fileFormat;
    CeUtils::ImageKind kind;
    uint32_t flags = 0;
    if (Qov::Image* image = CeUtils::loadQovImage(path, CeUtils::LoadInfoWithSidecar, params)) {
        const CeUtils::MetadataPtr metadata = image->GetMetadata();
        kind = CeUtils::readRawInfo(metadata.get());
        if (metadata)
            flags = CeUtils::describeImageFlags(fileFormat, metadata);
        // The image comes with a reference that has to be given back here, once its metadata has
        // been read.
        image->Release();
    } else {
        // An unreadable photo is not dropped: kind and flags keep their initial values and the
        // photo still gets a dictionary, so it stays in step with the other lists of the batch.
        LOG_W("no information from " << path);
    }
    // The preset's dictionary is the common base; what differs from photo to photo comes from kind
    // and flags.
    Qov::Dictionary dictionary = CeUtils::enableVQCorrections(presetDictionary, kind, flags, ImageOrientation(1));
    if (fileFormat == Qov::kFileFormatOwnCamera)
        CeUtils::enableTnrEisInDictionary(kind, dictionary);
    return dictionary;
}

bool CStandaloneBatchDlg::prepareBatch()
{
    // False means that the run is abandoned: the output folder could not be made, or the user
    // cancelled a question. True can still leave inputFiles empty, when all the photos were
    // skipped, and startProcessing() checks for that.
    m_batchData = BatchFilesData();
    m_skipped = 0;
    const SBatchOutputRules rules = outputRules();
    // mkpath() also succeeds if the folder exists already, so this stops at a folder that really
    // cannot be made. Photos saved beside their originals need no such step.
    if (m_otherFolder->isChecked() && !QDir().mkpath(rules.folder)) {
        QOV_ztnv7::CMessageBox::warning(this, tr("Warning"), tr("Error creating output directory"), QMessageBox::Ok);
        return false;
    }
    const IPresetLookup* presets = presetLookup();
    m_presetDictionary = presets ? presets->dictionaryForPreset(m_presetId) : Qov::Dictionary();
    if (!presets)
        LOG_W("no preset library; the photos get the default look");

    // The results are matched to m_files by index below, so this list must have one entry for each
    // file, in the same order.
    const QStringList outputs = batchOutputPaths(m_files, rules);
    bool remembered = false;
    bool skipExisting = false;
    for (int i = 0; i < m_files.size(); ++i) {
        const QString& output = outputs.at(i);
        const bool exists = QFileInfo::exists(output);
        // Asks for each existing output until an answer is to be remembered. Example with three
        // existing outputs: refusing the first skips it, accepting the second with "remember"
        // replaces it, and the third is then replaced without a question.
        if (exists && !remembered) {
            QOV_ztnv7::RewriteConfirmation question(QDir::toNativeSeparators(output), this);
            question.setWindowTitle(windowTitle());
            const bool accepted = question.exec() == QDialog::Accepted;
            // Tested before the answer is used, because a cancel and a refusal both leave accepted
            // false: the first ends the whole run, the second skips one photo.
            if (question.isCancelled()) {
                // Emptied so that no half-built batch is left behind.
                m_batchData = BatchFilesData();
                return false;
            }
            remembered = question.rememberChoice();
            skipExisting = !accepted;
        }
        if (exists && skipExisting) {
            ++m_skipped;
            continue;
        }
        // Outputs that exist and got this far were agreed to by the user; they are listed
        // separately so the saver can tell them from new files.
        if (exists)
            m_batchData.replaceableOutputs.append(output);
        // The two lists grow together: index i names the same photo in both, which the tally and
        // sendToSaver() rely on.
        m_batchData.inputFiles.append(m_files.at(i));
        m_batchData.outputFiles.append(output);
    }
    return true;
}

void CStandaloneBatchDlg::startProcessing()
{
    // The first test stops a second run from starting inside the first. If every photo was skipped
    // nothing starts and the form stays open.
    if (m_progressDlg || !prepareBatch() || m_batchData.inputFiles.isEmpty())
        return;
    // Created before any work begins, since scheduleFinish() and onProcessingCanceled() do nothing
    // without it.
    m_progressDlg = std::make_unique<CProgressDlg>(this);
    connect(m_progressDlg.get(), &CProgressDlg::processingCanceledSignal, this,
            &CStandaloneBatchDlg::onProcessingCanceled);
    // Reset before the builder starts, because leftovers from an earlier run would make the
    // handlers ignore this one.
    m_canceled = m_finished = m_finishScheduled = false;
    m_summary = SBatchSummary();
    m_tally.start(m_batchData.inputFiles, m_batchData.outputFiles);
    // Taken from the tally, so skipped photos do not count towards the progress.
    const int total = m_tally.fileCount();
    LOG_I(total << " files with the preset " << m_presetId);
    // The photos' dictionaries are built off the GUI thread while the
    // progress dialog already shows; the saver gets the batch after them.
    const Qov::Dictionary preset = m_presetDictionary;
    // The preset is captured by value, so the tasks do not read a member of the dialog. Half of
    // the threads are used: 8 give 4, while 1 gives 0 and is raised to 1.
    m_dictionaryBuilder.start(
        m_batchData.inputFiles, [preset](const QString& path) { return dictionaryForFile(path, preset); },
        std::max(1, QThread::idealThreadCount() / 2));
    // The saver reports through the event loop, or at once when it cannot
    // start; either way the end comes while the progress dialog runs.
    if (m_progressDlg)
        m_progressDlg->start(total);
}

void CStandaloneBatchDlg::onDictionariesBuilt(bool complete)
{
    if (m_finished)
        return;
    if (!complete || m_canceled) {
        // Cancelled before anything reached the saver: nothing was written.
        scheduleFinish();
        return;
    }
    // The saver needs the dictionaries beside the input and output lists, so the batch is complete
    // from here on and can be sent.
    m_batchData.dictionaries = m_dictionaryBuilder.takeResults();
    sendToSaver();
}

void CStandaloneBatchDlg::sendToSaver()
{
    const int total = m_tally.fileCount();
    // Without a saver its signals are imitated in their usual order: first the result, then the
    // reason. The finish triggered by the last result is queued, so it runs after this loop and
    // the last reason is still recorded.
    if (!m_saver) {
        for (int i = 0; i < total; ++i) {
            onFileProcessed(m_batchData.outputFiles.at(i), false);
            onFileFailed(m_batchData.inputFiles.at(i), ProcessingError);
        }
    } else if (currentFormat() == EBatchFormat::Tiff) {
        // A single flag is enough: the two TIFF buttons exclude each other, and false means 16
        // bits.
        m_saver->saveBatchAsTiff(m_batchData, m_tiff8Bits->isChecked());
    } else {
        m_saver->saveBatchAsJpeg(m_batchData, m_qualitySlider->visualValue());
    }
}

void CStandaloneBatchDlg::onFileProcessed(const QString& outputFile, bool success)
{
    // A report that comes after the end, or that the tally does not accept, neither moves the bar
    // nor ends the run.
    if (m_finished || !m_tally.fileProcessed(outputFile, success))
        return;
    if (m_progressDlg)
        m_progressDlg->setProgress(m_tally.reportedCount());
    finishWhenDone();
}

void CStandaloneBatchDlg::onFileFailed(const QString& inputFile, SaveErrorCode code)
{
    // Adds the reason and nothing else; the count and the end of the run follow from
    // onFileProcessed().
    if (!m_finished)
        m_tally.fileFailed(inputFile, code);
}

void CStandaloneBatchDlg::finishWhenDone()
{
    // After a cancel every file is reported at once, but the file being
    // written ends later: the run waits for the saver to say it is idle.
    if (!m_tally.allReported())
        return;
    // If a cancelled run finds the saver still busy, nothing is scheduled here; a later signal
    // from the saver or the grace timer ends the run.
    if (!m_canceled || !m_saver || !m_saver->isProcessing())
        scheduleFinish();
}

void CStandaloneBatchDlg::scheduleFinish()
{
    // Queued: the saver names a failure's reason right after the report, and
    // the run must not end from inside the progress dialog's own handlers.
    // While the photos are read the saver has nothing of this run: what it
    // reports belongs to an earlier save.
    if (m_finishScheduled || m_finished || !m_progressDlg || m_dictionaryBuilder.isRunning())
        return;
    // Stays set until the next startProcessing(), so several triggers in a row queue a single
    // finish.
    m_finishScheduled = true;
    QMetaObject::invokeMethod(this, &CStandaloneBatchDlg::onProcessingFinished, Qt::QueuedConnection);
}

void CStandaloneBatchDlg::onProcessingFinished()
{
    // The state is tested again because this call was queued and things may have changed since.
    if (m_finished || !m_progressDlg)
        return;
    // Set before the result message appears, so a report that arrives while the message is open no
    // longer changes the tally.
    m_finished = true;
    m_cancelGrace.stop();
    // Ends the progress dialog's modal loop; it is deleted once its own
    // handlers have returned.
    CProgressDlg* progress = m_progressDlg.release();
    progress->hide();
    progress->deleteLater();

    // Files the saver never reported (it went away) were not written.
    m_summary = m_tally.summary(m_skipped, m_canceled ? OperationCanceled : ProcessingError);
    // The summary has to be complete by this point: the log, the statistics and the result message
    // all read it.
    LOG_I("processed "
          << m_summary.processed << ", skipped " << m_summary.skipped << ", failed " << m_summary.failures.size()
          << (m_canceled ? " (cancelled)" : ""));
    // The application object may not offer this interface or may have no statistics; the report is
    // then left out. The file count passed on is that of the whole list, skipped photos included.
    if (auto* app = dynamic_cast<IApplication*>(QCoreApplication::instance()); app && app->usageStatistics())
        app->usageStatistics()->batchDone(m_canceled, m_files.size(), m_summary.processed, m_summary.failures.size(),
                                          m_presetId);
    // Shown before accept(), while the form that is its parent is still open.
    showResultMessage();
    accept();
}

void CStandaloneBatchDlg::onProcessingCanceled()
{
    // Escape and the close button can send the request again and again; the first one counts.
    if (m_finished || !m_progressDlg || m_canceled)
        return;
    // Set before the saver is told, because reports that come back during that call must already
    // see the run as cancelled in finishWhenDone().
    m_canceled = true;
    // No grace timer is started on this path: the builder's finished signal leads to
    // onDictionariesBuilt(), which ends the run, and scheduleFinish() would refuse as long as the
    // builder is running.
    if (m_dictionaryBuilder.isRunning()) {
        // The saver has nothing yet; the run ends once the photos being read
        // are done.
        m_dictionaryBuilder.cancel();
        return;
    }
    if (m_saver)
        m_saver->cancelPendingTasks();
    m_cancelGrace.start();
    // Covers a saver that is already idle with all files reported, where no further signal might
    // come to end the run; otherwise the wait goes on under the timer just started.
    finishWhenDone();
}

void CStandaloneBatchDlg::showResultMessage()
{
    QOV_ztnv7::CMessageBox::information(this, QCoreApplication::translate("StandaloneBatchDlg", kBatchTitle),
                                        batchSummaryText(m_summary), QMessageBox::Ok, QMessageBox::NoButton, false);
}
