#pragma once

// A combo box for a growing, sorted list of named values: the last row
// turns the combo into a line edit; a text confirmed there becomes a new row
// when the widget's owner agrees (requetToAppendData, connected directly).

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QWidget>

struct AppendComboItem
{
    QString text;
    QVariant data;
};

// Rows: an optional pinned first row, the values, a hidden spacer once
// inserted, the hidden separator (count - 2) and the append row (count - 1).
class AppendComboModel : public QStringListModel
{
    Q_OBJECT
public:
    AppendComboModel(QObject* parent, const QList<AppendComboItem>& values, const QString& appendText,
                     bool pinFirstRow = false);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Refused: values enter only through appendValue.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Case-insensitive by display text, ascending; the pinned row stays first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setDataByValue(const QString& text, const QVariant& dataToSet);
    AppendComboItem valueDataByIndex(int row) const;
    int rowOfText(const QString& text) const;
    int rowOfData(const QVariant& data) const;
    bool appendValue(const QString& text, const QVariant& data);

    int separatorRow() const { return int(m_items.size()) - 2; }
    int appendRow() const { return int(m_items.size()) - 1; }
    bool isHiddenRow(int row) const { return row == separatorRow() || (m_spacerRow >= 0 && row == m_spacerRow); }
    int spacerRow() const { return m_spacerRow; }

private:
    void insertItem(int row, const AppendComboItem& item);

    QList<AppendComboItem> m_items;
    int m_insertRow = 0;
    int m_sortMode = 0;
    bool m_pinFirstRow = false;
    int m_spacerRow = -1;
};

class AppendComboEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AppendComboEdit(QWidget* parent = nullptr);
    void showPrompt();
    void setValidatorPattern(const QString& pattern);
    void setPromptText(const QString& text) { m_editPrompt = text; }
    bool isInputAcceptable() const;

protected:
    bool event(QEvent* e) override;

private slots:
    void onTextChanged(const QString& text);

private:
    bool m_typingStarted = false;
    QRegularExpressionValidator m_validator;
    QString m_editPrompt;
};

// Paints its current text cut at the right.
class AppendCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AppendComboWidget : public QWidget
{
    Q_OBJECT
public:
    AppendComboWidget(const QList<AppendComboItem>& values, const QString& appendText, QWidget* parent = nullptr,
                      bool pinFirstRow = false);

    void setPromptText(const QString& text) { m_promptText = text; }
    void setValidatorPattern(const QString& pattern) { m_validatorPattern = pattern; }
    void setDuplicatesAllowed(bool allowed) { m_duplicatesAllowed = allowed; }
    AppendCombo* combo() const { return m_appendCombo.data(); }
    AppendComboModel* model() const { return m_appendModel.data(); }
    AppendComboEdit* lineEdit() const { return m_lineEdit.data(); }

signals:
    void requetToAppendData(QString data, bool& willBeAppend, QVariant& userData);
    void currentValueChanged(QString displayText, QVariant data);

public slots:
    void setValueData(QString value, QVariant dataToSet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onEnableEventFilter(bool enable);
    void onObjectDestroyed(QObject* obj);
    void onActivated(int index);
    void onCurrentIndexChanged(int index);

private:
    QPointer<AppendCombo> m_appendCombo;
    QPointer<AppendComboModel> m_appendModel;
    QPointer<AppendComboEdit> m_lineEdit;
    int m_lastChosenRow = 0;
    QString m_promptText;
    QString m_validatorPattern = QStringLiteral(".+");
    bool m_focusOutHandled = true;
    bool m_duplicatesAllowed = false;
};
