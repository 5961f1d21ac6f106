#pragma once

// The user's luminosity masks in display order: the only owner of the
// masks. At most 100; ids are unique and increase along the list, so a new
// mask's id (the last one's plus 1) is always new.

#include "LuminosityMaskItem.h"

#include <QAbstractListModel>

#include <optional>

class LuminosityModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int MaskLimit = 100;

    enum Roles : int
    {
        MaskIdRole = Qt::UserRole,
        MaskActiveRole,
        MaskInvertedRole,
        MaskOpacityRole,
        MaskRangeRole,
        MaskContrastRole,
        MaskMicroContrastRole,
        MaskExposureRole,
        MaskHighlightsRole,
        MaskMidtonesRole,
        MaskShadowsRole,
        MaskBlacksRole,
        MaskTemperatureRole,
        MaskTintRole,
        MaskStrokesRole,
    };

    explicit LuminosityModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant data(int row, int role) const { return data(index(row, 0), role); }
    bool setData(int row, const QVariant& value, int role) { return setData(index(row, 0), value, role); }

    // Invalid at the limit (logged).
    QModelIndex createNewItem();
    // An active copy at the end; invalid at the limit (logged).
    QModelIndex duplicateItem(int row);
    std::optional<int> rowForId(int id) const;
    void removeItem(const QModelIndex& index);
    void invertItem(const QModelIndex& index);
    void resetItem(const QModelIndex& index);
    // On an inverted mask the stroke's type flips, so painting still adds to
    // what the user sees.
    void addStroke(int row, BrushStroke stroke);
    void clear();
    bool isLimitReached() const { return m_items.size() >= MaskLimit; }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<LuminosityMaskItem>& items() const { return m_items; }

    // Id in decimal -> the mask's map.
    QVariantMap toMap() const;
    // Masks back in the order of their ids; keys that are no integers are
    // skipped.
    void fromMap(const QVariantMap& map);

signals:
    void maskLimitReached(bool reached);
    void maskInverted(int maskRow, bool active);
    void maskActivated(int maskRow, bool active);
    void opacityChanged(int maskRow, float val);
    void contrastChanged(int maskRow, int val);
    void microContrastChanged(int maskRow, int val);
    void modelCleaned();

private:
    QModelIndex append(LuminosityMaskItem item);
    int nextId() const;
    bool validRow(int row) const { return row >= 0 && row < m_items.size(); }

    QList<LuminosityMaskItem> m_items;
};
