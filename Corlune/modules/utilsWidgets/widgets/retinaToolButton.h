#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QIcon>
#include <QToolButton>

// "CRetinaToolButton" followed by the next value of the process-wide counter
// that every kind of tool button shares, so that no two are named alike.
UTILSWIDGETS_EXPORT QString nextRetinaToolButtonName();
// Names a tool button with nextRetinaToolButtonName() and registers it in the
// application style's table of buttons whose contents do not shift when pressed.
UTILSWIDGETS_EXPORT void registerRetinaToolButton(QWidget* button);

// A tool button drawn from three images (resting, hovered, pressed) that it
// swaps as the pointer enters, leaves, presses and releases; it can be held
// in the pressed look or painted inactive. Icons are 44 x 44; buttons are
// named CRetinaToolButton1, 2, ... in creation order. GUI thread only.
class UTILSWIDGETS_EXPORT CRetinaToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CRetinaToolButton(QWidget* parent = nullptr);
    CRetinaToolButton(const QString& normalFile, const QString& hoverFile, const QString& pressedFile,
                      QWidget* parent = nullptr);
    ~CRetinaToolButton() override;

    void changeIcons(const QString& normalFile, const QString& hoverFile, const QString& pressedFile);
    static QSize defaultIconSize();
    void forcePress(bool press);
    // Paints the button as inactive; the icon choice is unchanged.
    void forceDisable(bool disable);

public slots:
    void markAsPressed();
    void markAsUnpressed();
    void setPressState(bool pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    virtual void updateIcon();

private:
    void setUp();
    void paintTextBesideIcon();

    QIcon m_normalIcon;
    QIcon m_hoverIcon;
    QIcon m_pressedIcon;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_held = false;
    bool m_inactive = false;
    bool m_firstShow = true;
};
