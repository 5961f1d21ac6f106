/*
 * Handles the zoom text and the position list of the print window. The validator judges what is
 * typed, the line edit keeps a saved text to fall back on, and two free functions turn a factor
 * into field text and back: 0.125 shows as 12.5, which reads as 0.125 again.
 */
#include "zoomControls.h"

#include <loggerSupport/qovLog.h>

#include <QAbstractItemView>
#include <QLocale>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>
#include <optional>

QValidator::State CAuxZoomFactorValidator::validate(QString& input, int& position) const
{
    const bool percent = input.endsWith(QLatin1Char('%'));
    QString number = percent ? input.chopped(1) : input;
    // The base class would refuse the percent sign, so it judges the text without it; the sign is
    // put back afterwards.
    State state = QDoubleValidator::validate(number, position);
    if (percent)
        number += QLatin1Char('%');
    input = number;
    // A number above the range can still be Intermediate to the base class. With a top of 1000,
    // 1001 has four characters and no point, so it is refused here.
    if (state == Intermediate) {
        const qsizetype point = input.indexOf(QLocale::system().decimalPoint());
        if ((point == -1 && input.size() > 3) || point > 3)
            return Invalid;
    }
    return state;
}

CPrintPreviewDialogZoomLineEdit::CPrintPreviewDialogZoomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::returnPressed, this, &CPrintPreviewDialogZoomLineEdit::handleReturnPressed);
}

void CPrintPreviewDialogZoomLineEdit::handleReturnPressed()
{
    // After Return, a later bad edit falls back to the text entered now.
    m_savedText = text();
}

void CPrintPreviewDialogZoomLineEdit::focusInEvent(QFocusEvent* event)
{
    m_savedText = text();
    QLineEdit::focusInEvent(event);
}

void CPrintPreviewDialogZoomLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Put back before the base class runs, so an editingFinished it emits finds the restored text.
    if (isModified() && !hasAcceptableInput())
        setText(m_savedText);
    QLineEdit::focusOutEvent(event);
}

void CAuxPositionListComboBox::showPopup()
{
    QWidget* container = nullptr;
    for (QWidget* child : findChildren<QWidget*>()) {
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("QComboBoxPrivateContainer")) {
            container = child;
            break;
        }
    }
    if (!container) {
        LOG_E("Tree view container not found!!!");
        return;
    }
    constexpr int kPopupWidth = 160;
    view()->setFixedWidth(kPopupWidth);
    container->setFixedWidth(kPopupWidth);
    QComboBox::showPopup();
}

void CAuxPositionListComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only this local option loses its text, so the label is drawn with the icon alone.
    option.currentText.clear();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QString zoomFieldText(double factor)
{
    // 0.12345 becomes 123.45, rounds to 123 and shows as 12.3.
    return QString::number(std::round(factor * 1000.0) / 10.0);
}

std::optional<double> zoomFactorFromText(QString text)
{
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value / 100.0;
}
