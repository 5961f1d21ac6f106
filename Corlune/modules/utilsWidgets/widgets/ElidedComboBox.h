#pragma once

// A combo box for texts wider than the control: its face and its popup cut
// texts at the right, items with children get a small arrow, tool tips show
// cut texts in full on request, and an open popup follows an ancestor scroll
// area while it scrolls. They stand in the shared widgets so that every layer
// above may show them (the calibration prompts over the preview among them).

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPen>
#include <QPoint>
#include <QPointer>

#include <memory>

class QAbstractItemView;

// Connects an ancestor scroll area's bars to a combo while its popup is open.
class UTILSWIDGETS_EXPORT AncestorScrollWatcher
{
public:
    AncestorScrollWatcher(QAbstractScrollArea* scrollArea, QObject* combo);
    ~AncestorScrollWatcher();
    AncestorScrollWatcher(const AncestorScrollWatcher&) = delete;
    AncestorScrollWatcher& operator=(const AncestorScrollWatcher&) = delete;

    // (horizontal value, vertical value); 0 where the area or a bar is absent.
    QPoint currentScrollPos() const;
    QAbstractScrollArea* scrollArea() const { return m_scrollArea.data(); }

    QPointer<QAbstractScrollArea> m_scrollArea;
    QPointer<QObject> m_notifiedCombo;
    QPoint m_lastScrollPos;
};

class UTILSWIDGETS_EXPORT CElidedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CElidedComboBox(QWidget* parent = nullptr);
    ~CElidedComboBox() override;

    // Installs `view` (when it is not the current one) with the eliding delegate.
    void initElidedView(QAbstractItemView* view);
    // Tool tips with the full text wherever a text is cut; no way back.
    void enableElidedToolTips();
    virtual bool hideCurrentIcon() const { return false; }

    void showPopup() override;
    void hidePopup() override;

    QWidget* popupContainer() const { return m_popupContainer.data(); }
    AncestorScrollWatcher* scrollWatcher() const { return m_scrollWatcher.get(); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    AncestorScrollWatcher* watchAncestorScrollArea();

    bool m_showElidedToolTips = false;
    QPointer<QWidget> m_popupContainer;
    std::unique_ptr<AncestorScrollWatcher> m_scrollWatcher;

private slots:
    void anscetorScrollPosChanged();
};

// A one-line grey label that cuts its text at the right and shows the full
// text as tool tip when it had to.
class UTILSWIDGETS_EXPORT ElidedLabel : public QWidget
{
public:
    ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static QFont labelFont();
    QString elidedText() const;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QPen m_pen;
};
