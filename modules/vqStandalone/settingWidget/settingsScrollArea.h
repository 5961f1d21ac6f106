#pragma once

// The scroll area of the settings panel's palettes.

#include <QScrollArea>

class SettingsScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsScrollArea(QWidget* parent = nullptr);

    // Whether `widget` (inside the scrolled contents) lies wholly inside the
    // viewport.
    bool isWidgetFullyVisible(const QWidget* widget) const;
};
