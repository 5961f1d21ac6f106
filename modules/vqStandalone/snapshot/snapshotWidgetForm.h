#pragma once

class QLabel;
class QToolButton;
class QWidget;
class SnapshotView;

// The strip's form: a header with the title "COMPARE WITH" and the
// take-snapshot button over the list of snapshots. The object names are the
// ones the style sheets and the saved interface state use.
struct CSnapshotWidgetForm
{
    // Builds the form into `container`, whose children the widgets become.
    void setupUi(QWidget* container);

    QWidget* snapshotWidget = nullptr;
    QWidget* headerWidget = nullptr;
    QLabel* label = nullptr;
    QToolButton* takeSnapshotButton = nullptr;
    SnapshotView* snapshotView = nullptr;
};
