/*
 * Runs the preview window, which turns the choices of printer, orientation, resolution and size
 * into one factor, m_scale, and prints the page. These controls go through updateImageScale(),
 * which sets the scale and the size fields, and sendPrintParams(), which asks for an image
 * rendered to suit. The window is busy until onImageReceived() frees it and starts any print that
 * was waiting. It holds no pixels: preview and onPrint() both emit paintRequested, and the
 * receiver paints and reports through setPaintOutcome(). The preview draws on m_printer and must
 * be deleted before that printer.
 */
#include "printPreviewWindow.h"

#include "pdfOutput.h"
#include "printApplication.h"
#include "printerSnapshot.h"
#include "zoomControls.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

using namespace PrintLayout;

namespace {

// Written when a window is destroyed and read back by fillUnitLists() in the next one.
const QString kSizeUnitKey = QStringLiteral("selectedSizeUnitInPrintPreviewWindow");

QIcon toolIcon(const QString& name)
{
    const QString pattern = QStringLiteral(":/icons/printing/ic-%1%2.png");
    auto file = [&](const char* suffix) { return pattern.arg(name, QLatin1String(suffix)); };
    QIcon icon;
    icon.addFile(file(""), {}, QIcon::Normal, QIcon::Off);
    icon.addFile(file("-active"), {}, QIcon::Normal, QIcon::On);
    icon.addFile(file("-disabled"), {}, QIcon::Disabled, QIcon::Off);
    icon.addFile(file("-disabled"), {}, QIcon::Disabled, QIcon::On);
    icon.addFile(file("-hover"), {}, QIcon::Active, QIcon::Off);
    // A checked button keeps its active picture under the mouse; only an unchecked one shows the
    // hover picture.
    icon.addFile(file("-active"), {}, QIcon::Active, QIcon::On);
    icon.addFile(file(""), {}, QIcon::Selected, QIcon::Off);
    icon.addFile(file(""), {}, QIcon::Selected, QIcon::On);
    return icon;
}

QAction* addToolAction(QToolBar* bar, const char* text, const QString& icon, const QString& objectName)
{
    // Looked up in the context of Qt's own preview dialog, so Qt's translations supply the
    // wording.
    QAction* action = bar->addAction(toolIcon(icon), QCoreApplication::translate("QPrintPreviewDialog", text));
    action->setObjectName(objectName);
    return action;
}

// Puts widgets side by side as one tool bar item. A number in the list is a gap in pixels, and the
// widgets become children of the group.
QWidget* group(QWidget* parent, const QList<std::variant<QWidget*, int>>& items)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& item : items) {
        if (std::holds_alternative<int>(item))
            layout->addSpacing(std::get<int>(item));
        else
            layout->addWidget(std::get<QWidget*>(item));
    }
    return widget;
}

QComboBox* styledList(QComboBox* list)
{
    // With this delegate the rows of the popup follow the style sheet, which a combo box's default
    // delegate does not fully do. The list owns it.
    list->setItemDelegate(new QStyledItemDelegate(list));
    return list;
}

} // namespace

// The order counts: the tool bar reads the resolutions from the printer, the bottom bar needs the
// central widget and its layout, the preview needs printer and layout, and updatePdfTarget() needs
// the label of the bottom bar.
CPrintPreviewWindow::CPrintPreviewWindow()
{
    createPrinter();
    setObjectName(QStringLiteral("printPreviewWindow"));
    createToolBar();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_mainLayout = new QVBoxLayout(central);
    m_mainLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    setCentralWidget(central);
    createBottomBar();
    m_progressPainter = new QOV_ztnv7::ProgressPainter(this, this);
    setWindowTitle(tr("Print Preview"));
    setWindowState(Qt::WindowMaximized);
    createPreviewWidget();
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::QssLoadOptions(0x17));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(640, 480);
    updatePdfTarget();
}

// As a child widget the preview would be deleted only in QWidget's destructor, when the member
// m_printer is already gone, so it is deleted by hand.
CPrintPreviewWindow::~CPrintPreviewWindow()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(kSizeUnitKey, getSelectedImageSizeUnit());
    // The preview draws on the printer: it goes first.
    delete m_preview;
    m_preview = nullptr;
}

void CPrintPreviewWindow::createPrinter()
{
    // Without a system printer the same object writes PDF. The rest of the class tells the two
    // cases apart by outputFormat() alone.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!hasSystemPrinter()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(kDefaultPdfResolution);
    }
}

