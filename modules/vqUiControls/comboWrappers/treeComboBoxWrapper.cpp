/*
 * Translates between string values and entries of a tree model, and keeps the base's default
 * string as the reference for init, isChanged and applyDefault. The combo box's
 * currentIndexChanged is passed on as parameterChanged, while the activated signals additionally
 * report a user's choice. setValue silences the combo box while it moves the selection and does
 * the announcing itself, so its caller decides whether listeners hear of it.
 */
#include "treeComboBoxWrapper.h"

#include <loggerSupport/qovLog.h>
#include <treeCombo/treeComboBox.h>
#include <uiControls/ResetButton.h>

#include <QSignalBlocker>
#include <QStandardItemModel>

CTreeComboBoxWrapper::CTreeComboBoxWrapper(QWidget* parent)
    : CComboBoxBaseWrapper(new CTreeComboBox(nullptr), parent, false)
{
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, &CFriendlyButton::actualizeValue);
    connect(m_comboBox, &QComboBox::activated, this, &CComboBoxBaseWrapper::emitValueChangedManually);
    connect(this, &CTreeComboBoxWrapper::activated, this, &CComboBoxBaseWrapper::emitValueChangedManually);
}

CTreeComboBox* CTreeComboBoxWrapper::treeComboBox() const
{
    return qobject_cast<CTreeComboBox*>(m_comboBox);
}

void CTreeComboBoxWrapper::init(const QString& labelText, QAbstractItemModel* model, const QString& defaultValue)
{
    CTreeComboBox* combo = treeComboBox();
    if (!combo)
        return;
    if (m_label)
        m_label->setText(labelText);
    m_defaultComboValue = defaultValue;
    combo->setModel(model);
    initFocusOrder();
    // Needs the model set above, because the value is looked up in it; in an empty model the
    // selection stays as it is.
    setValue(m_defaultComboValue, false);
}

void CTreeComboBoxWrapper::setEntryEnabled(int row, bool enabled)
{
    QAbstractItemModel* model = m_comboBox ? m_comboBox->model() : nullptr;
    if (!model)
        return;
    auto* items = qobject_cast<QStandardItemModel*>(model);
    ASSERT_X_RETURN(items, "model");
    QStandardItem* item = items->item(row, 0);
    if (!item)
        return;
    item->setEnabled(enabled);
    CTreeComboBox* combo = treeComboBox();
    // Signals are not blocked here, so unlike a silent setValue the move to the first entry can be
    // announced through actualizeValue.
    if (!enabled && combo && combo->currentModelIndex() == item->index())
        combo->setCurrentModelIndex(items->index(0, combo->modelColumn()));
}

QString CTreeComboBoxWrapper::getValue() const
{
    // With nothing selected the data is an invalid variant, which reads as an empty string.
    return m_comboBox ? m_comboBox->currentData(kValueRole).toString() : QString();
}

QModelIndex CTreeComboBoxWrapper::findValue(const QAbstractItemModel* model, const QString& value, int column,
                                            const QModelIndex& parent)
{
    if (!model)
        return {};
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        // With top-level entries A (children A1, A2) and B the order of comparison is A1, A2, A,
        // B; of duplicates the first in that order wins.
        if (model->hasChildren(index)) {
            const QModelIndex found = findValue(model, value, column, index);
            if (found.isValid())
                return found;
        }
        if (index.data(kValueRole).toString() == value)
            return index;
    }
    return {};
}

void CTreeComboBoxWrapper::setValue(const QString& value, bool emitSignals)
{
    if (getValue() == value)
        return;
    CTreeComboBox* combo = treeComboBox();
    if (!combo)
        return;
    {
        // Without the blocker currentIndexChanged would run actualizeValue, announcing a silent
        // change and announcing an emitting one twice.
        const QSignalBlocker blocker(combo);
        QModelIndex index = findValue(combo->model(), value, combo->modelColumn());
        if (!index.isValid() && combo->model())
            index = combo->model()->index(0, combo->modelColumn());
        if (index.isValid()) {
            combo->setCurrentModelIndex(index);
            // The value shown, which is the one asked for unless no entry had it.
            const QString shown = getValue();
            // In the silent case the friend is updated directly. Comparing its value first, like
            // the early return above, stops two mutual friends from calling each other endlessly.
            if (emitSignals)
                emit parameterChanged(m_parameter, shown);
            else if (m_friend && m_friend->getValue() != shown)
                m_friend->setValue(shown, false);
        }
    }
    m_resetButton->updatePaintedState();
}

bool CTreeComboBoxWrapper::isChanged() const
{
    return getValue() != m_defaultComboValue;
}

void CTreeComboBoxWrapper::applyDefault()
{
    setValue(m_defaultComboValue, true);
}
