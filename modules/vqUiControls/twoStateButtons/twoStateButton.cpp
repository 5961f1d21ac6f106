/*
 * Keeps two checkable buttons exclusive by hand and turns the checked one into one of two strings.
 * The constructor builds the row, and init() has to supply the strings before a value is set or
 * read. A click ends in check(), the inherited actualizeValue() and valueChangedManually(). A call
 * of setValue() goes through check() too, then either actualizes the value or passes it on to
 * m_friend. The subclass reuses this row and logic and alters just the looks.
 */
#include "twoStateButton.h"

#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr int kButtonSize = 30;
constexpr int kMinimumTextButtonWidth = 100;
// The height of the blur-mode buttons.
constexpr int kBlurModeButtonHeight = 23;
} // namespace

CTwoStateButton::CTwoStateButton(QWidget* parent)
    : CFriendlyButton(parent)
{
    m_labelContainer = new QWidget(this);
    m_labelContainer->setFixedWidth(118);
    auto* labelLayout = new QHBoxLayout(m_labelContainer);
    labelLayout->setSpacing(0);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label = new QLabel(m_labelContainer);
    m_label->setObjectName(QStringLiteral("twostateButtonLabel"));
    // The container is 118 wide and the label at most 102, so 16 pixels or more stay free before
    // the first button.
    m_label->setMaximumWidth(102);
    labelLayout->addWidget(m_label);
    labelLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto makeButton = [this](const QString& name) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_firstButton = makeButton(QStringLiteral("firstToolButton"));
    m_secondButton = makeButton(QStringLiteral("secondToolButton"));
    m_separator = new QWidget;
    m_separator->setFixedSize(0, 0);
    m_separator->hide();
    m_leadingSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_trailingSpacer = new QSpacerItem(112, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(m_leadingSpacer);
    row->addWidget(m_labelContainer);
    row->addWidget(m_firstButton);
    row->addWidget(m_separator);
    row->addWidget(m_secondButton);
    row->addItem(m_trailingSpacer);
    setFocusPolicy(Qt::NoFocus);

    // clicked() comes from the user or from click(), not from setChecked(), so check() can set
    // both buttons without running these slots again.
    connect(m_firstButton, &QToolButton::clicked, this, &CTwoStateButton::onFirstButtonClicked);
    connect(m_secondButton, &QToolButton::clicked, this, &CTwoStateButton::onSecondButtonClicked);
}

void CTwoStateButton::init(const QString& labelText, const QString& firstValue, const QString& secondValue,
                           const QString& defaultValue)
{
    m_label->setText(labelText);
    m_defaultValue = defaultValue;
    m_firstValue = firstValue;
    m_secondValue = secondValue;
    ASSERT_X(!firstValue.isEmpty(), "empty first value");
    ASSERT_X(!secondValue.isEmpty(), "empty second value");
    ASSERT_X(firstValue != secondValue, "both values are " << firstValue);
    if (defaultValue == firstValue) {
        // getValue() reads the checked button, so it already returns the default while
        // actualizeValue() runs.
        check(true);
        actualizeValue();
        return;
    }
    ASSERT_X(defaultValue == secondValue, "the default " << defaultValue << " is no value");
    check(false);
    actualizeValue();
}

void CTwoStateButton::init(const QString& firstValue, const QString& secondValue, const QString& defaultValue)
{
    init(QString(), firstValue, secondValue, defaultValue);
}

void CTwoStateButton::setButtonToolTips(const QString& firstToolTip, const QString& secondToolTip)
{
    m_firstButton->setToolTip(firstToolTip);
    m_secondButton->setToolTip(secondToolTip);
}

void CTwoStateButton::clickFirstButton()
{
    // click() takes the same path as the mouse, including valueChangedManually(); Qt ignores it
    // while the button is disabled.
    m_firstButton->click();
}

void CTwoStateButton::clickSecondButton()
{
    m_secondButton->click();
}

void CTwoStateButton::setButtonsMinimumWidth(int width)
{
    // A width of 60 becomes 100, while 150 is kept.
    const int minimum = qMax(width, kMinimumTextButtonWidth);
    m_firstButton->setMinimumWidth(minimum);
    m_secondButton->setMinimumWidth(minimum);
}

void CTwoStateButton::check(bool first)
{
    m_firstButton->setChecked(first);
    m_secondButton->setChecked(!first);
}

void CTwoStateButton::setValue(const QString& value, bool emitSignals)
{
    if (value == m_firstValue)
        check(true);
    else if (value == m_secondValue)
        check(false);
    if (emitSignals) {
        actualizeValue();
        return;
    }
    // If the friend points back to this control, the comparison ends the exchange as soon as the
    // other side already holds the value.
    if (m_friend && m_friend->getValue() != value)
        m_friend->setValue(value, false);
}

QString CTwoStateButton::getValue() const
{
    if (m_firstButton->isChecked())
        return m_firstValue;
    // Before init() neither button is checked, and this assertion is hit.
    ASSERT_X(m_secondButton->isChecked(), "no button is checked");
    return m_secondValue;
}

Qov::Value CTwoStateButton::getCEValue() const
{
    return Qov::Value(getValue().toStdString());
}

void CTwoStateButton::onFirstButtonClicked()
{
    // Qt has already flipped the clicked button. A click on the checked first button has just
    // unchecked it, and check(true) puts it back, so one button stays checked.
    check(true);
    actualizeValue();
    emit valueChangedManually(m_parameter);
}

void CTwoStateButton::onSecondButtonClicked()
{
    check(false);
    actualizeValue();
    emit valueChangedManually(m_parameter);
}

QByteArray CTwoStateButton::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The base state is nested as one byte array, so its length travels with it and the flag
    // behind it can be read without knowing its layout.
    stream << CFriendlyButton::serializeExclusive() << isEnabled();
    return bytes;
}

void CTwoStateButton::deserializeExclusive(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QByteArray base;
    bool enabled = false;
    stream >> base >> enabled;
    CFriendlyButton::deserializeExclusive(base);
    setEnabled(enabled);
}

CBlurModeButton::CBlurModeButton(QWidget* parent)
    : CTwoStateButton(parent)
{
    m_label->hide();
    m_labelContainer->hide();
    m_leadingSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_trailingSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_firstButton->setObjectName(QStringLiteral("vignetteButton"));
    m_secondButton->setObjectName(QStringLiteral("softFocusButton"));
    const QString texts[] = {tr("Vignetting"), tr("Soft Focus")};
    int i = 0;
    for (QToolButton* button : {m_firstButton, m_secondButton}) {
        // The base constructor fixed both limits at 30 by 30, so the maximum has to be lifted too
        // before the buttons can widen.
        button->setMaximumSize(QWIDGETSIZE_MAX, kBlurModeButtonHeight);
        button->setMinimumSize(kMinimumTextButtonWidth, kBlurModeButtonHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        // As long as a button has no icon, Qt draws its text even in the icon-only style.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setText(texts[i++]);
    }
    // The separator gained a parent through the row layout, so show() opens no window of its own
    // and just undoes the base constructor's hide().
    m_separator->show();
    m_separator->setObjectName(QStringLiteral("buttonsSeparatorWidget"));
    m_separator->setFixedSize(1, 18);
    if (auto* style = dynamic_cast<QOV_ztnv7::CustomQovAppStyle*>(QApplication::style())) {
        style->disableButtonShift(m_firstButton, true);
        style->disableButtonShift(m_secondButton, true);
    }
}
