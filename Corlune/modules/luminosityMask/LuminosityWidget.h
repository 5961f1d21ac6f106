#pragma once

// The mask panel: the range picker, the mask list and the buttons that add,
// duplicate, invert, reset and delete masks. It owns no mask data (the
// list's model does); it keeps the buttons in line with the selection and
// the limit, forwards the model's changes, and keeps the whole mask state
// as bytes for the undo history.

#include "LocalParametersBuilder.h"
#include "LuminosityMaskItem.h"

#include <interfaces/serializableInterface.h>

#include <QWidget>

#include <functional>
#include <optional>

class CCESettingsPushButton;
class LuminosityModel;
class LuminosityView;
class QToolButton;

class LuminosityWidget final : public QWidget, public ISerializableInterface
{
    Q_OBJECT

public:
    LuminosityWidget();
    ~LuminosityWidget() override;

    LuminosityView* view() const { return m_view; }
    CCESettingsPushButton* rangePicker() const { return m_picker; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* invertButton() const { return m_invert; }
    QToolButton* resetButton() const { return m_reset; }
    QToolButton* deleteButton() const { return m_delete; }
    // Checkable: the mask brush paints into the selected mask while it is on.
    QToolButton* brushButton() const { return m_brush; }

    void uncheckRangePicker();
    // The builder for the current list and the panel's switch.
    LocalParametersBuilder localParametersBuilder() const;
    bool isLuminosityEnabled() const { return m_enabled; }

    QByteArray serialize() const override;
    void deserialize(const QByteArray& bytes, bool flag, const QString& text) override;
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override;

signals:
    void luminosityPickerToggled(bool checked);
    void maskManualyInverted(int maskRow);
    void maskManualyReset(int maskRow);
    void maskActivated(int maskRow, bool active);
    void opacityChanged(int maskRow, float opacity);
    void contrastChanged(int maskRow, int v);
    void microContrastChanged(int maskRow, int v);
    void brushStrokeAdded();
    void selectionChanged(std::optional<int> maskRow, bool insideRowCountChange);
    void maskCountChangedManually();
    void modelAndViewReset();

public slots:
    float getMaskOpacity(int maskRow) const;
    TrapezoidPoints getMaskPoints(int maskRow) const;
    bool isMaskActive(int maskRow) const;
    bool isMaskInverted(int maskRow) const;
    int getMasksCount() const;
    std::optional<int> getSelectedMask() const;
    std::optional<int> getSelectedMaskIfEnabled() const;
    // True when the switch changed.
    bool enableLuminosity(bool on);
    void setMaskOpacity(int maskRow, float opacity);
    void setMaskContrast(int maskRow, int val);
    void setMaskMicroContrast(int maskRow, int val);
    void setMaskPoints(int maskRow, TrapezoidPoints points);
    // Switches the masks on and the enclosing palette on, without an undo
    // step of its own.
    void setMaskActive(int maskRow, bool active);
    void setMaskActiveNoEmit(int maskRow);
    // To the selected mask; dropped when none is selected.
    void addBrushStroke(BrushStroke stroke);
    void setMaskInverted(int maskRow, bool inverted);
    void selectMask(int row);
    void clear();
    std::optional<LuminosityMaskItem> itemAt(int row) const;
    const QList<LuminosityMaskItem>& items() const;
    LuminosityModel* model() const { return m_model; }

private:
    void initUi();
    void initButtons();
    void initConnections();
    void setSelectionButtons(bool selected);
    // Runs `change` with the row-count flag raised.
    void countChange(const std::function<void()>& change);

    class ResetButton;
    ResetButton* m_resetParticipant = nullptr;
    LuminosityView* m_view = nullptr;
    LuminosityModel* m_model = nullptr;
    CCESettingsPushButton* m_picker = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_invert = nullptr;
    QToolButton* m_reset = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_brush = nullptr;
    bool m_enabled = false;
    bool m_insideRowCountChange = false;
};
