#pragma once

// Small controls of the print window's tool bar: the zoom field with its
// validator, and the position list that shows only the chosen icon.

#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>

#include <optional>

// Accepts 1 to 1000 with one decimal and an optional trailing "%"; refuses
// early what can never become such a number (more than three digits before
// the point).
class CAuxZoomFactorValidator : public QDoubleValidator
{
public:
    using QDoubleValidator::QDoubleValidator;
    State validate(QString& input, int& position) const override;
};

// The zoom field: a modified text the validator does not accept is put back
// to the text it had when editing began.
class CPrintPreviewDialogZoomLineEdit : public QLineEdit
{
public:
    explicit CPrintPreviewDialogZoomLineEdit(QWidget* parent = nullptr);
    void handleReturnPressed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_savedText;
};

// The position list: closed, it shows only the icon of the chosen position;
// its popup is wide enough for the icons with their texts.
class CAuxPositionListComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The zoom shown in the field for a factor (1 is 100): shortest form, at
// most one decimal, no percent sign.
QString zoomFieldText(double factor);
// The factor of a zoom text ("50", "12.5%"); nothing when no number.
std::optional<double> zoomFactorFromText(QString text);
