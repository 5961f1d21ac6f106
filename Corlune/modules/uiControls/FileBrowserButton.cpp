/*
 * Builds a checkable tool button with two labels laid over it, the second of which acts as a link
 * of its own. The labels live by value in the private part; toggling the button or pressing the
 * link runs updateLabelStyles, which restyles both. A left click begun on the link's text emits
 * secondaryTextClicked on the button, while other presses are left to QLabel.
 */
#include "FileBrowserButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

const QString kPrimaryUnchecked = QStringLiteral("QLabel {color: #c7c7c7; font-family: RobotoRegular;}");
const QString kPrimaryChecked = QStringLiteral("QLabel {color: #ffffff; font-family: RobotoMedium;}");
const QString kPressedUnchecked = QStringLiteral("QLabel {color: #000000; font-family: RobotoRegular;}");
const QString kPressedChecked = QStringLiteral("QLabel {color: #000000; font-family: RobotoMedium;}");

} // namespace

class CFileBrowserButton::pimpl
{
public:
    explicit pimpl(CFileBrowserButton* button)
        : m_button(button)
        , m_primaryLabel(button)
        , m_secondaryLabel(button, button)
    {
    }

    // A held press turns only the second label black; the font family of both still follows the
    // checked state.
    void updateLabelStyles()
    {
        const bool checked = m_button->isChecked();
        const QString primary = checked ? kPrimaryChecked : kPrimaryUnchecked;
        m_primaryLabel.setStyleSheet(primary);
        if (m_secondaryLabel.isPressed())
            m_secondaryLabel.setStyleSheet(checked ? kPressedChecked : kPressedUnchecked);
        else
            m_secondaryLabel.setStyleSheet(primary);
    }

    CFileBrowserButton* m_button;
    QLabel m_primaryLabel;
    ClickableLabel m_secondaryLabel;
};

CFileBrowserButton::CFileBrowserButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<pimpl>(this))
{
    setCheckable(true);
    d->m_primaryLabel.setObjectName(QStringLiteral("fileBrowserButtonPrimaryLabel"));
    d->m_secondaryLabel.setObjectName(QStringLiteral("fileBrowserButtonSecondryLabel"));
    d->m_primaryLabel.setMinimumHeight(16);
    d->m_secondaryLabel.setMinimumHeight(16);
    QFont underlined;
    underlined.setUnderline(true);
    d->m_secondaryLabel.setFont(underlined);
    d->m_secondaryLabel.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 18, 0);
    layout->addWidget(&d->m_primaryLabel);
    layout->addWidget(&d->m_secondaryLabel);
    d->updateLabelStyles();
    connect(this, &QToolButton::toggled, this, [this] { d->updateLabelStyles(); });
}

CFileBrowserButton::~CFileBrowserButton()
{
    // The labels are members of the private part: they go before the button.
    delete layout();
    // Must happen before the QWidget destructor, which deletes the remaining children: the labels
    // are no heap objects of their own.
    d.reset();
}

QString CFileBrowserButton::primaryText() const
{
    return d->m_primaryLabel.text();
}

void CFileBrowserButton::setPrimaryText(const QString& text)
{
    d->m_primaryLabel.setText(text);
}

QString CFileBrowserButton::secondaryText() const
{
    return d->m_secondaryLabel.text();
}

void CFileBrowserButton::setSecondaryText(const QString& text)
{
    d->m_secondaryLabel.setText(text);
}

// The label stays a member of the private part, so callers must not delete it or keep the pointer
// longer than the button.
QLabel* CFileBrowserButton::primaryLabel() const
{
    return &d->m_primaryLabel;
}

QLabel* CFileBrowserButton::secondaryLabel() const
{
    return &d->m_secondaryLabel;
}

ClickableLabel::ClickableLabel(CFileBrowserButton* owner, QWidget* parent)
    : QLabel(parent)
    , m_owner(owner)
{
}

// Relies on the right, vertically centred alignment set in the button's constructor. In a label of
// 200 by 16 with a text box of 60 by 12, the area starts at x 140, y 2, so a click at x 100
// misses.
bool ClickableLabel::isOnText(const QPoint& pos) const
{
    const QRect box = fontMetrics().boundingRect(text());
    const int top = (height() - box.height()) / 2;
    const QRect area(width() - box.width(), top, box.width(), box.height());
    return area.contains(pos);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (!text().isEmpty() && event->button() == Qt::LeftButton && isOnText(event->position().toPoint())) {
        m_pressed = true;
        m_owner->d->updateLabelStyles();
        // Without the base call the event stays accepted, so the button underneath does not get
        // the press and is not toggled.
        return;
    }
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!text().isEmpty() && event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        m_owner->d->updateLabelStyles();
        // The pressed state is cleared and the style restored before the signal, so slots find the
        // label already released.
        emit m_owner->secondaryTextClicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
