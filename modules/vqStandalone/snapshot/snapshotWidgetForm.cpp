/*
 * Builds the widgets of the strip by hand: a container holding a fixed-height header over a
 * horizontal list. Nested box layouts without spacing give the list whatever the header leaves.
 * Qt's parent-child ownership deletes the widgets, so the form's pointers are borrowed and last
 * only as long as the container's children.
 */
#include "snapshotWidgetForm.h"

#include "SnapshotView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key under which the list's selection is saved.
const char* const kListGuid = "{2954F272-D74B-4005-B227-C7C8C50DE9E1}";
constexpr int kHeaderHeight = 36;
constexpr int kTakeButtonSize = 28;

// The translation context is this fixed text, whatever the container's object name is. Without a
// matching translation the source text is returned.
QString formText(const char* source)
{
    return QCoreApplication::translate("snapshotWidgetContainer", source);
}

} // namespace

// Call it once, on a container that has no layout yet, because Qt refuses a second one.
void CSnapshotWidgetForm::setupUi(QWidget* container)
{
    // A name given by the caller is kept.
    if (container->objectName().isEmpty())
        container->setObjectName(QStringLiteral("snapshotWidgetContainer"));
    container->resize(419, 239);
    container->setWindowTitle(formText("SnapshotWidget"));
    auto* outer = new QVBoxLayout(container);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);

    snapshotWidget = new QWidget(container);
    snapshotWidget->setObjectName(QStringLiteral("snapshotWidget"));
    auto* inner = new QVBoxLayout(snapshotWidget);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    // Together with the outer margins this leaves 2 px on each side of the list, part of what
    // SnapshotWidget::showAt measures around it.
    inner->setContentsMargins(1, 1, 1, 1);

    headerWidget = new QWidget(snapshotWidget);
    headerWidget->setObjectName(QStringLiteral("headerWidget"));
    // Equal minimum and maximum heights pin the header, while its width stays free.
    headerWidget->setMinimumSize(0, kHeaderHeight);
    headerWidget->setMaximumSize(QWIDGETSIZE_MAX, kHeaderHeight);
    auto* header = new QHBoxLayout(headerWidget);
    header->setObjectName(QStringLiteral("horizontalLayout"));
    header->setSpacing(0);
    header->setContentsMargins(5, 2, 5, 2);
    label = new QLabel(headerWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setText(formText("COMPARE WITH"));
    header->addWidget(label);
    takeSnapshotButton = new QToolButton(headerWidget);
    takeSnapshotButton->setObjectName(QStringLiteral("takeSnapshotButton"));
    // The 28 px button fits the 36 px header, whose vertical margins of 2 px leave 32.
    takeSnapshotButton->setFixedSize(kTakeButtonSize, kTakeButtonSize);
    takeSnapshotButton->setIconSize(QSize(kTakeButtonSize, kTakeButtonSize));
    takeSnapshotButton->setToolTip(formText("Take snapshot"));
    header->addWidget(takeSnapshotButton);
    inner->addWidget(headerWidget);

    snapshotView = new SnapshotView(snapshotWidget);
    snapshotView->setObjectName(QStringLiteral("snapshotView"));
    snapshotView->setMouseTracking(false);
    snapshotView->setAutoFillBackground(false);
    snapshotView->setFrameShape(QFrame::NoFrame);
    snapshotView->setFrameShadow(QFrame::Plain);
    snapshotView->setLineWidth(0);
    // The snapshots form a single row, so only sideways scrolling is needed. showAt adds room for
    // the horizontal bar when not every item fits.
    snapshotView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    snapshotView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    snapshotView->setAutoScroll(true);
    snapshotView->setDropIndicatorShown(false);
    snapshotView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by pixels lets the list stop partway through a thumbnail instead of jumping by
    // whole items.
    snapshotView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    snapshotView->setFlow(QListView::LeftToRight);
    snapshotView->setResizeMode(QListView::Fixed);
    snapshotView->setSpacing(0);
    snapshotView->setViewMode(QListView::ListMode);
    snapshotView->setProperty("GUID", QString::fromLatin1(kListGuid));
    inner->addWidget(snapshotView);
    outer->addWidget(snapshotWidget);
}
