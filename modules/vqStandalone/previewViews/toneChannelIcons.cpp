/*
 * Builds four resource paths from a channel's letters and hands them to its button; the hover and
 * selected-hover pictures each fill two icon slots, and two slots stay empty.
 */
#include "toneChannelIcons.h"

#include <linkButtons/vq5LinkButton.h>

void setToneChannelIcons(CVQ5LinkButton* button, const QString& letters)
{
    const QString base = QStringLiteral(":/icons/toneCurves/%1-%2.svg");
    const QString normal = base.arg(letters, QStringLiteral("default"));
    const QString selected = base.arg(letters, QStringLiteral("selected"));
    const QString hover = base.arg(letters, QStringLiteral("hover"));
    const QString selectedHover = base.arg(letters, QStringLiteral("selected-hover"));
    button->setIconFiles(normal, hover, {}, hover, selected, selectedHover, {}, selectedHover);
}