void CPrintPreviewWindow::createToolBar()
{
    auto* bar = new QToolBar(QStringLiteral("Tool Bar"), this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setIconSize(QSize(29, 28));
    addToolBar(Qt::TopToolBarArea, bar);

    m_orientationGroup = new QActionGroup(this);
    m_orientationGroup->setExclusive(true);
    m_portraitAction = addToolAction(bar, "Portrait", QStringLiteral("portrait"), QStringLiteral("portraitAction"));
    m_landscapeAction = addToolAction(bar, "Landscape", QStringLiteral("landscape"), QStringLiteral("lanscapeAction"));
    for (QAction* action : {m_portraitAction, m_landscapeAction}) {
        action->setCheckable(true);
        m_orientationGroup->addAction(action);
    }
    // triggered also comes from the trigger() calls in showWithImageSize() and onPageSetup(), so
    // these take the same path as a click.
    connect(m_portraitAction, &QAction::triggered, this, &CPrintPreviewWindow::setPortraitOrientation);
    connect(m_landscapeAction, &QAction::triggered, this, &CPrintPreviewWindow::setLandscapeOrientation);
    bar->addSeparator();

    m_fitGroup = new QActionGroup(this);
    m_fitWidthAction = addToolAction(bar, "Fit width", QStringLiteral("fit-width"), QStringLiteral("fitWidthAction"));
    m_fitPageAction = addToolAction(bar, "Fit page", QStringLiteral("fit-page"), QStringLiteral("fitPageAction"));
    for (QAction* action : {m_fitWidthAction, m_fitPageAction}) {
        action->setCheckable(true);
        m_fitGroup->addAction(action);
    }
    connect(m_fitGroup, &QActionGroup::triggered, this, &CPrintPreviewWindow::onFit);

    m_zoomGroup = new QActionGroup(this);
    m_zoomOutAction = addToolAction(bar, "Zoom out", QStringLiteral("zoom-out"), QString());
    m_zoomInAction = addToolAction(bar, "Zoom in", QStringLiteral("zoom-in"), QString());
    for (QAction* action : {m_zoomOutAction, m_zoomInAction}) {
        m_zoomGroup->addAction(action);
        // The steps hang on the button and not on the action, because auto-repeat belongs to the
        // button: held down, it zooms another step every 200 ms.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setAutoRepeat(true);
            button->setAutoRepeatDelay(200);
            button->setAutoRepeatInterval(200);
            connect(button, &QToolButton::clicked, this,
                    action == m_zoomInAction ? &CPrintPreviewWindow::onZoomIn : &CPrintPreviewWindow::onZoomOut);
        }
    }

    m_zoomFactor = styledList(new QComboBox(bar));
    m_zoomFactor->setObjectName(QStringLiteral("zoomFactor"));
    m_zoomFactor->setEditable(true);
    m_zoomFactor->setInsertPolicy(QComboBox::NoInsert);
    m_zoomFactor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* zoomEdit = new CPrintPreviewDialogZoomLineEdit(m_zoomFactor);
    zoomEdit->setValidator(new CAuxZoomFactorValidator(1, 1000, 1, zoomEdit));
    m_zoomFactor->setLineEdit(zoomEdit);
    for (const double percent : {12.5, 25.0, 50.0, 75.0, 100.0, 150.0, 200.0})
        m_zoomFactor->addItem(QCoreApplication::translate("QPrintPreviewDialog", "%1%").arg(percent));
    // Typed and picked values end in the same slot. It is connected after the list is filled,
    // because the first item added becomes current and emits currentIndexChanged, and there is no
    // preview yet.
    connect(zoomEdit, &QLineEdit::editingFinished, this, &CPrintPreviewWindow::onZoomFactorChanged);
    connect(m_zoomFactor, &QComboBox::currentIndexChanged, this, &CPrintPreviewWindow::onZoomFactorChanged);
    bar->addWidget(m_zoomFactor);
    bar->addSeparator();

    m_scaleToFitButton = new QPushButton(tr("Scale to fit"), bar);
    m_scaleToFitButton->setObjectName(QStringLiteral("scaleToFit"));
    connect(m_scaleToFitButton, &QPushButton::clicked, this, &CPrintPreviewWindow::onScaleToFitTriggered);
    bar->addWidget(m_scaleToFitButton);

    auto sizeLabel = [bar](const char* objectName, const char* icon) {
        auto* label = new QLabel(bar);
        label->setObjectName(QLatin1String(objectName));
        label->setPixmap(QPixmap(QLatin1String(icon)));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(32);
        return label;
    };
    auto sizeField = [bar](const char* objectName, const QString& tip) {
        auto* field = new QLineEdit(bar);
        field->setObjectName(QLatin1String(objectName));
        field->setToolTip(tip);
        field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return field;
    };
    auto unitList = [bar](const char* objectName, const QString& tip) {
        auto* list = styledList(new QComboBox(bar));
        list->setObjectName(QLatin1String(objectName));
        list->setToolTip(tip);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return list;
    };
    m_imageWidthEdit = sizeField("imageWidth", tr("Image width"));
    m_widthUnitList = unitList("imagePrintWidthUnitList", tr("Image size unit"));
    bar->addWidget(group(bar, {sizeLabel("imagePrintWidthLabel", ":/icons/printing/size-width.png"), 10,
                               m_imageWidthEdit, 10, m_widthUnitList}));
    m_imageHeightEdit = sizeField("imageHeight", tr("Image height"));
    m_heightUnitList = unitList("imagePrintHeightUnitList", tr("Image size unit"));
    bar->addWidget(group(bar, {sizeLabel("imagePrintHeightLabel", ":/icons/printing/size-height.png"), 10,
                               m_imageHeightEdit, 10, m_heightUnitList}));

    auto* positionLabel = new QLabel(tr("Position"), bar);
    positionLabel->setObjectName(QStringLiteral("imagePositionLabel"));
    m_imagePositionList = new CAuxPositionListComboBox(bar);
    styledList(m_imagePositionList);
    m_imagePositionList->setObjectName(QStringLiteral("imagePosition"));
    m_imagePositionList->setToolTip(tr("Image position"));
    m_imagePositionList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The place in this table is the position number that is stored with the item and passed to
    // imageOffset(), so the rows must not be rearranged: index 5 is the middle row at the right.
    const std::pair<const char*, const char*> positions[] = {
        {QT_TR_NOOP("Top-left"), "top-left"},         {QT_TR_NOOP("Top-center"), "top-center"},
        {QT_TR_NOOP("Top-right"), "top-right"},       {QT_TR_NOOP("Middle-left"), "middle-left"},
        {QT_TR_NOOP("Center (default)"), "center"},   {QT_TR_NOOP("Middle-right"), "middle-right"},
        {QT_TR_NOOP("Bottom-left"), "bottom-left"},   {QT_TR_NOOP("Bottom-center"), "bottom-center"},
        {QT_TR_NOOP("Bottom-right"), "bottom-right"},
    };
    for (int index = 0; index < 9; ++index) {
        m_imagePositionList->addItem(
            QIcon(QStringLiteral(":/icons/printing/position-%1.png").arg(QLatin1String(positions[index].second))),
            tr(positions[index].first), index);
    }
    // Index 4 is the centre. It is set before the slot is connected, as the slot redraws a preview
    // that does not exist yet.
    m_imagePositionList->setCurrentIndex(4);
    // Closed, it shows only the icon; the popup is wider (showPopup).
    m_imagePositionList->setFixedWidth(56);
    connect(m_imagePositionList, &QComboBox::currentIndexChanged, this, &CPrintPreviewWindow::onImagePositionChanged);
    bar->addWidget(group(bar, {15, positionLabel, 10, m_imagePositionList}));
    bar->addSeparator();

    auto* dpiLabel = new QLabel(tr("Printer DPI"), bar);
    dpiLabel->setObjectName(QStringLiteral("printerDPILabel"));
    m_printerDpiList = unitList("printerDPI", tr("Printer DPI"));
    bar->addWidget(group(bar, {dpiLabel, 10, m_printerDpiList}));
    fillPrinterDPIList();
    connect(m_printerDpiList, &QComboBox::currentIndexChanged, this, &CPrintPreviewWindow::onCurrentPrinterDPIChanged);

    // The lists are filled and the stored unit restored before the slots are connected, so none of
    // this runs them.
    fillUnitLists();
    connect(m_widthUnitList, &QComboBox::currentIndexChanged, this, &CPrintPreviewWindow::onImagePrintWidthUnitChanged);
    connect(m_heightUnitList, &QComboBox::currentIndexChanged, this,
            &CPrintPreviewWindow::onImagePrintHeightUnitChanged);
    connect(m_imageWidthEdit, &QLineEdit::editingFinished, this, &CPrintPreviewWindow::onImagePrintWidthFieldChanged);
    connect(m_imageHeightEdit, &QLineEdit::editingFinished, this, &CPrintPreviewWindow::onImagePrintHeightFieldChanged);
}

