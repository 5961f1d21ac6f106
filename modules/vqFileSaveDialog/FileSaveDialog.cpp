/*
 * Runs a modal dialog with one page for JPEG quality and another for TIFF formats. The two static
 * functions are the way in: each builds a dialog, picks its page by index, runs it and reads the
 * controls only after Save. The answer then goes both to the caller's variables and to the
 * settings, so a cancelled dialog changes neither. JPEG can skip the dialog altogether when the
 * settings name a fixed quality.
 */
#include "FileSaveDialog.h"

#include "ui_FileSaveDialog.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>

#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr QSize kButtonSize(110, 30);
const QOV_ztnv7::QssLoadOptions kStyleOptions{QOV_ztnv7::LoadBaseStyleSheets, QOV_ztnv7::SkipEssentialStyleSheet};

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The bar must already have a layout, which setupUi() provides, as the button is added to it
// without a check. The bar is also the button's parent and deletes it.
QPushButton* makeButton(const QString& text, const char* objectName, QWidget* bar)
{
    auto* button = new QPushButton(text, bar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(kButtonSize);
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

CFileSaveDialog::CFileSaveDialog(QWidget* parent)
    : QOV_ztnv7::CBaseDialog(parent)
    , m_ui(std::make_unique<Ui::CFileSaveDialog>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);

    // The page's own label titles the slider, so it gets none of its own.
    TSliderParams<int> quality;
    quality.visualFrom = kMinJpegQuality;
    quality.visualTo = kMaxJpegQuality;
    quality.defaultValue = kDefaultJpegQuality;
    quality.singleStep = 1;
    m_ui->jpegSlider->sliderData().init(quality);
    m_ui->jpegSlider->setLabel(m_ui->label);

    QOV_ztnv7::CSettings settings;
    const QVariant lastQuality = settings.value(key(SaveDialogSettingsKeys::kJpegCompression));
    // With no stored answer the slider keeps the default of 75 given above.
    if (lastQuality.isValid())
        m_ui->jpegSlider->setVisualValue(lastQuality.toInt(), true);
    const QVariant lastTiff = settings.value(key(SaveDialogSettingsKeys::kTiffParams));
    if (lastTiff.isValid()) {
        for (QRadioButton* button : m_ui->fileSaveDialogPage_2->findChildren<QRadioButton*>()) {
            // The stored answer is a radio button's object name. Renaming a button in the form
            // would leave older stored answers without a match, and then no button is checked
            // here.
            if (button->objectName() == lastTiff.toString()) {
                button->setChecked(true);
                break;
            }
        }
    }

    m_cancelButton = makeButton(tr("Cancel"), "cancelButton", m_ui->buttonBox);
    m_saveButton = makeButton(tr("Save"), "saveButton", m_ui->buttonBox);
    // Enter saves: without a default the dialog would take the first button
    // of its tab chain, Cancel, and Enter would close it unsaved. Cancel
    // takes Enter only once the user tabs to it.
    m_saveButton->setDefault(true);
    // These two slots end exec(), and their results are what the static functions compare with
    // Accepted.
    connect(m_saveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    QOV_ztnv7::setCustomStyleSheet(this, kStyleOptions);
}

// Defined here, where the form's class is complete, as the unique_ptr needs for deleting it.
CFileSaveDialog::~CFileSaveDialog() = default;

bool CFileSaveDialog::getSaveOptionsForJpeg(int& quality, QWidget* parent)
{
    {
        QOV_ztnv7::CSettings settings;
        if (settings
                .value(key(ApplicationSettingsKeys::kUseDefaultJpegQuality),
                       ApplicationSettingsKeys::kUseDefaultJpegQualityDefault)
                .toBool()) {
            // The fixed quality is returned before any dialog is built, and the slider's
            // remembered answer is not touched.
            quality = settings
                          .value(key(ApplicationSettingsKeys::kUserJpegQuality),
                                 ApplicationSettingsKeys::kUserJpegQualityDefault)
                          .toInt();
            return true;
        }
    }

    CFileSaveDialog dialog(parent);
    QOV_ztnv7::setCustomStyleSheet(&dialog, kStyleOptions);
    dialog.setWindowTitle(tr("JPEG Options"));
    // Page 0 holds the JPEG slider and page 1 the TIFF buttons; the order of pages in the form
    // must match.
    dialog.m_ui->stackedWidget->setCurrentIndex(0);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    quality = dialog.m_ui->jpegSlider->visualValue();
    QOV_ztnv7::CSettings().setValue(key(SaveDialogSettingsKeys::kJpegCompression), quality);
    return true;
}

bool CFileSaveDialog::getSaveOptionsForTiff(bool allow16Bits, bool& compressed, bool& eightBits, QWidget* parent)
{
    CFileSaveDialog dialog(parent);
    QOV_ztnv7::setCustomStyleSheet(&dialog, kStyleOptions);
    dialog.setWindowTitle(tr("TIFF Options"));
    dialog.m_ui->stackedWidget->setCurrentIndex(1);
    dialog.m_ui->rb16Bits->setVisible(allow16Bits);
    dialog.m_ui->rb8BitCompressed->setChecked(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QString choice;
    for (QRadioButton* button : dialog.m_ui->fileSaveDialogPage_2->findChildren<QRadioButton*>()) {
        if (button->isChecked())
            choice = button->objectName();
    }
    ASSERT_BARE(!choice.isEmpty());
    // The object names in the form must equal these key strings. Compression exists only with 8
    // bits, so the three choices give compressed/eightBits as true/true, false/true and
    // false/false.
    if (choice == key(SaveDialogSettingsKeys::kTiff8BitCompressed)) {
        compressed = true;
        eightBits = true;
    } else if (choice == key(SaveDialogSettingsKeys::kTiff8Bits)) {
        compressed = false;
        eightBits = true;
    } else if (choice == key(SaveDialogSettingsKeys::kTiff16Bits)) {
        compressed = false;
        eightBits = false;
    } else {
        ASSERT_BARE(false);
    }
    QOV_ztnv7::CSettings().setValue(key(SaveDialogSettingsKeys::kTiffParams), choice);
    return true;
}
