#pragma once

#include <QWidget>

class ARWidget;
class CIntegerSlider;
class QCheckBox;
class QLabel;
class QSlider;
class QSpacerItem;

// The crop tool's row in the tool bar: grid switch, opacity of the shade
// outside the frame, aspect-ratio list. Grid and opacity are kept in the
// settings as soon as they change.
class CCropToolPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultOpacityPosition = 39;

    CCropToolPane();
    ~CCropToolPane() override;

    // Selects the list entry of a pane value without announcing it.
    void setCurrentAspectRatio(double aspectRatio);
    bool isGridShown() const;
    // The shade's opacity 0..255 for a slider position 0..100.
    static int opacityForPosition(int position);

signals:
    void showGrid(bool show);
    void backgroundOpacityChanged(int opacity);
    void aspectRatioChanged(qreal value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onOpacitySliderChanged();
    QSlider* opacityGroove() const;

    QLabel* m_gridLabel = nullptr;
    QCheckBox* m_gridBox = nullptr;
    QLabel* m_opacityLabel = nullptr;
    CIntegerSlider* m_opacitySlider = nullptr;
    QLabel* m_ratioLabel = nullptr;
    ARWidget* m_ratioList = nullptr;
    QSpacerItem* m_leadingSpacer = nullptr;
    QSpacerItem* m_afterGridLabel = nullptr;
    QSpacerItem* m_afterGridBox = nullptr;
    QSpacerItem* m_afterOpacityLabel = nullptr;
    bool m_firstShow = true;
};
