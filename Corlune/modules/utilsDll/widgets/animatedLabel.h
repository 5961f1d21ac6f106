#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QTimer>

namespace QOV_ztnv7 {

// A label that cycles through a list of images every 200 ms while shown; the
// animation resumes where it stopped when the label is shown again.
class UTILSDLL_EXPORT AnimatedLabel : public QLabel
{
    Q_OBJECT
public:
    AnimatedLabel(const QList<QString>& imagePaths, QWidget* parent);
    ~AnimatedLabel() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void changeImage();

private:
    QList<QPixmap> m_frames;
    int m_index = 0;
    QTimer m_frameTimer;
};

} // namespace QOV_ztnv7
