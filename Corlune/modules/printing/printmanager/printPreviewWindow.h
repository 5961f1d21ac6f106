#pragma once

// The print manager's window: a page preview of the image the main program
// sends, with printer and page set-up, orientation, printed size and unit,
// position, printer resolution and zoom. A change of printed size or
// resolution goes out as print parameters (updateImage); the window is busy
// until the image rendered for them arrives (onImageReceived). It does not
// paint the image itself: paintRequested asks for that.

#include "printLayout.h"

#include <interprocessApi/printLinkData.h>

#include <QMainWindow>
#include <QPointer>
#include <QSizeF>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QVBoxLayout;
class CAuxPositionListComboBox;
namespace QOV_ztnv7 {
class ProgressPainter;
}

class CPrintPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    CPrintPreviewWindow();
    ~CPrintPreviewWindow() override;

    // The main program's show command: the image's size in pixels.
    void showWithImageSize(int width, int height);
    // The pixels of the image for the last parameters are there.
    void onImageReceived();
    void setDocName(const QString& name);
    // Prints the next image into this PDF file and closes (for unattended
    // runs).
    void printNextImageTo(const QString& pdfPath);
    // Whoever answers paintRequested says here how it went: empty when the
    // page was painted, else what failed. A print that nobody painted failed.
    void setPaintOutcome(const QString& problem) { m_paintOutcome = problem; }

    int getSelectedImagePosition() const;
    int getSelectedImageSizeUnit() const;
    int getSelectedPrinterDpi() const;
    // The image's size on the printer, in printer device pixels.
    QSizeF printedImageSize() const;
    QPrinter* printer() const { return m_printer.get(); }
    QPrintPreviewWidget* preview() const { return m_preview; }
    double scale() const { return m_scale; }
    bool isBusy() const { return m_busy; }
    // The PDF file a print writes when there is no printer; empty otherwise.
    QString pdfTarget() const;

    // Natural image size in the unit: pixels / resolution.
    QSizeF getImageSize(int unit) const;
    // The printable page area in the unit.
    QSizeF getPageSize(int unit) const;
    void updateImageScale(bool fit, QLineEdit* edited);
    // Sends the parameters when they differ from those last sent.
    bool sendPrintParams();
    void fillPrinterDPIList();

signals:
    void windowHidden();
    void updateImage(const PrintingGlobalData::SPrintParams& params);
    void paintRequested(QPrinter* printer);
    // A print went out; for PDF output the file it went to.
    void printed(const QString& pdfPath);
    // A print painted nothing; the user is told why (unless unattended) and
    // the window stays open for another try.
    void printFailed(const QString& problem);

public slots:
    void onFit(QAction* action);
    void onZoomFactorChanged();
    void onZoomIn();
    void onZoomOut();
    void onPreviewChanged();
    void onPrint();
    void onShowPrintDialog();
    void onPageSetup();
    void setPortraitOrientation();
    void setLandscapeOrientation();
    void onImagePrintWidthUnitChanged(int index);
    void onImagePrintHeightUnitChanged(int index);
    void onScaleToFitTriggered();
    void onImagePositionChanged(int index);
    void onCurrentPrinterDPIChanged(int index);
    void onImagePrintWidthFieldChanged();
    void onImagePrintHeightFieldChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createPrinter();
    void createToolBar();
    void createBottomBar();
    void createPreviewWidget();
    void fillUnitLists();
    void setBusy(bool busy);
    bool isFitting() const;
    void setFitting(bool on);
    void setZoom(double factor);
    void setOrientation(bool landscape);
    void afterPrinterChange();
    void updatePdfTarget();

    QPrintPreviewWidget* m_preview = nullptr;
    QActionGroup* m_fitGroup = nullptr;
    QAction* m_fitWidthAction = nullptr;
    QAction* m_fitPageAction = nullptr;
    QComboBox* m_zoomFactor = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    QActionGroup* m_orientationGroup = nullptr;
    QAction* m_portraitAction = nullptr;
    QAction* m_landscapeAction = nullptr;
    QLineEdit* m_imageWidthEdit = nullptr;
    QLineEdit* m_imageHeightEdit = nullptr;
    QPointer<QLineEdit> m_lastEditedField;
    QComboBox* m_widthUnitList = nullptr;
    QComboBox* m_heightUnitList = nullptr;
    QComboBox* m_printerDpiList = nullptr;
    QPushButton* m_scaleToFitButton = nullptr;
    CAuxPositionListComboBox* m_imagePositionList = nullptr;
    bool m_orientationSetByUser = false;
    bool m_settingOrientation = false;
    bool m_shownBefore = false;
    QSizeF m_imageSize{-1, -1};
    double m_scale = 1.0;
    PrintingGlobalData::SPrintParams m_lastPrintParams;
    std::unique_ptr<QPrinter> m_printer;
    QVBoxLayout* m_mainLayout = nullptr;
    bool m_printPending = false;
    QOV_ztnv7::ProgressPainter* m_progressPainter = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_printButton = nullptr;
    QLabel* m_pdfTargetLabel = nullptr;
    bool m_printButtonFocused = true;
    bool m_busy = false;
    // The PDF file the window named itself; a file chosen in the printer
    // dialog is kept instead.
    QString m_ownPdfPath;
    QString m_unattendedPdfPath;
    QString m_paintOutcome;
};