void CPrintPreviewWindow::fillUnitLists()
{
    for (QComboBox* list : {m_widthUnitList, m_heightUnitList}) {
        list->addItem(tr("in"), int(Inches));
        list->addItem(tr("cm"), int(Centimetres));
        list->addItem(tr("mm"), int(Millimetres));
    }
    const QVariant stored = QOV_ztnv7::CSettings().value(kSizeUnitKey);
    if (stored.isValid()) {
        for (QComboBox* list : {m_widthUnitList, m_heightUnitList}) {
            // Looked up by the unit number kept as item data. A number that no item carries leaves
            // the first entry, inches.
            const int index = list->findData(stored.toInt());
            if (index >= 0)
                list->setCurrentIndex(index);
        }
    }
}

void CPrintPreviewWindow::createBottomBar()
{
    m_bottomBar = new QWidget(centralWidget());
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setFixedHeight(50);
    auto* layout = new QHBoxLayout(m_bottomBar);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(20);
    layout->setContentsMargins(20, 2, 20, 2);
    // Each call also appends the button to the layout, so the order of the calls is the order on
    // screen. The label added between them takes the spare width and pushes Cancel and Print to
    // the right.
    auto button = [this, layout](const QString& text, const char* objectName) {
        auto* pushButton = new QPushButton(text, m_bottomBar);
        pushButton->setObjectName(QLatin1String(objectName));
        pushButton->setFixedHeight(26);
        layout->addWidget(pushButton);
        return pushButton;
    };
    connect(button(tr("Page Setup"), "pageSetupButton"), &QPushButton::clicked, this,
            &CPrintPreviewWindow::onPageSetup);
    connect(button(tr("Printer Setup"), "printerSetupButton"), &QPushButton::clicked, this,
            &CPrintPreviewWindow::onShowPrintDialog);
    m_pdfTargetLabel = new QLabel(m_bottomBar);
    m_pdfTargetLabel->setObjectName(QStringLiteral("pdfTargetLabel"));
    m_pdfTargetLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_pdfTargetLabel, 1);
    m_cancelButton = button(QCoreApplication::translate("QDialogButtonBox", "Cancel"), "cancelButton");
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    m_printButton = button(QCoreApplication::translate("QPrintDialog", "Print"), "printButton");
    m_printButton->setProperty("highlighted", true);
    m_printButton->setAutoDefault(true);
    m_printButton->setDefault(true);
    connect(m_printButton, &QPushButton::clicked, this, &CPrintPreviewWindow::onPrint);
    m_mainLayout->addWidget(m_bottomBar);
}

