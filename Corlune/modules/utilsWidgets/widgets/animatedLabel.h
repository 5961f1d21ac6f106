#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QTimer>

#include <chrono>

namespace QOV_ztnv7 {

// A label that cycles through a list of images while shown (a frame every
// 200 ms unless set); the animation resumes where it stopped when the label is
// shown again.
class UTILSWIDGETS_EXPORT AnimatedLabel : public QLabel
{
    Q_OBJECT
public:
    AnimatedLabel(const QList<QString>& imagePaths, QWidget* parent);
    ~AnimatedLabel() override;

    // Takes effect at the next show.
    void setFrameInterval(std::chrono::milliseconds interval);

signals:
    // The label now shows frame `index` (an index into the image list).
    void frameShown(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void changeImage();

private:
    QList<QPixmap> m_frames;
    int m_index = 0;
    std::chrono::milliseconds m_frameInterval;
    QTimer m_frameTimer;
};

} // namespace QOV_ztnv7
