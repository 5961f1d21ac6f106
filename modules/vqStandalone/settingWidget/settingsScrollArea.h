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

    // Where a widget of the contents stands in the view, to keep it there
    // while the contents above it change.
    struct SViewAnchor
    {
        QPointer<QWidget> widget;
        int top = 0;
    };
    // The topmost of `widgets` that starts in the view, else the one across
    // the view's top (none when none shows).
    SViewAnchor anchorAmong(const QList<QWidget*>& widgets) const;
    // Lays the contents out now and scrolls so that the anchor's widget
    // stands where it stood, as far as the scroll range allows.
    void keepAnchorInPlace(const SViewAnchor& anchor);
    // For a moment, palettes that grow start no scroll to keep them on
    // screen (palettes the program shows, hides or fills grow by the dozen).
    void suspendGroupSizeReactions();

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
    void followPointerAfterScroll();

    QPointer<QWidget> m_scrollBeginGroup;
    QVariantAnimation m_animation;
    bool m_animationEnabled = true;
    bool m_ensureGroupVisibleEnabled = true;
};
