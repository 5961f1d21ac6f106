/*
 * Builds a row of a label and two buttons and turns the holding of the compare button into a pair
 * of signals, activated and deactivated. The mouse reaches them through the button's pressed and
 * released signals, other code through setCompareButtonDown, and the event filter ends a compare
 * when the window is deactivated or blocked. All three paths rely on the button's own down state,
 * which keeps one press from being ended twice.
 */
#include "SnapshotButton.h"

#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>

namespace {

const char* const kCompareNormal = ":/icons/toolBar/compare-1-default.svg";
const char* const kCompareHover = ":/icons/toolBar/compare-1-hover.svg";
const char* const kCompareSelected = ":/icons/toolBar/compare-1-selected-hover.svg";
const char* const kStripNormal = ":/icons/toolBar/compare-2-default.svg";
const char* const kStripHover = ":/icons/toolBar/compare-2-hover.svg";
const char* const kStripSelected = ":/icons/toolBar/compare-2-selected-hover.svg";

QString file(const char* path)
{
    return QString::fromLatin1(path);
}

} // namespace

SnapshotButton::SnapshotButton(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_compareLabel = new QLabel(tr("Compare"), this);
    m_compareLabel->setObjectName(QStringLiteral("compareBtnLabel"));

    m_compareButton = new CVQ5ToolButton(file(kCompareNormal), file(kCompareHover), file(kCompareSelected), this);
    // With auto-repeat Qt would emit released and pressed again and again during a long hold, and
    // the comparison would flicker.
    m_compareButton->setAutoRepeat(false);
    // The key is only text here, written as the platform shows it; no shortcut is registered by
    // this line.
    m_compareButton->setToolTip(tr("Compare with current Snapshot") + QStringLiteral(" (")
                                + QKeySequence(QStringLiteral("Ctrl+D")).toString(QKeySequence::NativeText)
                                + QStringLiteral(")"));
    connect(m_compareButton, &CVQ5ToolButton::pressed, this, &SnapshotButton::compareActionActivated);
    connect(m_compareButton, &CVQ5ToolButton::released, this, &SnapshotButton::compareActionDeactivated);
    connect(m_compareButton, &CVQ5ToolButton::released, this, &SnapshotButton::onCompareButtonReleased);
    m_compareButton->installEventFilter(this);

    m_snapshotButton = new CVQ5ToolButton(file(kStripNormal), file(kStripHover), file(kStripSelected), this);
    m_changeReferenceAction = new QAction(m_snapshotButton);
    m_changeReferenceAction->setToolTip(tr("Change reference image"));
    // The button takes its tooltip and enabled state from its default action, which is why the
    // tooltip is set on the action.
    m_snapshotButton->setDefaultAction(m_changeReferenceAction);
    m_snapshotButton->setAutoRepeat(false);
    connect(m_snapshotButton, &CVQ5ToolButton::clicked, this, &SnapshotButton::snapshotClicked);

    // This action has no button in the row and is handed out by takeSnapshotAction(). Qt fires its
    // shortcut only once the action has been added to a widget.
    m_takeSnapshotAction = new QAction(tr("Take snapshot"), this);
    connect(m_takeSnapshotAction, &QAction::triggered, this, &SnapshotButton::snapshotTriggered);
    // The key goes through translation, so a language can supply another one.
    m_takeSnapshotAction->setShortcut(QKeySequence(QCoreApplication::translate("QovClass", "T")));

    layout->addWidget(m_compareLabel);
    layout->addWidget(m_compareButton);
    layout->addWidget(m_snapshotButton);
}

// Qt's setDown emits neither pressed nor released, so the signals are sent from here, and only on
// a change: two calls with true give one compareActionActivated.
void SnapshotButton::setCompareButtonDown(bool down)
{
    if (down != m_compareButton->isDown()) {
        m_compareButton->setDown(down);
        if (down)
            emit compareActionActivated();
        else
            emit compareActionDeactivated();
    }
    m_compareButton->setDisplayState(down ? CVQ5LinkButton::LookPressed : CVQ5LinkButton::LookAutomatic);
}

bool SnapshotButton::isCompareButtonDown() const
{
    return m_compareButton->isDown();
}

// Runs in two situations: after a real release, where only the look is left to reset, and from the
// event filter with the button still down, where it must also end the compare itself.
void SnapshotButton::onCompareButtonReleased()
{
    // Released by the button itself: isDown is false already, so nothing more is emitted.
    if (m_compareButton->isDown()) {
        m_compareButton->setDown(false);
        emit compareActionDeactivated();
    }
    m_compareButton->setDisplayState(CVQ5LinkButton::LookAutomatic);
}

void SnapshotButton::setSnapshotButtonIcons(const QString& normal, const QString& active, const QString& selected)
{
    if (m_snapshotButton)
        setButtonStateIcons(m_snapshotButton, normal, active, QString(), selected);
}

void SnapshotButton::setButtonsEnabled(bool enabled)
{
    setEnabled(enabled);
    // Disabling this widget covers its child widgets but not the actions, which are no widgets:
    // the take-snapshot action would still trigger, so each is switched by itself.
    m_compareButton->setEnabled(enabled);
    m_changeReferenceAction->setEnabled(enabled);
    m_takeSnapshotAction->setEnabled(enabled);
}

bool SnapshotButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_compareButton)
        LOG_E("watching an object other than the compare button");
    // WindowBlocked arrives when a modal dialog opens. In both cases the mouse release may never
    // reach the button, so the release is made here. The event itself is passed on, not consumed.
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowDeactivate || type == QEvent::WindowBlocked) && m_compareButton->isDown())
        onCompareButtonReleased();
    return QWidget::eventFilter(watched, event);
}
