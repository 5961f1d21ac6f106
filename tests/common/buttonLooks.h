#pragma once

// The pictures of one of the program's link or tool buttons painted in its
// resting, hover and pressed looks (forced, so no pointer is needed). For
// tests whose target links the button kit.

#include <linkButtons/vq5LinkButton.h>

#include <QImage>

namespace QovTest {

struct SButtonLooks
{
    QImage normal;
    QImage hover;
    QImage pressed;
};

inline SButtonLooks paintedLooks(CVQ5LinkButton* button)
{
    const auto look = [button](int forced) {
        button->setForcedLook(forced);
        return button->grab().toImage();
    };
    SButtonLooks looks{look(CVQ5LinkButton::LookNormal), look(CVQ5LinkButton::LookHover),
                       look(CVQ5LinkButton::LookPressed)};
    button->setForcedLook(CVQ5LinkButton::LookAutomatic);
    return looks;
}

} // namespace QovTest
