#pragma once

// The two-line separator between the mask list and the mask controls of the
// luminosity-mask palette.

#include <QFrame>

class LuminosityUISeparator : public QFrame
{
    Q_OBJECT
public:
    explicit LuminosityUISeparator(QWidget* parent = nullptr);
};
