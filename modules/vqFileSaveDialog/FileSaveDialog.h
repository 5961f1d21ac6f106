#pragma once

#include <utilsWidgets/widgets/baseDialog.h>

#include <memory>

class QPushButton;

namespace Ui {
class CFileSaveDialog;
}

// Asks, before an image is saved, for the JPEG quality or the kind of TIFF
// file, and remembers the answers in the settings. Save is the default
// button: Enter saves, Escape cancels.
class CFileSaveDialog : public QOV_ztnv7::CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kMinJpegQuality = 5;
    static constexpr int kMaxJpegQuality = 100;
    static constexpr int kDefaultJpegQuality = 75;

    explicit CFileSaveDialog(QWidget* parent = nullptr);
    ~CFileSaveDialog() override;

    // With "app.use_def_jpg" (default true) the quality is
    // "app.user_jpg_quality" (default 75) without asking; otherwise the
    // dialog asks and stores the answer under "appJPEGCompression". False
    // when cancelled (quality unchanged).
    static bool getSaveOptionsForJpeg(int& quality, QWidget* parent);
    // Always asks; "16 bits" is offered only when allowed. The answer is
    // stored under "appTIFFParams". False when cancelled (outputs unchanged).
    static bool getSaveOptionsForTiff(bool allow16Bits, bool& compressed, bool& eightBits, QWidget* parent);

private:
    std::unique_ptr<Ui::CFileSaveDialog> m_ui;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