// Builds the preview for the current printer, at start and again after each print, since a
// QPrintPreviewWidget stays bound to the printer it was made with. The zoom mode, and the factor
// of a custom zoom, are carried over from the old widget.
void CPrintPreviewWindow::createPreviewWidget()
{
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::FitInView;
    double factor = 0;
    if (m_preview) {
        mode = m_preview->zoomMode();
        if (mode == QPrintPreviewWidget::CustomZoom)
            factor = m_preview->zoomFactor();
        delete m_preview;
    }
    m_preview = new QPrintPreviewWidget(m_printer.get(), centralWidget());
    // Index 0 puts the preview above the bottom bar, which is in the layout already.
    m_mainLayout->insertWidget(0, m_preview);
    if (auto* view = m_preview->findChild<QGraphicsView*>())
        view->setBackgroundBrush(QColor(0x4A4A4A));
    m_preview->setObjectName(QStringLiteral("printPreviewWidget"));
    m_preview->setWindowTitle(tr("Print image"));
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &CPrintPreviewWindow::paintRequested);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &CPrintPreviewWindow::onPreviewChanged);
    m_preview->setZoomMode(mode);
    if (factor > 0 && mode == QPrintPreviewWidget::CustomZoom)
        m_preview->setZoomFactor(factor);
    m_preview->updatePreview();
}

void CPrintPreviewWindow::showWithImageSize(int width, int height)
{
    m_imageSize = QSizeF(width, height);
    // Until the user picks an orientation it follows the image: 3000 x 2000 turns the page to
    // landscape, a square one to portrait. The flag tells setOrientation() that this trigger is
    // not the user's choice.
    if (!m_orientationSetByUser) {
        m_settingOrientation = true;
        (width > height ? m_landscapeAction : m_portraitAction)->trigger();
        m_settingOrientation = false;
    }
    activateWindow();
    // Only the first showing maximises the window; later ones leave it in the state it had.
    if (!m_shownBefore)
        showMaximized();
    else
        show();
    m_preview->updatePreview();
}

void CPrintPreviewWindow::onImageReceived()
{
    setBusy(false);
    // Passes the field edited last once more, so its text still decides the scale; when it is null
    // the current scale is kept within its limits.
    updateImageScale(false, m_lastEditedField);
    if (m_preview->zoomMode() == QPrintPreviewWidget::CustomZoom)
        m_preview->setZoomFactor(m_preview->zoomFactor());
    m_preview->updatePreview();
    if (!m_unattendedPdfPath.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_unattendedPdfPath);
        // With our own name forgotten, updatePdfTarget() takes the given path for a file the user
        // chose and leaves it alone.
        m_ownPdfPath.clear();
        m_printPending = true;
    }
    // A print that had to wait for this image, accepted in the printer dialog or asked for by the
    // unattended run, is done now.
    if (m_printPending) {
        m_printPending = false;
        onPrint();
    }
}

void CPrintPreviewWindow::setDocName(const QString& name)
{
    // The printer itself holds the document's name. For PDF output our own file name is made from
    // it, hence the update.
    m_printer->setDocName(name);
    updatePdfTarget();
}

