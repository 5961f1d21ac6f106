#pragma once

#include <QWidget>

class CVQ5ToolButton;
class QAction;
class QLabel;

// The toolbar control beside the snapshot strip: the label "Compare", a
// button that shows the snapshot to compare with while it is held down, a
// button that opens the strip, and the take-snapshot action (shortcut "T").
// A compare never sticks: losing the window or a dialog opening releases it.
class SnapshotButton : public QWidget
{
    Q_OBJECT
public:
    explicit SnapshotButton(QWidget* parent = nullptr);

    void setCompareButtonDown(bool down);
    bool isCompareButtonDown() const;
    void setSnapshotButtonIcons(const QString& normal, const QString& active, const QString& selected);
    void setButtonsEnabled(bool enabled);

    QAction* takeSnapshotAction() const { return m_takeSnapshotAction; }
    // The reference-image button's action ("Change reference image").
    QAction* changeReferenceAction() const { return m_changeReferenceAction; }
    CVQ5ToolButton* compareButton() const { return m_compareButton; }
    CVQ5ToolButton* snapshotButton() const { return m_snapshotButton; }

signals:
    void snapshotTriggered();
    void snapshotClicked();
    void compareActionActivated();
    void compareActionDeactivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onCompareButtonReleased();

private:
    QLabel* m_compareLabel = nullptr;
    CVQ5ToolButton* m_compareButton = nullptr;
    CVQ5ToolButton* m_snapshotButton = nullptr;
    QAction* m_changeReferenceAction = nullptr;
    QAction* m_takeSnapshotAction = nullptr;
};
