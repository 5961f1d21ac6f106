#pragma once

#include <QWidget>

class CFloatSlider;
class QLabel;
class QSlider;

// The horizon tool's row in the tool bar: the straightening angle from -45
// to 45 degrees in steps of 0.1.
class HorizonToolPane : public QWidget
{
    Q_OBJECT

public:
    HorizonToolPane();
    // Shows an angle without announcing it; one outside -45..45 is ignored.
    void setRotation(double rotation);
    double rotation() const;
    // The slider's groove and handle, in tenths of a degree.
    QSlider* slider() const;

signals:
    void rotationChanged(double rotation);
    void valueChangedManually();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QWidget* m_spacer = nullptr;
    CFloatSlider* m_slider = nullptr;
};
