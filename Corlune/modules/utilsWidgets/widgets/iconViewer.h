#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <memory>

// Shows one picture (icon or pixmap) fitted into its viewport on a dark
// ground, with an optional caption over it, an optional drop shadow painted
// on the parent around the picture, and a greyed look while disabled.
// GUI thread only.
class UTILSWIDGETS_EXPORT CIconViewer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)
    Q_PROPERTY(bool expandContent READ contentIsExpanded WRITE setExpandContent)
    Q_PROPERTY(bool showShadow READ showShadow WRITE setShowShadow)
    Q_PROPERTY(bool showDisableState READ showDisableState WRITE setShowDisableState)
    Q_PROPERTY(Qt::AspectRatioMode aspectRatio READ aspectRatio WRITE setAspectRatio)
    Q_PROPERTY(QSize mandatoryImageSize READ mandatoryImageSize WRITE setMandatoryImageSize)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit CIconViewer(QWidget* parent = nullptr);
    ~CIconViewer() override;

    bool isEmpty() const;
    QIcon icon() const;
    QPixmap pixmap() const;
    QString text() const;
    Qt::AspectRatioMode aspectRatio() const;
    bool contentIsExpanded() const;
    QSize mandatoryImageSize() const;
    bool showDisableState() const;
    bool showShadow() const;

    // Rectangle the picture occupies, in widget coordinates; empty when none.
    QRect outputRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void clear();
    void setShowDisableState(bool bSet);
    void setShowShadow(bool bSet);
    void setAspectRatio(Qt::AspectRatioMode mode);
    void setIcon(const QIcon& icon);
    // A name ending in ".ico" loads every size of the file; anything else is
    // loaded as one pixmap.
    void setIcon(const QString& strFile);
    void setPixmap(const QPixmap& pixmap);
    void setPixmap(const QString& strFile);
    void setMandatoryImageSize(const QSize& size = QSize());
    void setText(const QString& text = QString());
    void setExpandContent(bool expand);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Part of the widget the picture is fitted into; the contents rectangle.
    virtual QRect viewportRect() const;

private:
    struct CPrivate;
    std::unique_ptr<CPrivate> m_d;

    QRectF outputRectF(const QRectF& viewport) const;
    void imageChanged();
};
