#pragma once

#include <correctionEngine/ImageOrientation.h>
#include <utilsWidgets/widgets/serializableImpl.h>
#include <undo/undoTargets.h>

#include <Qov/Dictionary.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>

class CProcessEngine;
struct CSnapshotWidgetForm;
class ISnapshotPresetSelection;
class ISnapshotSettingsDisplay;
class QAction;
class QLabel;
class QToolButton;
class SnapshotModel;
class SnapshotView;

// The snapshot strip: the header "COMPARE WITH" with the take-snapshot button
// over the list of snapshots. It owns the model, wires model and list to the
// document engine, takes, updates and recalls snapshots with their undo
// steps, keeps the film strip and the settings panel in step with a recalled
// snapshot, places itself under the toolbar and hides on a click elsewhere
// or when a snapshot is picked. Registered with the undo controller, so undo
// restores which snapshot is selected. GUI thread only.
class SnapshotWidget : public QWidget, public SerializableUiImpl, public ISnapshotCreator
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)
public:
    static constexpr int kMinimumWidth = 170;
    static constexpr int kVisibleItems = 5;

    // The collaborators are borrowed and must outlive the strip.
    SnapshotWidget(ISnapshotSettingsDisplay* settingsDisplay, ISnapshotPresetSelection* presetSelection,
                   CProcessEngine* processEngine, QAction* takeSnapshotAction, QWidget* parent = nullptr);
    ~SnapshotWidget() override;

    SnapshotModel* model() const;
    SnapshotView* view() const;
    QToolButton* takeSnapshotButton() const;

    // Shows the strip at pos, as wide as its items need (at most five, at
    // most maxWidth, at least kMinimumWidth).
    void showAt(const QPoint& pos, int maxWidth);
    // A newly opened image: only the fixed snapshots, showing the placeholder.
    void resetSnapshots();
    // The open image's initial picture is ready: the fixed snapshots show it
    // and "No correction" is selected. Drops the user's snapshots, so only
    // for a newly opened image. False without a model.
    bool resetWithInitialImage(const QPixmap& picture);
    // A closed image: hidden, collapsed and reset.
    void resetAndHide();
    void setCurrentRotation(ImageOrientation orientation);

    // The strip's own state is that of its list.
    QByteArray serializeExclusive() const override { return QByteArray(); }
    void deserializeExclusive(const QByteArray&) override {}
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    // ISnapshotCreator, for the undo steps.
    void takeSnapshot(const QString& name, const QUuid& snapshotId) override;

    // The 540 x 360 picture of snapshots without a thumbnail.
    static QPixmap placeholderPicture();

signals:
    // The reference to compare with changed; the main window has the engine
    // keep the current parameters under a new id and shows the name.
    void snapshotSelected(const QUuid& snapshotId, const QString& strCurrentName);
    void widgetHidden();
    void widgetShown();
    void showMainWindowToolbar();

public slots:
    void disallowHideWidgetWhenOutsideMousePress();
    void allowHideWidgetWhenOutsideMousePress();
    // Takes a snapshot of the current settings: an empty name gets the first
    // free default name, a null id a new one. Records "Add snapshot <name>".
    void onTakeSnapshot(const QString& name, const QUuid& id);
    void onTakeSnapshot(const QString& name);
    void onTakeSnapshot();
    // The take-snapshot command: a new snapshot with its rename editor open.
    void onCreateSnapshot();

private slots:
    void updateWidgetSize();
    void moveScrolBarToMaximum();
    void onUpdateSnapshotRequest(const QUuid& snapshotId, bool isSelected);
    void onRecallSnapshotRequest(const QUuid& snapshotId, const Qov::Dictionary& dictionary);
    void onSnapshotRenamed(const QUuid& snapshotId, const QString& newName, const QString& oldName);
    void onRotateCompleted(bool bOk);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString freeDefaultName() const;
    void connectParts();

    std::unique_ptr<CSnapshotWidgetForm> m_ui;
    bool m_hideBlocked = false;
    bool m_collapsed = true;
    int m_maxWidth = 0;
    QPointer<SnapshotModel> m_model;
    ISnapshotPresetSelection* m_presetSelection = nullptr;
    CProcessEngine* m_processEngine = nullptr;
    ISnapshotSettingsDisplay* m_settingsDisplay = nullptr;
    QPointer<QAction> m_takeSnapshotAction;
};
