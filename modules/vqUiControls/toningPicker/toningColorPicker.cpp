/*
 * Wraps a colour combo box as a parameter control whose value is the name of the chosen colour.
 * Choices by name, by cell or from a preset are handed to the combo box, and its
 * selectedItemChanged signal leads back to two slots. One announces the name if it differs from
 * the last one announced; the other reports a manual change while m_manualChangeEnabled is set.
 * Code that sets the value puts that flag in the state it needs for the length of the call. init()
 * makes the connections, so it has to run before changes can be announced.
 */
#include "toningColorPicker.h"

#include <colorCombo/colorComboBox.h>
#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableModel.h>

#include <QDataStream>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QScopedValueRollback>

namespace {
constexpr int kStateSize = 9;
}

CToningColorPicker::CToningColorPicker(QWidget* parent)
    : CComboBoxBaseWrapper(new CColorComboBox(nullptr), parent, true)
{
}

CColorComboBox* CToningColorPicker::colorComboBox() const
{
    // Null when the wrapped combo box is missing or of another class, so callers check the result.
    return qobject_cast<CColorComboBox*>(m_comboBox);
}

void CToningColorPicker::init(const QString& labelText, const QString& defaultValue)
{
    if (m_label)
        m_label->setText(labelText);
    m_defaultComboValue = defaultValue;
    initFocusOrder();
    if (CColorComboBox* combo = colorComboBox()) {
        connect(combo, &CColorComboBox::colorAdded, this, &CToningColorPicker::colorAdded);
        connect(combo, &CColorComboBox::colorRemoved, this, &CToningColorPicker::colorRemoved);
        // Qt runs slots in the order they were connected, so for one choice parameterChanged goes
        // out before valueChangedManually.
        connect(combo, &CColorComboBox::selectedItemChanged, this, &CToningColorPicker::onValueMayChange);
        connect(combo, &CColorComboBox::selectedItemChanged, this, &CToningColorPicker::onCurrentItemChanged);
        combo->setCellsCustomSize(QSize(24, 24));
        CColorComboBox::initToningColorComboBox(combo);
        combo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        QHBoxLayout* row = rowLayout();
        ASSERT_BARE(row);
        if (row)
            row->addStretch(1);
    }
    // Comes after the connections, so that a selection change it causes also brings m_lastValue up
    // to date.
    setValue(m_defaultComboValue, false);
}

void CToningColorPicker::setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider)
{
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN(combo, "Wrong combo type");
    // Taken before the move, which leaves the shared pointer empty.
    AbstractColorDataProvider* source = provider.get();
    combo->setColorDataProvider(std::move(provider));
    if (source)
        connect(source, &AbstractColorDataProvider::colorDataChanged, this, &CToningColorPicker::onValueMayChange);
}

ColorData CToningColorPicker::getSelectedColor() const
{
    CColorComboBox* combo = colorComboBox();
    return combo ? combo->currentColorData() : ColorData();
}

QString CToningColorPicker::getValue() const
{
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN_VALUE(combo, "Wrong combo type", QString());
    return combo->currentColorUserData();
}

// emitSignals governs only valueChangedManually. onValueMayChange() does not look at the flag, so
// parameterChanged can go out even when it is false.
void CToningColorPicker::setValue(const QString& value, bool emitSignals)
{
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN(combo, "Wrong combo");
    ASSERT_X_RETURN(value != QLatin1String("Custom"), "Custom item cannot be selected by value (only by row and col)");
    const QScopedValueRollback<bool> manual(m_manualChangeEnabled, emitSignals);
    const QModelIndex index = combo->getItemIndexByName(value);
    // A name that the combo box cannot find leaves the selection as it was.
    if (index.isValid())
        combo->onCellClicked(index, false);
}

void CToningColorPicker::setValueFromPresets(const QHash<QString, QString>& defaultParams,
                                             const QHash<QString, QString>& presetParams)
{
    const QScopedValueRollback<bool> manual(m_manualChangeEnabled, false);
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN(combo, "Wrong combo");
    const QString key = m_parameter.qString();
    // The preset's entry wins, even an empty one; the default serves only when the preset lacks
    // the key.
    const QHash<QString, QString>* source =
        presetParams.contains(key) ? &presetParams : (defaultParams.contains(key) ? &defaultParams : nullptr);
    ASSERT_X_RETURN(source, "Default parameter must be present for all controls: " << m_parameter.stdString());
    const QString value = source->value(key);
    // Handled apart because setValue() refuses this name.
    if (value == QLatin1String("Custom")) {
        // The preset's own hue and saturation come with the sliders: a stored
        // custom colour already chosen stays, else the picker shows the
        // sliders' colour itself (a stored colour would replace the preset's).
        if (!combo->tableModel()->isCustomColorIndex(combo->currentModelIndex()))
            combo->selectProvidedColor();
        return;
    }
    setValue(value, true);
}

bool CToningColorPicker::isChanged() const
{
    if (!m_comboBox)
        return false;
    // currentIndex() is only a row, so a choice in another column of row 0 has to be told apart by
    // its name.
    return m_comboBox->currentIndex() != 0 || getValue() != m_defaultComboValue;
}

void CToningColorPicker::applyDefault()
{
    setValue(m_defaultComboValue, true);
}

// Compares names, not cells: going from one custom colour to another announces nothing here,
// though onCurrentItemChanged() can still report it. The name is stored before the signal is sent,
// so a listener that leads back here does not cause a second announcement.
void CToningColorPicker::onValueMayChange()
{
    const QString value = getValue();
    if (value == m_lastValue)
        return;
    m_lastValue = value;
    emit parameterChanged(m_parameter, value);
}

void CToningColorPicker::onCurrentItemChanged()
{
    if (m_manualChangeEnabled)
        emit valueChangedManually(m_parameter);
}

QByteArray CToningColorPicker::serializeExclusive() const
{
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN_VALUE(combo, "Wrong combo type", QByteArray());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The casts fix the widths at 4 + 4 bytes, and the bool adds one. deserializeExclusive() has
    // to read the same types in the same order and check for the same total.
    stream << qint32(combo->currentIndex()) << qint32(combo->modelColumn()) << isRequestedVisible();
    return bytes;
}

void CToningColorPicker::deserializeExclusive(const QByteArray& bytes)
{
    CColorComboBox* combo = colorComboBox();
    ASSERT_X_RETURN(combo, "Wrong combo type");
    // Short bytes would choose no toning and hide the picker.
    ASSERT_X_RETURN(bytes.size() >= kStateSize,
                    "Toning picker state of " << bytes.size() << " bytes ignored; " << kStateSize << " expected");
    // Restoring a state is not a manual change, so the flag stays off while the cell is selected.
    const QScopedValueRollback<bool> manual(m_manualChangeEnabled, false);
    QDataStream stream(bytes);
    qint32 row = 0;
    qint32 column = 0;
    bool visible = false;
    stream >> row >> column >> visible;
    combo->selectCell(row, column);
    setVisible(visible);
}

void CToningColorPicker::resizeEvent(QResizeEvent* event)
{
    CComboBoxBaseWrapper::resizeEvent(event);
    if (m_comboBox)
        m_comboBox->setFixedWidth(kComboWidth);
}
