#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>
#include <utilsWidgets/widgets/baseDialog.h>

class QCheckBox;
class QLabel;
class QPushButton;

namespace QOV_ztnv7 {

// Asked before a file that already exists is written again: Accept
// (overwrite), Skip (leave this file) or Cancel (stop the whole operation),
// with "Remember this choice" so the caller can apply the answer to the next
// existing files. exec() is Accepted for Accept; Rejected for Skip, Cancel,
// Escape and the window's close button; isCancelled() tells Cancel apart.
class UTILSWIDGETS_EXPORT RewriteConfirmation : public CBaseDialog
{
    Q_OBJECT
public:
    explicit RewriteConfirmation(const QString& existingPath, QWidget* parent = nullptr);
    ~RewriteConfirmation() override;

    bool rememberChoice() const;
    bool isCancelled() const { return m_cancelled; }

public slots:
    void onCancelClicked();

private:
    QLabel* m_fileNameLabel = nullptr;
    QCheckBox* m_rememberCheckBox = nullptr;
    bool m_cancelled = false;
};

} // namespace QOV_ztnv7