void CPrintPreviewWindow::printNextImageTo(const QString& pdfPath)
{
    m_unattendedPdfPath = pdfPath;
}

QString CPrintPreviewWindow::pdfTarget() const
{
    // Empty when the page goes to a real printer.
    return m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
}

void CPrintPreviewWindow::updatePdfTarget()
{
    if (m_printer->outputFormat() != QPrinter::PdfFormat) {
        m_pdfTargetLabel->clear();
        return;
    }
    // Our own name follows the document and never names an existing file; a
    // file the user chose stays.
    if (m_printer->outputFileName().isEmpty() || m_printer->outputFileName() == m_ownPdfPath) {
        m_ownPdfPath = newPdfPath(m_printer->docName(), documentsFolder());
        m_printer->setOutputFileName(m_ownPdfPath);
    }
    m_pdfTargetLabel->setText(tr("No printer installed: Print saves the page as %1").arg(m_printer->outputFileName()));
}

int CPrintPreviewWindow::getSelectedImagePosition() const
{
    const int position = m_imagePositionList->currentData().toInt();
    ASSERT_X(position >= 0 && position <= 8, "Wrong image position " << position);
    return position;
}

int CPrintPreviewWindow::getSelectedImageSizeUnit() const
{
    // The width list speaks for both, because the unit slots keep the two lists at the same index.
    const int unit = m_widthUnitList->currentData().toInt();
    ASSERT_X(unit >= 0 && unit <= 2, "Wrong image size unit " << unit);
    return unit;
}

int CPrintPreviewWindow::getSelectedPrinterDpi() const
{
    bool ok = false;
    const int dpi = m_printerDpiList->currentData().toInt(&ok);
    // A list without a selection has no data to convert, and 600 applies.
    return ok ? dpi : 600;
}

QSizeF CPrintPreviewWindow::printedImageSize() const
{
    // In printer dots, whatever unit is shown, since at scale 1 an image pixel is one dot: 3000 x
    // 2000 at scale 0.5 prints as 1500 x 1000 dots.
    return m_imageSize * m_scale;
}

// The size at scale 1: 3000 pixels at 600 dpi are 5 in, 12.7 cm or 127 mm. (-1, -1) stands for a
// size that is not known, also when no image size has been announced yet.
QSizeF CPrintPreviewWindow::getImageSize(int unit) const
{
    if (getSelectedPrinterDpi() <= 0) {
        LOG_E("Wrong selected printer DPI");
        return {-1, -1};
    }
    if (unitsPerInch(unit) == 0.0) {
        LOG_E("Wrong selected image size unit");
        return {-1, -1};
    }
    return naturalSize(m_imageSize, getSelectedPrinterDpi(), unit).value_or(QSizeF(-1, -1));
}

// The printable area without the margins. QPageLayout has no centimetres, so these are made from
// millimetres.
QSizeF CPrintPreviewWindow::getPageSize(int unit) const
{
    const QPageLayout layout = m_printer->pageLayout();
    switch (unit) {
    case Inches:
        return layout.paintRect(QPageLayout::Inch).size();
    case Centimetres:
        return layout.paintRect(QPageLayout::Millimeter).size() / 10.0;
    case Millimetres:
        return layout.paintRect(QPageLayout::Millimeter).size();
    default:
        LOG_E("Wrong selected image size unit");
        return {-1, -1};
    }
}

// Works out m_scale and writes both fields from it, so width and height keep the image's
// proportions. A fit asks for the largest size, an edited field for the size typed in it, and
// neither for the scale as it is. Typing 5 for a natural width of 10 in asks for scale 0.5, page
// permitting. When a size is not known, the scale and the fields stay as they were.
void CPrintPreviewWindow::updateImageScale(bool fit, QLineEdit* edited)
{
    // Remembered for onImageReceived(), which repeats the request when the new image is in.
    m_lastEditedField = edited;
    const int unit = getSelectedImageSizeUnit();
    ScaleRequest request;
    request.page = getPageSize(unit);
    request.natural = getImageSize(unit);
    // The smallest print is defined in centimetres, whatever unit the user works in.
    request.naturalCm = getImageSize(Centimetres);
    request.currentScale = m_scale;
    request.fit = fit;
    if (edited) {
        request.edited = edited == m_imageWidthEdit ? EditedField::Width : EditedField::Height;
        request.editedText = edited->text();
    }
    const std::optional<double> scale = resolveScale(request);
    if (!scale)
        return;
    m_scale = *scale;
    // Shows the limited result, so an entry larger than the page is replaced by the size that will
    // be printed. setText() does not emit editingFinished, so the slots are not started again.
    m_imageWidthEdit->setText(formatSize(request.natural.width() * m_scale, unit));
    m_imageHeightEdit->setText(formatSize(request.natural.height() * m_scale, unit));
}

