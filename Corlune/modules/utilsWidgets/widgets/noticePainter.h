#pragma once

#include "progressPainter.h"

namespace QOV_ztnv7 {

// A short notice laid over the top of the target for a few seconds, such as
// why a command did nothing. GUI thread only.
class UTILSWIDGETS_EXPORT NoticePainter : public BaseProgressPainter
{
    Q_OBJECT
public:
    NoticePainter(QWidget* parent, QWidget* target);
    ~NoticePainter() override;

    // Shows `text` for the display time, its top `y` + 10 pixels below the
    // parent's top edge; an empty text does nothing.
    void showNotice(const QString& text, int y);
    void moveToCenter(int y) override;

    // How long a notice shows; four seconds unless set.
    void setDisplayTime(std::chrono::milliseconds time);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::chrono::milliseconds m_displayTime;
    int m_top = 0;
};

} // namespace QOV_ztnv7
