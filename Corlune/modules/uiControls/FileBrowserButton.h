#pragma once

// A checkable tool button with a primary text and, at its right, an
// underlined secondary text that is clickable by itself.

#include <QLabel>
#include <QToolButton>

#include <memory>

class CFileBrowserButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QString primaryText READ primaryText WRITE setPrimaryText)
    Q_PROPERTY(QString secondaryText READ secondaryText WRITE setSecondaryText)
public:
    explicit CFileBrowserButton(QWidget* parent = nullptr);
    ~CFileBrowserButton() override;

    QString primaryText() const;
    void setPrimaryText(const QString& text);
    QString secondaryText() const;
    void setSecondaryText(const QString& text);

    QLabel* primaryLabel() const;
    QLabel* secondaryLabel() const;

signals:
    void secondaryTextClicked();

private:
    class pimpl;
    friend class ClickableLabel;
    std::unique_ptr<pimpl> d;
};

// The secondary text of a CFileBrowserButton.
class ClickableLabel : public QLabel
{
public:
    ClickableLabel(CFileBrowserButton* owner, QWidget* parent);
    // The text box at the right edge, vertically centred.
    bool isOnText(const QPoint& pos) const;
    bool isPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CFileBrowserButton* m_owner;
    bool m_pressed = false;
};