// Asks for an image rendered for the present size and resolution, unless the last request was the
// same, and redraws the preview. The result tells onShowPrintDialog() whether to wait for a new
// image or print the one at hand.
bool CPrintPreviewWindow::sendPrintParams()
{
    const int unit = getSelectedImageSizeUnit();
    const PrintingGlobalData::SPrintParams params = printParams(getImageSize(unit) * m_scale, unit,
                                                                getSelectedPrinterDpi());
    bool sent = false;
    // A hidden window asks for nothing: what would come back is dropped, and
    // its showing asks for the image it needs.
    if (isVisible() && m_imageSize.width() > 0 && !sameParams(params, m_lastPrintParams)) {
        // Only onImageReceived() and closeEvent() lift the busy state again.
        setBusy(true);
        m_lastPrintParams = params;
        emit updateImage(params);
        sent = true;
    }
    if (m_preview->zoomMode() == QPrintPreviewWidget::CustomZoom)
        m_preview->setZoomFactor(m_preview->zoomFactor());
    m_preview->updatePreview();
    return sent;
}

void CPrintPreviewWindow::fillPrinterDPIList()
{
    const QList<int> reported = m_printer->outputFormat() == QPrinter::PdfFormat ? pdfResolutions()
                                                                                 : m_printer->supportedResolutions();
    if (reported.isEmpty())
        LOG_D("Printer dpi list is empty! 600 dpi is used.");
    // Without the block, clearing and refilling would run onCurrentPrinterDPIChanged() and ask for
    // images at passing values.
    m_printerDpiList->blockSignals(true);
    m_printerDpiList->clear();
    for (const int dpi : offeredResolutions(reported))
        m_printerDpiList->addItem(QString::number(dpi), dpi);
    // findData() gives -1 when the list lacks the printer's resolution. Nothing is selected then,
    // and the call below sets the printer to the fallback of getSelectedPrinterDpi().
    m_printerDpiList->setCurrentIndex(m_printerDpiList->findData(m_printer->resolution()));
    m_printerDpiList->blockSignals(false);
    // One image pixel is one printer dot: the printer works at the resolution
    // the list shows, also when it offered none of its own.
    m_printer->setResolution(getSelectedPrinterDpi());
}

void CPrintPreviewWindow::setBusy(bool busy)
{
    m_busy = busy;
    if (busy) {
        m_progressPainter->moveToCenter(height() / 2);
        m_progressPainter->onStartProgress(true);
    } else {
        m_progressPainter->onStopProgress(true);
    }
    // The direct children are enough, since a disabled widget disables all that is inside it. The
    // progress display has to stay enabled.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_progressPainter)
            child->setEnabled(!busy);
    }
    // A disabled button cannot take the focus, so it is given when the window first becomes free.
    // m_printButtonFocused keeps later images from pulling the focus out of a field the user is
    // typing in.
    if (m_printButton && !m_printButtonFocused && m_printButton->isEnabled()) {
        m_printButton->setFocus();
        m_printButtonFocused = true;
    }
}

bool CPrintPreviewWindow::isFitting() const
{
    // The group is exclusive only while a fit mode is on, so both conditions together mark
    // fitting.
    return m_fitGroup->isExclusive() && m_fitGroup->checkedAction();
}

void CPrintPreviewWindow::setFitting(bool on)
{
    if (isFitting() == on)
        return;
    // An exclusive group does not let its checked action be unchecked, so exclusivity has to go
    // before both are cleared further down.
    m_fitGroup->setExclusive(on);
    if (on) {
        QAction* action = m_fitWidthAction->isChecked() ? m_fitWidthAction : m_fitPageAction;
        action->setChecked(true);
        // An action checked while the group was not exclusive may not be known to it as the
        // current one; adding it again makes the group take it up.
        if (m_fitGroup->checkedAction() != action) {
            m_fitGroup->removeAction(action);
            m_fitGroup->addAction(action);
        }
    } else {
        m_fitWidthAction->setChecked(false);
        m_fitPageAction->setChecked(false);
    }
}

void CPrintPreviewWindow::onFit(QAction* action)
{
    setFitting(true);
    if (action == m_fitPageAction)
        m_preview->fitInView();
    else
        m_preview->fitToWidth();
    m_preview->updatePreview();
}

void CPrintPreviewWindow::onZoomFactorChanged()
{
    // Text that gives no factor leaves the zoom alone.
    const std::optional<double> factor = zoomFactorFromText(m_zoomFactor->currentText());
    if (!factor)
        return;
    m_preview->setZoomFactor(*factor);
    m_zoomFactor->setEditText(zoomFieldText(*factor));
    if (isFitting())
        setFitting(false);
    // Brings the value within the zoom limits: a factor of 10 comes down to 2.0, which is 200 %.
    onPreviewChanged();
}

