/*
 * Builds a row with a caption and five exclusive tool buttons, and turns button toggles into one
 * side string. One index order ties everything together: entry i of sides(), of the button names,
 * tips and handlers, and of m_buttons all mean the same side. Checking a button, by click or
 * through setValue(), runs its handler, which goes through sideToggled() to valueChanged().
 * Reading goes the other way: value() looks for the checked button and returns the string stored
 * on it. Saving and restoring use that same string plus the requested visibility.
 */
#include "lightleakSideCtrl.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QToolButton>

namespace {
// Dynamic property holding a button's side string, so value() can answer from the checked button
// without knowing its index.
const char* const kSideProperty = "EffectiveSideProperty";
constexpr int kLabelColumnWidth = 118;
constexpr int kButtonSize = 30;
} // namespace

const QStringList& LightleakSideCtrl::sides()
{
    // The order is fixed by the numbers 0 to 4 that the toggle handlers pass to sideToggled(). A
    // new side needs an entry at the same position in the names, tips and handlers of the
    // constructor.
    static const QStringList names{QStringLiteral("Random"), QStringLiteral("Left"), QStringLiteral("Top"),
                                   QStringLiteral("Right"), QStringLiteral("Bottom")};
    return names;
}

LightleakSideCtrl::LightleakSideCtrl(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("wLightleak"));
    resize(280, 30);
    setWindowTitle(QStringLiteral("Form"));

    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto* labelContainer = new QWidget(this);
    labelContainer->setObjectName(QStringLiteral("labelContainer"));
    auto* labelLayout = new QHBoxLayout(labelContainer);
    labelLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    labelLayout->setSpacing(0);
    labelLayout->setContentsMargins(12, 0, 0, 0);
    auto* label = new QLabel(QCoreApplication::translate("wLightleak", "Position"), labelContainer);
    label->setObjectName(QStringLiteral("label"));
    labelLayout->addWidget(label);
    row->addWidget(labelContainer);

    auto* buttonArea = new QWidget(this);
    buttonArea->setObjectName(QStringLiteral("widget"));
    buttonArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* buttonLayout = new QHBoxLayout(buttonArea);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buttonArea);

    const QStringList names{QStringLiteral("randomSideButton"), QStringLiteral("leftSideButton"),
                            QStringLiteral("topSideButton"), QStringLiteral("rightSideButton"),
                            QStringLiteral("bottmSideButton")};
    const QStringList tips{
        QCoreApplication::translate("wLightleak", "Any side"), QCoreApplication::translate("wLightleak", "Left"),
        QCoreApplication::translate("wLightleak", "Top"), QCoreApplication::translate("wLightleak", "Right"),
        QCoreApplication::translate("wLightleak", "Bottom")};
    using Slot = void (LightleakSideCtrl::*)(bool);
    const Slot handlers[] = {&LightleakSideCtrl::randomToggled, &LightleakSideCtrl::leftSideToggled,
                             &LightleakSideCtrl::topSideToggled, &LightleakSideCtrl::rightSideToggled,
                             &LightleakSideCtrl::bottomsideToggled};
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QToolButton(buttonArea);
        button->setObjectName(names.at(i));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(kButtonSize, kButtonSize));
        button->setCheckable(true);
        // Auto-exclusion works among buttons with the same parent, so all five must stay children
        // of buttonArea. Checking one unchecks the previous one, and a click on the checked button
        // leaves it checked.
        button->setAutoExclusive(true);
        button->setToolTip(tips.at(i));
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty(kSideProperty, sides().at(i));
        buttonLayout->addWidget(button);
        m_buttons.append(button);
    }
    // The spacer takes the surplus width, which keeps the buttons packed against the label column.
    buttonLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Done before the toggled() connections below, so the initial "Random" runs no handler and
    // emits nothing.
    m_buttons.first()->setChecked(true);

    ASSERT_X(labelContainer->layout(), "The label container has no layout");
    // The fixed width includes the left margin: 12 + 118 = 130 pixels.
    labelContainer->setFixedWidth(labelLayout->contentsMargins().left() + kLabelColumnWidth);
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < m_buttons.size(); ++i)
        connect(m_buttons.at(i), &QToolButton::toggled, this, handlers[i]);
}

