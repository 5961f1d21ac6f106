#pragma once

#include <comboWrappers/comboBoxBaseWrapper.h>

class CTreeComboBox;
#include <QAbstractItemModel>


// A combo-box wrapper around a tree combo box (frames, textures, defects).
// The value of an entry is its data of role Qt::UserRole + 1; the model
// belongs to the caller.
class CTreeComboBoxWrapper : public CComboBoxBaseWrapper
{
    Q_OBJECT
public:
    static constexpr int kValueRole = Qt::UserRole + 1;

    explicit CTreeComboBoxWrapper(QWidget* parent = nullptr);

    // Sets the model and the default and shows the default, silently.
    void init(const QString& labelText, QAbstractItemModel* model, const QString& defaultValue);

    // A value no entry has shows the first top-level entry; with emitSignals
    // the value then shown is announced.
    void setValue(const QString& value, bool emitSignals) override;
    QString getValue() const override;

    // Changed exactly when the value differs from the default.
    bool isChanged() const override;

    CTreeComboBox* treeComboBox() const;

    // Enables or disables the top-level entry `row` of a standard item model
    // (logged and ignored for other models); disabling the selected entry
    // selects the first one.
    void setEntryEnabled(int row, bool enabled);

    // Depth-first, children before their parent; invalid when no entry has `value`.
    static QModelIndex findValue(const QAbstractItemModel* model, const QString& value, int column,
                                 const QModelIndex& parent = QModelIndex());

signals:
    void activated(int nNdx);

protected:
    void applyDefault() override;
};
