#pragma once

// The popup that says which images of a saving run failed and why (form
// ErrorDialog): a frameless speech bubble whose notch points at the strip's
// error link, the header "What went wrong?", a close button and a list with
// one section per reason (in the order of the codes), the newest failure
// first, each image by its name (elided in the middle) with its full path
// as tool tip. It follows the collection while it is open, grows by 5 px
// steps up to its maximum height while its list would need a scroll bar,
// and shows the scroll bar only while the mouse is over it. It emits closed
// when it is closed or hidden (a click outside closes it); its opener
// deletes it.

#include <interprocessApi/applicationCommands.h>

#include <QPen>
#include <QPointer>
#include <QWidget>

#include <memory>

class ErrorCollection;

namespace Ui {
class ErrorDialog;
}

class CErrorDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit CErrorDialog(ErrorCollection* errors, QWidget* parent = nullptr);
    ~CErrorDialog() override;

    // The global point the notch points at.
    void setAnchor(const QPoint& anchor);
    QPoint anchor() const { return m_anchor; }
    // The notch's size in pixels (also the room left for it below the bubble).
    int arrowSize() const { return m_arrowSize; }
    // The number of image rows listed.
    int listedImageCount() const;
    bool isScrollBarShown() const;

    // "2 images couldn't be saved as the destination folder is write protected."
    static QString errorTitle(ApplicationCommand::SaveErrorCode code, int count);

signals:
    void closed();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onErrorsChanged();
    void fillErrorsList();
    void updatePosition();

    std::unique_ptr<Ui::ErrorDialog> m_ui;
    QPointer<ErrorCollection> m_errors;
    int m_arrowSize = 10;
    QPoint m_anchor;
    QPen m_borderPen;
};
