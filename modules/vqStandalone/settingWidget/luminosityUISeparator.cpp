/*
 * Stacks two one-pixel lines, the upper a slightly lighter grey, with no gap between them and 8
 * pixels free below.
 */
#include "luminosityUISeparator.h"

#include <QVBoxLayout>

namespace {

QFrame* separatorLine(QWidget* parent, const char* styleSheet)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(1);
    // Keeps the layout from stretching the line when the frame gets taller.
    line->setFixedHeight(1);
    line->setStyleSheet(QString::fromLatin1(styleSheet));
    return line;
}

} // namespace

LuminosityUISeparator::LuminosityUISeparator(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(separatorLine(this, " color: #232323; "));
    layout->addWidget(separatorLine(this, " color: #1b1b1b; "));
}
