#pragma once

// The scroll area of the settings panel's palettes. It announces content
// changes (for the pinned category headers), keeps a growing palette on
// screen (animated unless switched off), sends leave and enter to the
// palette that comes under a still pointer while the content scrolls, and
// holds back the palettes' size reactions for a moment after a preset.

#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>

class GroupBox;
class QGroupBox;

class SettingsScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsScrollArea(QWidget* parent = nullptr);

    // Whether `widget` (inside the scrolled contents) lies wholly inside the
    // viewport.
    bool isWidgetFullyVisible(const QWidget* widget) const;
    Q_INVOKABLE bool isGroupFullyVisible(const QGroupBox& groupBox) const;
    void enableEnsureGroupVisible(bool enable) { m_ensureGroupVisibleEnabled = enable; }
    bool isEnsureGroupVisibleEnabled() const { return m_ensureGroupVisibleEnabled; }
    bool isAnimationEnabled() const { return m_animationEnabled; }
    QVariantAnimation& animation() { return m_animation; }

signals:
    // Resized, laid out again or restyled.
    void contentStateChanged();

public slots:
    void enableAnimation(bool enable);
    void onVerticalScrollBegin(QPoint mousePos);
    void onVerticalScrollEnd(QPoint mousePos);
    void onGroupSizeChanged(GroupBox* w);
    void onGroupHoverLabelShown(GroupBox* w);
    void onPresetApplyed(QString);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private slots:
    void ensureGroupVisible(GroupBox* w);
    void onScrollGroupAnimation(const QVariant& value);

private:
    QPointer<QWidget> m_scrollBeginGroup;
    QVariantAnimation m_animation;
    bool m_animationEnabled = true;
    bool m_ensureGroupVisibleEnabled = true;
};
