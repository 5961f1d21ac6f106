#pragma once

#include <switchButton/switchGeometry.h>

#include <QIcon>
#include <QVariantAnimation>
#include <QWidget>

// The colour / black-and-white switch at the top of the settings panel: a
// colour spectrum on the left, a grey one on the right, and between them a
// track whose knob slides to the chosen side. A click on the other half or a
// drag of the knob moves it; switched(blackAndWhite) comes once the move
// has ended. isColor() is the side shown as selected, also during a move.
// GUI thread only.
class AnimatedSwitchButton : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedSwitchButton(QWidget* parent = nullptr);
    ~AnimatedSwitchButton() override;

    void setColorText(const QString& text);
    void setBlackAndWhiteText(const QString& text);
    void setMargin(int margin);

    // True while the knob stands on the colour side, while it moves towards
    // black and white, and while it is dragged in colour mode short of the
    // far end; the colour spectrum is painted selected exactly then.
    bool isColor() const;
    bool isColorSide() const { return isColor(); }
    bool isBlackAndWhite() const { return !isColor(); }

    // Set the mode at once: a running move stops, the knob goes to its end,
    // and switched() comes when the mode changes.
    void setColor();
    void setBlackAndWhite();
    void setColored(bool colored);

    // Move to that side from where the knob is, animated unless it is there.
    void switchToColor();
    void switchToBlackAndWhite();

    QRect knobRect() const;
    const SSwitchGeometry& geometryOfParts() const { return m_geometry; }
    QVariantAnimation* animation();

signals:
    void switched(bool blackAndWhite);

public slots:
    void onAnimationValueChanged(const QVariant& value);
    void onAnimationFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Track and knob for the current size and margin; the knob at its mode's end.
    void relayout();
    void startSwitchAnimation(bool toColor);
    // Stops a running move without reporting it; true when one ran.
    bool stopAnimation();
    bool knobAtColorEnd() const;
    bool knobAtBlackAndWhiteEnd() const;
    void paintCaption(QPainter& painter, const QString& text, const QPoint& center, Qt::Alignment alignment) const;

    QIcon m_backgroundIcon;
    QIcon m_knobIcon;
    QIcon m_colorSelectedIcon;
    QIcon m_colorIcon;
    QIcon m_bwSelectedIcon;
    QIcon m_bwIcon;
    SSwitchImageSizes m_imageSizes;
    SSwitchGeometry m_geometry;
    QPoint m_knobPos;
    int m_margin = 0;
    QVariantAnimation m_animation;
    bool m_blackAndWhite = false;
    QString m_colorText;
    QString m_bwText;
    bool m_switchPending = false;
    bool m_dragging = false;
    int m_lastDragX = -1;
};