// Matches the exact letter case, unlike setValue(): "Left" finds a button, "left" gives null.
QToolButton* LightleakSideCtrl::sideButton(const QString& side) const
{
    const qsizetype index = sides().indexOf(side);
    return index >= 0 ? m_buttons.at(index) : nullptr;
}

void LightleakSideCtrl::sideToggled(int side, bool checked)
{
    // A change of side toggles two buttons, one off and one on. Only the one going on is passed
    // along, so valueChanged() comes once per change.
    if (checked)
        emit valueChanged(sides().at(side));
}

void LightleakSideCtrl::randomToggled(bool checked)
{
    sideToggled(0, checked);
}
void LightleakSideCtrl::leftSideToggled(bool checked)
{
    sideToggled(1, checked);
}
void LightleakSideCtrl::topSideToggled(bool checked)
{
    sideToggled(2, checked);
}
void LightleakSideCtrl::rightSideToggled(bool checked)
{
    sideToggled(3, checked);
}
void LightleakSideCtrl::bottomsideToggled(bool checked)
{
    sideToggled(4, checked);
}

QString LightleakSideCtrl::value() const
{
    // The search descends through buttonArea, which holds the buttons; they are not direct
    // children of this widget.
    for (const QToolButton* button : findChildren<QToolButton*>()) {
        if (button->isChecked())
            return button->property(kSideProperty).toString();
    }
    ASSERT_X_RETURN_VALUE(false, "No side button is checked", sides().first());
}

void LightleakSideCtrl::setValue(const QString& value, bool blockSignals)
{
    // Held by pointer so that blocking is optional, yet still lasts until the method returns by
    // either path.
    std::unique_ptr<LightleakSignalsBlocker> blocker;
    if (blockSignals)
        blocker = std::make_unique<LightleakSignalsBlocker>(this);
    for (int i = 0; i < sides().size(); ++i) {
        // For example, "LEFT" matches index 1 and checks that button; leftSideToggled(true) then
        // emits valueChanged("Left"), in the spelling of sides().
        if (value.compare(sides().at(i), Qt::CaseInsensitive) == 0) {
            // The button's toggled() announces a change; an unchanged side is
            // not announced again.
            m_buttons.at(i)->setChecked(true);
            return;
        }
    }
    ASSERT_X(false, "Not a light-leak side: " << value);
}

// Remembers what was asked for, because isVisible() is also false while a parent is hidden and
// would save the wrong state. QWidget's show() and hide() come through here too.
void LightleakSideCtrl::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    m_requestedVisible = visible;
}

QByteArray LightleakSideCtrl::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // deserializeExclusive() reads these fields back in the same order and with the same types.
    stream << value() << m_requestedVisible;
    return bytes;
}

void LightleakSideCtrl::deserializeExclusive(const QByteArray& data)
{
    QDataStream stream(data);
    QString side;
    bool visible = false;
    stream >> side >> visible;
    // Signals are blocked, so restoring a saved state does not report itself as a change of value.
    setValue(side, true);
    setVisible(visible);
}

LightleakSignalsBlocker::LightleakSignalsBlocker(QWidget* target)
    : m_target(target)
{
    block(true);
}

LightleakSignalsBlocker::~LightleakSignalsBlocker()
{
    block(false);
}

void LightleakSignalsBlocker::block(bool blocked)
{
    ASSERT_X_RETURN(m_target, "The blocked control is gone");
    m_target->blockSignals(blocked);
    // The buttons are blocked as well as the control, so their toggled() handlers do not run at
    // all during the scope.
    for (QToolButton* button : m_target->findChildren<QToolButton*>())
        button->blockSignals(blocked);
}
