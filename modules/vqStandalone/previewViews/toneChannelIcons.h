#pragma once

// The icons of a tone channel's button (histogram and curve editor):
// ":/icons/toneCurves/<letters>-default|hover|selected|selected-hover.svg".

class CVQ5LinkButton;
class QString;

void setToneChannelIcons(CVQ5LinkButton* button, const QString& letters);