void CPrintPreviewWindow::setZoom(double factor)
{
    // An unchanged factor also leaves a fit mode in place.
    if (factor == m_preview->zoomFactor())
        return;
    if (isFitting())
        setFitting(false);
    m_preview->setZoomFactor(factor);
    onPreviewChanged();
}

void CPrintPreviewWindow::onZoomIn()
{
    setZoom(zoomedIn(m_preview->zoomFactor()));
}

void CPrintPreviewWindow::onZoomOut()
{
    setZoom(zoomedOut(m_preview->zoomFactor()));
}

// Runs after each preview change and keeps the zoom field up to date. Only a custom zoom is set
// back to the limits; a fit mode keeps its own factor and only the field shows the limited one. If
// the correction leads back here, the factor is within the limits by then and it ends.
void CPrintPreviewWindow::onPreviewChanged()
{
    const double factor = m_preview->zoomFactor();
    const double limited = clampZoom(factor);
    if (limited != factor && m_preview->zoomMode() == QPrintPreviewWidget::CustomZoom)
        m_preview->setZoomFactor(limited);
    m_zoomFactor->setEditText(zoomFieldText(limited));
}

// Prints the page once and then starts over with a new printer and a new preview. After success,
// or any result of an unattended run, the window closes; otherwise a failure is shown and the
// window stays open for another try.
void CPrintPreviewWindow::onPrint()
{
    m_printPending = false;
    // Looked up again just before printing, as a file of our chosen name may have appeared since.
    updatePdfTarget();
    const QString pdfPath = pdfTarget();
    // Taken before painting, because this printer is given up after the job and the next one gets
    // its settings from here.
    const QByteArray snapshot = savePrinterSettings(m_printer.get());
    // Stands unless the slot replaces it through setPaintOutcome(), so a page that nobody painted
    // counts as failed. An empty outcome means success.
    m_paintOutcome = tr("Nothing was painted on the page.");
    emit paintRequested(m_printer.get());
    // Copied now, because the new preview below requests painting too and that result goes into
    // the same member.
    const QString problem = m_paintOutcome;
    const QString docName = m_printer->docName();
    // A printer that has begun a job is not used again, whatever came of it.
    auto used = std::move(m_printer);
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    restorePrinterSettings(snapshot, m_printer.get());
    // The old preview, still bound to the old printer, is deleted in this call. Only after that
    // may the old printer go.
    createPreviewWidget();
    used.reset();
    if (!problem.isEmpty()) {
        LOG_E("nothing printed of " << docName << ": " << problem);
        emit printFailed(problem);
        if (m_unattendedPdfPath.isEmpty()) {
            QOV_ztnv7::CMessageBox::warning(this, tr("Print"), tr("The picture was not printed.\n%1").arg(problem));
            return;
        }
        // Unattended: nobody is there to try again.
        close();
        return;
    }
    LOG_I("printed " << docName << (pdfPath.isEmpty() ? QString() : QStringLiteral(" to ") + pdfPath));
    emit printed(pdfPath);
    close();
}

// Brings the window into line after a dialog that may have changed the printer, its format or its
// paper. The chosen resolution is kept if the list still has it: with 600 chosen and a printer now
// at 300 that offers 300 and 1200, the list shows 300.
void CPrintPreviewWindow::afterPrinterChange()
{
    // Read before the list is refilled, which selects the printer's own resolution.
    const int resolution = getSelectedPrinterDpi();
    fillPrinterDPIList();
    const int index = m_printerDpiList->findData(resolution);
    if (index >= 0) {
        // Blocked, because the callers send the parameters themselves once everything has settled.
        m_printerDpiList->blockSignals(true);
        m_printerDpiList->setCurrentIndex(index);
        m_printerDpiList->blockSignals(false);
    }
    m_printer->setResolution(getSelectedPrinterDpi());
    updatePdfTarget();
    updateImageScale(false, nullptr);
}

