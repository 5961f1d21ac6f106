#pragma once

#include "StyledGraphicsView.h"

#include <QPointer>

class QLabel;

// A preview view with a caption ("Current image", a snapshot name) on a
// label that lives on another widget (the split view or the page of the
// side-by-side views), placed beside the split line.
class DescriptionGraphicsView : public CStyledGraphicsView
{
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 125;
    static constexpr int kLabelHeight = 25;

    explicit DescriptionGraphicsView(QWidget* parent = nullptr);
    ~DescriptionGraphicsView() override;

    virtual Qt::Alignment descriptionAlignment() const = 0;
    virtual QString descriptionText() const = 0;

    // Creates the caption label on `parent`.
    void setDescriptionParent(QWidget* parent);
    void updateDescriptionText();
    // `anchor`: the split line's position in the parent; (0, 0) = its middle.
    void updateDescriptionPosition(const QPoint& anchor);
    void showDescription();
    void setVerticalSplitOffset(int x, int gap);
    void setHorizontalSplitOffset(int gap, int bottom);
    QLabel* descriptionLabel() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_parent;
    QPointer<QLabel> m_label;
    int m_verticalX = 0;
    int m_verticalGap = 0;
    int m_horizontalGap = 0;
    int m_horizontalBottom = 0;
};

// The uncorrected side: captioned with the compared snapshot's name.
class BeforeGraphicsView : public DescriptionGraphicsView
{
    Q_OBJECT
public:
    explicit BeforeGraphicsView(QWidget* parent = nullptr);
    Qt::Alignment descriptionAlignment() const override;
    QString descriptionText() const override { return m_caption; }

public slots:
    void onSnapshotChanged(QString strCurrentName) override;

private:
    QString m_caption;
};

// The corrected side: always "Current image".
class AfterGraphicsView : public DescriptionGraphicsView
{
    Q_OBJECT
public:
    explicit AfterGraphicsView(QWidget* parent = nullptr);
    Qt::Alignment descriptionAlignment() const override;
    QString descriptionText() const override;
};
