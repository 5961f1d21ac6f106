/*
 * Puts an optional label, a combo box and a reset button in one row and adds presets, reset,
 * highlighting and wheel handling to the box. Entry 0 counts as the default throughout. The
 * wrapper's object name has to be set before the box is styled, because the style sheet selects
 * the box by a name derived from it. A manual change makes this wrapper claim the exclusive
 * highlight, which decides the text colour.
 */
#include "comboBoxBaseWrapper.h"

#include <uiControls/ResetButton.h>
#include <uiControls/exclusiveHighlight.h>
#include <undo/UndoController.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

CComboBoxBaseWrapper::CComboBoxBaseWrapper(QComboBox* comboBox, QWidget* parent, bool withLabel)
    : CFriendlyButton(parent)
    , m_comboBox(comboBox)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    if (m_comboBox)
        m_comboBox->installEventFilter(this);

    if (withLabel) {
        auto* container = new QWidget(this);
        container->setFixedWidth(kLabelContainerWidth);
        auto* containerLayout = new QHBoxLayout(container);
        containerLayout->setSpacing(0);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        containerLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_label = new QLabel(container);
        m_label->setObjectName(QStringLiteral("comboBoxLabel"));
        m_label->setMaximumWidth(kLabelMaxWidth);
        containerLayout->addWidget(m_label);
        containerLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        row->addWidget(container);
    }

    if (m_comboBox)
        row->addWidget(m_comboBox, 0);
    m_resetButton = new ComboBoxResetButton(this, m_comboBox);
    row->addWidget(m_resetButton);

    setFocusPolicy(Qt::NoFocus);
    // StrongFocus accepts Tab and click but not the wheel, so scrolling over the box cannot focus
    // it and then get past the focus test in eventFilter().
    if (m_comboBox)
        m_comboBox->setFocusPolicy(Qt::StrongFocus);

    // First connection of valueChangedManually: the highlight moves before
    // the panel handles the change.
    connect(this, &QObject::objectNameChanged, this, &CComboBoxBaseWrapper::onSelfNameChanged);
    connect(this, &CFriendlyButton::valueChangedManually, this, &CComboBoxBaseWrapper::highlightExclusive);
}

QHBoxLayout* CComboBoxBaseWrapper::rowLayout() const
{
    return qobject_cast<QHBoxLayout*>(layout());
}

void CComboBoxBaseWrapper::setValueFromPresets(const QHash<QString, QString>& defaultParams,
                                               const QHash<QString, QString>& presetParams)
{
    const QString key = m_parameter.qString();
    // A preset overrides the default. A key in neither table leaves the value as it is and ends at
    // the assertion.
    if (presetParams.contains(key)) {
        setValue(presetParams.value(key), false);
        return;
    }
    if (defaultParams.contains(key)) {
        setValue(defaultParams.value(key), false);
        return;
    }
    ASSERT_X(false, "Default parameter must be present for all controls: " << m_parameter.stdString());
}

void CComboBoxBaseWrapper::highlightExclusive()
{
    // The highlight is claimed before restyling, because updateBoxStyle() asks who holds it. The
    // callback captures this wrapper and restyles it in the same way.
    setExclusiveHighlight(this, [this] { updateBoxStyle(); });
    updateBoxStyle();
}

void CComboBoxBaseWrapper::updateBoxStyle()
{
    // An empty name would leave the selector below without a target.
    ASSERT_X_RETURN(m_comboBox && !m_comboBox->objectName().isEmpty(), "can't set style that way");
    const QString color = isExclusivelyHighlighted(this) ? QStringLiteral("#ffffff") : QStringLiteral("#999999");
    const QString sheet = QStringLiteral("QComboBox#%1 {color: %2;}").arg(m_comboBox->objectName(), color);
    // Setting a style sheet makes Qt restyle the widget, so an unchanged one is not set again.
    if (m_comboBox->styleSheet() != sheet)
        m_comboBox->setStyleSheet(sheet);
}

void CComboBoxBaseWrapper::initFocusOrder()
{
    const QString order = property("FocusOrder").toString();
    if (order.isEmpty() || !m_comboBox)
        return;
    // Text that is not a number becomes 0.
    m_comboBox->setProperty("settingsFocusNumber", order.toInt());
}

Qov::Value CComboBoxBaseWrapper::getCEValue() const
{
    return Qov::Value(getValue().toStdString());
}

void CComboBoxBaseWrapper::applyDefault()
{
    // Needs a combo box; reset() checks for one before calling.
    m_comboBox->setCurrentIndex(0);
}

void CComboBoxBaseWrapper::reset()
{
    if (!m_comboBox || m_comboBox->count() == 0)
        return;
    CUndoController& undo = CUndoController::instance();
    // Recording is off while the value changes, and a single undo command named after this object
    // is created afterwards. An empty box has returned before the undo controller is touched.
    undo.suspendRecording();
    applyDefault();
    undo.resumeRecording();
    undo.createUndoCommand(objectName() + QStringLiteral(" reset"));
}

bool CComboBoxBaseWrapper::isChanged() const
{
    // An index of -1, with no entry selected, counts as changed too.
    return m_comboBox && m_comboBox->currentIndex() != 0;
}

bool CComboBoxBaseWrapper::isChangedSinceRemembered() const
{
    // With index 3 remembered, 3 gives false and 2 gives true; 0 gives false whatever was
    // remembered. Before anything is remembered this equals isChanged().
    return isChanged() && (!m_rememberedIndex || m_comboBox->currentIndex() != *m_rememberedIndex);
}

void CComboBoxBaseWrapper::rememberValue()
{
    if (m_comboBox)
        m_rememberedIndex = m_comboBox->currentIndex();
    updateBoxStyle();
}

bool CComboBoxBaseWrapper::eventFilter(QObject* watched, QEvent* event)
{
    auto* combo = qobject_cast<QComboBox*>(watched);
    // False lets the event go on to its target, so a focused box still changes its value with the
    // wheel.
    if (!combo || !combo->isEnabled() || event->type() != QEvent::Wheel || combo->hasFocus())
        return false;
    // An unfocused combo box never takes the wheel: the panel scrolls.
    if (QAbstractScrollArea* area = scrollArea()) {
        event->accept();
        // The scroll bar handles the event within this call, and returning true then keeps it from
        // the box.
        QApplication::sendEvent(area->verticalScrollBar(), event);
        return true;
    }
    // Without a scroll area the box still must not see the event; left ignored, it can travel on
    // to the parent widget.
    event->ignore();
    return true;
}

void CComboBoxBaseWrapper::emitValueChangedManually()
{
    emit valueChangedManually(m_parameter);
}

void CComboBoxBaseWrapper::onSelfNameChanged(const QString& objName)
{
    if (!m_comboBox)
        return;
    // The name must be in place before updateBoxStyle(), which refuses a box without one.
    m_comboBox->setObjectName(objName + QStringLiteral("_raw"));
    // Grey from the start, as after a release of the highlight; otherwise a
    // list never worked on would keep the brighter default text.
    if (!objName.isEmpty())
        updateBoxStyle();
}
