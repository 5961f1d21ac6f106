#pragma once

#include <QAbstractButton>
#include <QMargins>

#include <memory>
#include <utility>

class CBalloonMenu;
class QMenu;
class QStyleOptionButton;

// A flat, self-painted button with a text, an icon or both. Its icon has an
// image per mode and state (setIconFiles); it tracks hovering, can be told
// to ignore all input (which then goes to its parent) and can pop up a
// balloon menu of its own actions with the arrow at the button. No icon is
// painted until a caller sets an icon size. GUI thread only.
class CVQ5LinkButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(bool ignoreInputEvents READ ignoreInputEvents WRITE setIgnoreInputEvents)
    Q_PROPERTY(bool allowBalloonMenuMode READ allowBalloonMenuMode WRITE setAllowBalloonMenuMode)
public:
    // Icon looks for setForcedLook: 0 follows the button's state.
    enum Look
    {
        LookAutomatic = 0,
        LookNormal = 1,
        LookHover = 2,
        LookDisabled = 3,
        LookPressed = 4,
    };

    explicit CVQ5LinkButton(QWidget* parent = nullptr);
    ~CVQ5LinkButton() override;

    void setIconFiles(const QString& normalOff, const QString& activeOff = {}, const QString& disabledOff = {},
                      const QString& selectedOff = {}, const QString& normalOn = {}, const QString& activeOn = {},
                      const QString& disabledOn = {}, const QString& selectedOn = {});

    int spacing() const;
    bool ignoreInputEvents() const;
    bool allowBalloonMenuMode() const;
    bool isHovered() const;
    QMargins contentMargins() const;
    CBalloonMenu* menu() const;

    void setForcedLook(int look);
    int forcedLook() const;
    // The same as setForcedLook / forcedLook, for the views.
    void setDisplayState(int state) { setForcedLook(state); }
    int displayState() const { return forcedLook(); }

    void setHorizontalMargins(int left, int right);
    void setInputMethodTarget(QWidget* target);
    void clearMenuCheckedDefault();
    void setMenuCheckedHighlight();

    QRect textRect(const QStyleOptionButton& option) const;
    QRect iconRect(const QStyleOptionButton& option) const;
    // The icon mode painted now, from the forced look and the button's state.
    QIcon::Mode iconMode() const;

    // The icon size laid out and painted; invalid (no icon shown) until set.
    // QAbstractButton::iconSize() would answer the style's default instead.
    void setIconSize(const QSize& size);
    QSize iconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether one of the button's actions goes into its popup menu.
    virtual bool acceptsMenuAction(QAction* action) const;
    // Opacity of the whole painted button.
    virtual double opacity() const;
    virtual double contentOpacity() const { return opacity(); }

signals:
    void menuWasCreated(QMenu* p);
    void menuAboutToHide();
    void menuAboutToShow();
    void menuHovered(QAction* a);
    void menuTriggered(QAction* a);

public slots:
    virtual void setIgnoreInputEvents(bool ignore);
    void setSpacing(int spacing = 12);
    void markChecked();
    void markUnchecked();
    void setAllowBalloonMenuMode(bool allow);
    void setBaloonMenuSeparatorSpacing(int spacing);
    void showMenu();
    void hideMenu();
    bool isMenuVisible();
    void togglePopupMenu(bool disableWindowUpdates = true);
    void adjustMenuGeometry(QPoint oldPosition, QPoint newPosition);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    void initButtonOption(QStyleOptionButton* option) const;
    QSize textSize(const QStyleOptionButton& option) const;

private:
    struct pimpl;
    bool hasUsableIcon() const;
    std::pair<QRect, QRect> iconAndTextRects(const QStyleOptionButton& option) const;
    std::unique_ptr<pimpl> m_d;
};

// Places an open balloon menu beside `button`, centred, inside the screens.
void alignMenuToButton(QWidget* button, CBalloonMenu* menu);