// An accepted dialog means print, but only with an image that suits the new settings. If one has
// to be asked for, m_printPending makes onImageReceived() print it; otherwise the present image is
// printed at once.
void CPrintPreviewWindow::onShowPrintDialog()
{
    QPrintDialog dialog(m_printer.get(), this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        m_printPending = true;
    // Done after a cancelled dialog too, so the list, the fields and the printer agree in either
    // case.
    afterPrinterChange();
    const bool sent = sendPrintParams();
    if (accepted && !sent)
        onPrint();
}

void CPrintPreviewWindow::onPageSetup()
{
    if (!m_printer->isValid())
        return;
    const bool wasLandscape = m_landscapeAction->isChecked();
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has put the orientation into the printer already; triggering the action moves the
    // check mark to match.
    const bool landscape = m_printer->pageLayout().orientation() == QPageLayout::Landscape;
    if (landscape != wasLandscape)
        (landscape ? m_landscapeAction : m_portraitAction)->trigger();
    afterPrinterChange();
    sendPrintParams();
}

void CPrintPreviewWindow::setOrientation(bool landscape)
{
    const QPageLayout::Orientation wanted = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Both have it already, for example when another image of the same shape is shown. Returning
    // here also keeps a click that changes nothing from counting as the user's choice.
    if (m_preview->orientation() == wanted && m_printer->pageLayout().orientation() == wanted)
        return;
    // Once the user has chosen, showWithImageSize() no longer turns the page to suit the image.
    if (!m_settingOrientation)
        m_orientationSetByUser = true;
    if (landscape)
        m_preview->setLandscapeOrientation();
    else
        m_preview->setPortraitOrientation();
    // The printable area has turned with the page, so the limits are new: an image 10 in wide at
    // scale 1 fits a width of 11 in, but on one of 8 in the scale drops to 0.8.
    updateImageScale(false, nullptr);
    sendPrintParams();
}

void CPrintPreviewWindow::setPortraitOrientation()
{
    setOrientation(false);
}

void CPrintPreviewWindow::setLandscapeOrientation()
{
    setOrientation(true);
}

// Sets the other list to the same unit, with its signals blocked so that its slot does not run in
// turn. The scale is a plain factor, so only the numbers in the fields change and no new image is
// asked for.
void CPrintPreviewWindow::onImagePrintWidthUnitChanged(int index)
{
    m_heightUnitList->blockSignals(true);
    m_heightUnitList->setCurrentIndex(index);
    m_heightUnitList->blockSignals(false);
    updateImageScale(false, nullptr);
}

void CPrintPreviewWindow::onImagePrintHeightUnitChanged(int index)
{
    // The width list has to follow before the scale is worked out, since
    // getSelectedImageSizeUnit() reads that one.
    m_widthUnitList->blockSignals(true);
    m_widthUnitList->setCurrentIndex(index);
    m_widthUnitList->blockSignals(false);
    updateImageScale(false, nullptr);
}

void CPrintPreviewWindow::onScaleToFitTriggered()
{
    updateImageScale(true, nullptr);
    sendPrintParams();
}

void CPrintPreviewWindow::onImagePositionChanged(int)
{
    // The position only moves the image on the page, so a redraw is enough and no new image is
    // needed.
    m_preview->updatePreview();
}

void CPrintPreviewWindow::onCurrentPrinterDPIChanged(int)
{
    // The resolution changes the natural size: 3000 pixels are 10 in at 300 dpi but 5 in at 600.
    // The scale is then checked against the page again.
    m_printer->setResolution(getSelectedPrinterDpi());
    updateImageScale(false, nullptr);
    sendPrintParams();
}

void CPrintPreviewWindow::onImagePrintWidthFieldChanged()
{
    // editingFinished also comes when the field merely loses the focus; sendPrintParams() then
    // finds the same parameters and asks for no image.
    updateImageScale(false, m_imageWidthEdit);
    sendPrintParams();
}

void CPrintPreviewWindow::onImagePrintHeightFieldChanged()
{
    updateImageScale(false, m_imageHeightEdit);
    sendPrintParams();
}

void CPrintPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            event->accept();
            // Clicked once this key event is over, since the click may open a dialog or close the
            // window. With the button as context, nothing happens if it is gone by then.
            QTimer::singleShot(0, button, &QPushButton::click);
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void CPrintPreviewWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_progressPainter->moveToCenter(height() / 2);
}

// A close is never accepted: the window only hides, and windowHidden() lets its owner decide what
// follows.
void CPrintPreviewWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    setBusy(false);
    // Forgetting the last parameters makes the next showing ask for its image again, even at the
    // same size.
    m_lastPrintParams = PrintingGlobalData::SPrintParams();
    if (CPrintApplication* app = CPrintApplication::instance(); app && app->isClosing())
        return;
    hide();
    emit windowHidden();
}

void CPrintPreviewWindow::showEvent(QShowEvent* event)
{
    const bool firstShowing = !m_shownBefore;
    m_shownBefore = true;
    QMainWindow::showEvent(event);
    fillPrinterDPIList();
    // The first showing makes the image as large as the page allows; later ones keep the scale the
    // user left.
    updateImageScale(firstShowing, nullptr);
    // The window counts as visible by now, so the request goes out. It disables the Print button
    // until the image is in, and setBusy() then gives the focus that cannot be given below.
    sendPrintParams();
    m_printButtonFocused = m_printButton->isEnabled();
    if (m_printButton->isEnabled())
        m_printButton->setFocus();
}
