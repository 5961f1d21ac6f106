#pragma once

// The aspect-ratio chooser: the caller's named ratios, the user's custom
// ratios from earlier runs, and "Add Custom..." which turns the combo into a
// line edit for a new ratio typed as width/height. Up to five custom ratios
// are kept in the settings array "CustomAspectRatioComboboxValues".

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QWidget>

class QComboBox;

struct AspectRatioEntry
{
    QString name;
    double value = 0.0;
};

class ARModel : public QStringListModel
{
    Q_OBJECT
public:
    static constexpr double kAddCustomValue = -2.0;

    ARModel(QObject* parent, const QList<AspectRatioEntry>& predefined);
    // Writes the custom ratios to the settings.
    ~ARModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    int addCustomRow() const { return int(m_entries.size()) - 1; }
    double ratioAt(int row) const;
    int findRatio(double value) const;
    int findRatio(const QString& text) const;
    int predefinedCount() const { return m_predefinedCount; }
    int customCount() const { return int(m_entries.size()) - m_predefinedCount - 1; }
    int maxCustomRatios() const { return m_maxCustomRatios; }

    // Normalised by the gcd, larger side first, capped at 10/1; an empty
    // name for a text that is no ratio.
    static AspectRatioEntry parseRatio(const QString& text);

private:
    QList<AspectRatioEntry> m_entries;
    int m_predefinedCount = 0;
    int m_maxCustomRatios = 5;
};

// The line edit of "Add Custom...": shows a prompt until the first key.
class AREdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AREdit(QWidget* parent = nullptr);
    void showPrompt();
    bool isInputStarted() const { return m_inputStarted; }
    static QString promptText();

protected:
    bool event(QEvent* e) override;

private slots:
    void onTextChanged(const QString& text);

private:
    bool m_inputStarted = false;
    QRegularExpressionValidator m_ratioValidator;
};

class ARWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ARWidget(QWidget* parent = nullptr);

    void setAspectRatios(const QList<AspectRatioEntry>& predefined);
    double currentAspectRatio() const;
    void blockComboSignals(bool block);
    QComboBox* combo() const { return m_ratioCombo.data(); }
    ARModel* model() const { return m_ratioModel.data(); }

    Q_INVOKABLE void setCurrentAspectRatio(double value);
    Q_INVOKABLE void setCurrentAspectRatioAndEmitSignal(double value);

signals:
    void aspectRatioChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onActivated(int index);
    void onCurrentIndexChanged(int index);

private:
    QPointer<QComboBox> m_ratioCombo;
    QPointer<ARModel> m_ratioModel;
    int m_lastIndex = -1;
};

// Ends the typing mode of an ARWidget on a click elsewhere.
class ARWidgetMouseObserver : public QObject
{
    Q_OBJECT
public:
    ARWidgetMouseObserver(QObject* parent, QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A QObject pointer: the filter also sees events while the combo is being destroyed,
    // when it is no longer a QComboBox; qobject_cast then gives null.
    QPointer<QObject> m_watchedCombo;
};
