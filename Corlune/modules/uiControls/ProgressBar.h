#pragma once

// A progress bar drawn from a pixmap, with the sizes done and in all and the
// percentage as text.

#include <QPixmap>
#include <QWidget>

class CProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit CProgressBar(QWidget* parent = nullptr);

    // 0 without a total, else truncated toward zero.
    int percent() const;
    QString percentText() const;
    // "<done>/<total>    <percent>%".
    QString progressText() const;
    // The width of the drawn bar for a widget `width` pixels wide.
    int barWidth(int width) const;

public slots:
    void setProgress(qlonglong part, qlonglong total);
    void setProgressPixmap(QPixmap px);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    qint64 m_part = 0;
    qint64 m_total = 0;
};
