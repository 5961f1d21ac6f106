#pragma once

// The mask list of the mask palette: creates, duplicates, deletes, inverts
// and resets the selected mask, switches a mask off with its hide button,
// and saves and restores its selection for undo.

#include <QListView>

#include <optional>

class LuminosityModel;

class LuminosityView final : public QListView
{
    Q_OBJECT

public:
    explicit LuminosityView(QWidget* parent = nullptr);

    LuminosityModel* luminosityModel() const { return m_model; }
    // The first selected index; invalid (logged) when none.
    QModelIndex getSelectedIndex() const;
    std::optional<int> selectedRow() const;
    // {"selectedItemId": id}, empty without a selection.
    QVariantMap serialize() const;
    // The preferred mask when it exists, else the saved one.
    void deserialize(const QVariantMap& map, std::optional<int> preferredId = std::nullopt);
    // The hide button of a row, in viewport coordinates.
    QRect hideButtonRect(const QModelIndex& index) const;

signals:
    void selectionChanged(std::optional<int> row);

public slots:
    void createNewItem();
    void duplicateItem();
    bool deleteSelectedItem();
    void invertSelectedItem();
    void resetSelectedItem();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void selectRow(int row);
    void selectAndShow(const QModelIndex& index);

    LuminosityModel* m_model = nullptr;
};
