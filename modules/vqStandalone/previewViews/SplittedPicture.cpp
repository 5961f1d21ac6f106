/*
 * Shows two graphics views of a picture side by side or one above the other, with a movable split
 * line and a button that rotates the split. Both views cover the whole widget and lie below the
 * splitter, whose panes are empty and see-through; Splitter::paintEvent renders each view on its
 * side of the line. Scrolling, zooming and moving the split hide the real views for a short time,
 * and a timer brings them back. A rotation starts at the handle's button, passes through the
 * splitter's rotated signal and ends in CSplittedPicture::onRotate, which turns the splitter and
 * both views together.
 */
#include "SplittedPicture.h"

#include <graphicView/DescriptionGraphicsView.h>
#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/tasks/singleshotTimer.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <optional>

namespace {
// In both tables the order is normal, hover, pressed; the code picks icons by index.
const QString kHorizontalIcons[] = {QStringLiteral(":/icons/buttons/side-horizontal-default.svg"),
                                    QStringLiteral(":/icons/buttons/side-horizontal-hover.svg"),
                                    QStringLiteral(":/icons/buttons/side-horizontal-onpressed.svg")};
const QString kVerticalIcons[] = {QStringLiteral(":/icons/buttons/side-vertical-default.svg"),
                                  QStringLiteral(":/icons/buttons/side-vertical-hover.svg"),
                                  QStringLiteral(":/icons/buttons/side-vertical-onpressed.svg")};
constexpr int kButtonSize = 40;
// Half the button plus one pixel, so the handle's lines stop 42 pixels apart around a button of
// 40.
constexpr int kButtonGapHalf = 21;

// Tells a click on the rotate button (rotate) from a drag of it (move the
// split line): from the first move of at least a pixel along the handle's
// axis, the press and the moves go to the handle instead.
class RotateButtonEventFilter : public QObject
{
public:
    RotateButtonEventFilter(SplitterHandle* handle, CVQ5ToolButton* button, QObject* parent)
        : QObject(parent)
        , m_handle(handle)
        , m_button(button)
        , m_buttonObject(button)
    {
        if (button) {
            button->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Compared as a plain object: events also arrive while the button is
        // destroyed, when it is no longer a tool button.
        if (!m_buttonObject || object != m_buttonObject.data()) {
            return QObject::eventFilter(object, event);
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (!m_pressPosition && (press->buttons() & Qt::LeftButton)) {
                m_pressPosition = press->globalPosition();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            // During a drag the handle gets the moves and the button sees none of them.
            if (m_dragging) {
                forward(move, move->type(), move->button());
                return true;
            }
            if (m_pressPosition && mouseMoveDelta(*m_pressPosition, move->globalPosition()) >= 1.0) {
                m_pressPosition.reset();
                m_button->setCursor(m_handle ? m_handle->cursor() : QCursor());
                m_dragging = true;
                // The real press went to the button, so the handle gets one made from this move;
                // without it the handle would not know that a drag has begun.
                forward(move, QEvent::MouseButtonPress, Qt::LeftButton);
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* release = static_cast<QMouseEvent*>(event);
            // Without a drag the release goes on to the button, which then emits clicked and
            // rotates the split.
            if (m_dragging && release->button() == Qt::LeftButton) {
                forward(release, release->type(), release->button());
                m_dragging = false;
                m_button->setCursor(Qt::ArrowCursor);
                // The release ends a drag, not a click: no clicked(), no rotation.
                const QSignalBlocker blocker(m_button);
                // The button never receives this release, so its pressed look must be cleared by
                // hand.
                m_button->setDown(false);
                m_button->setDisplayState(CVQ5LinkButton::LookAutomatic);
                m_button->update();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(object, event);
    }

    double mouseMoveDelta(const QPointF& from, const QPointF& to) const
    {
        ASSERT_X_RETURN_VALUE(m_handle, "RotateButtonEventFilter::mouseMoveDelta without a handle", 0.0);
        // Only movement across the split line counts: x for panes side by side, y for stacked
        // ones. Sliding along the line therefore does not start a drag.
        return m_handle->orientation() == Qt::Horizontal ? std::abs(from.x() - to.x()) : std::abs(from.y() - to.y());
    }

private:
    // Sends the handle a copy of a button event. The position is mapped through global
    // coordinates, since the button is not a child of the handle; sendEvent returns only after
    // delivery, so the copy can live on the stack.
    void forward(QMouseEvent* source, QEvent::Type type, Qt::MouseButton button)
    {
        if (!m_handle) {
            return;
        }
        const QPointF local = m_handle->mapFromGlobal(source->globalPosition());
        QMouseEvent copy(type, local, source->scenePosition(), source->globalPosition(), button, source->buttons(),
                         source->modifiers(), QPointingDevice::primaryPointingDevice());
        copy.setTimestamp(source->timestamp());
        QCoreApplication::sendEvent(m_handle, &copy);
    }

    QPointer<SplitterHandle> m_handle;
    QPointer<CVQ5ToolButton> m_button;
    QPointer<QObject> m_buttonObject;
    std::optional<QPointF> m_pressPosition;
    bool m_dragging = false;
};
} // namespace

// ---------------------------------------------------------------- Splitter

Splitter::Splitter(QWidget* parent)
    : QSplitter(parent)
{
}

void Splitter::setViews(QGraphicsView* first, QGraphicsView* second)
{
    m_firstView = first;
    m_secondView = second;
}

// QSplitter calls this for each widget it takes in, so every handle's rotate signal comes out as
// the splitter's own.
QSplitterHandle* Splitter::createHandle()
{
    auto* handle = new SplitterHandle(orientation(), this);
    connect(handle, &SplitterHandle::rotated, this, &Splitter::rotated);
    return handle;
}

void Splitter::paintEvent(QPaintEvent*)
{
    // Handle 0 lies before the first pane and QSplitter keeps it hidden; handle 1 is the one
    // between the panes.
    QSplitterHandle* visible = handle(1);
    ASSERT_X_RETURN(visible, "Splitter::paintEvent without its split handle");
    const QRect h = visible->geometry();
    // Drawn before the check for views, so the background is filled even when there is nothing to
    // render.
    QOV_ztnv7::drawWidgetBackground(this, rect(), m_backgroundLevel);
    if (!m_firstView || !m_secondView) {
        return;
    }
    QPainter painter(this);
    // Both rectangles have the size of a full view, and only their overlap with the splitter gets
    // painted. With views 800 wide and the handle's centre at 400, a covers -398 to 400 and b
    // starts at 401.
    QRect a(0, 0, m_firstView->width() - 1, m_firstView->height() - 1);
    QRect b(0, 0, m_secondView->width() - 1, m_secondView->height() - 1);
    if (orientation() == Qt::Horizontal) {
        const int c = h.center().x();
        a.moveRight(c);
        b.moveLeft(c + 1);
    } else {
        const int c = h.center().y();
        a.moveBottom(c);
        b.moveTop(c + 1);
    }
    // The views render from the pixmaps their scenes hold; nothing is converted here.
    m_firstView->render(&painter, a, a, Qt::KeepAspectRatio);
    m_secondView->render(&painter, b, b, Qt::KeepAspectRatio);
    // A dark disc under the rotate button, so its line icon reads over any picture.
    if (auto* splitHandle = qobject_cast<SplitterHandle*>(visible); splitHandle && splitHandle->rotateButton()) {
        const QRect button = splitHandle->rotateButton()->geometry();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(255, 255, 255, 102));
        painter.setBrush(QColor(3, 3, 3, 220));
        painter.drawEllipse(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// ---------------------------------------------------------- SplitterHandle

SplitterHandle::SplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    // The button's parent is the splitter, not the handle, because a child would be clipped to the
    // narrow handle. The handle must therefore move, raise and delete it itself.
    auto* button = new CVQ5ToolButton(kHorizontalIcons[0], kHorizontalIcons[1], kHorizontalIcons[2], parent);
    m_rotateButton = button;
    button->setObjectName(QStringLiteral("SplitViewRotateButton"));
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setCursor(Qt::ArrowCursor);
    button->setToolTip(tr("Rotate"));
    connect(button, &CVQ5ToolButton::clicked, this, &SplitterHandle::rotated);
    updateRotateButton();
    // The handle owns the filter as its parent.
    new RotateButtonEventFilter(this, button, this);
}

CVQ5ToolButton* SplitterHandle::rotateButton() const
{
    return m_rotateButton;
}

void SplitterHandle::hideRotateButton()
{
    if (m_rotateButton) {
        m_rotateButton->hide();
        m_rotateButton->deleteLater();
        // deleteLater leaves the button alive until the event loop runs; clearing the pointer
        // makes updateRotateButton and the splitter's painting ignore it at once.
        m_rotateButton = nullptr;
    }
}

// Sets the icons for the current orientation, centres the button on the handle and fixes the
// handle's thickness. The button's position is in the splitter's coordinates, which is why the
// handle's own x() or y() enters into it.
void SplitterHandle::updateRotateButton()
{
    if (!m_rotateButton) {
        return;
    }
    CVQ5ToolButton* button = m_rotateButton;
    if (orientation() == Qt::Horizontal) {
        setButtonStateIcons(button, kHorizontalIcons[0], kHorizontalIcons[1], {}, kHorizontalIcons[2]);
        // A handle 4 wide at x 398 puts the button at 398 - 18 - 1 = 379.
        button->move(x() - (button->width() - width()) / 2 - 1, height() / 2 - button->height() / 2);
        // The limits on the long axis must be lifted first, as the other orientation had fixed
        // that axis to kThickness.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(kThickness);
    } else {
        setButtonStateIcons(button, kVerticalIcons[0], kVerticalIcons[1], {}, kVerticalIcons[2]);
        button->move(width() / 2 - button->width() / 2, y() - (button->height() - height()) / 2 - 1);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(kThickness);
    }
    // The panes are siblings of the button and could otherwise cover it.
    button->raise();
}

// Draws the split line in two pieces that leave room for the button. A handle 600 high gets lines
// from 0 to 279 and from 321 to 600.
void SplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPointF m = QRectF(rect()).center();
    const QColor dark(QStringLiteral("#030303"));
    const QColor light(255, 255, 255, 102);
    if (orientation() == Qt::Horizontal) {
        const double length = height() * 0.5 - kButtonGapHalf;
        drawSeparatorLine(&painter, QPointF(m.x(), 0), length, Qt::Vertical, dark, light);
        drawSeparatorLine(&painter, QPointF(m.x(), height() * 0.5 + kButtonGapHalf), length, Qt::Vertical, dark, light);
    } else {
        const double length = width() * 0.5 - kButtonGapHalf;
        drawSeparatorLine(&painter, QPointF(0, m.y()), length, Qt::Horizontal, dark, light);
        drawSeparatorLine(&painter, QPointF(width() * 0.5 + kButtonGapHalf, m.y()), length, Qt::Horizontal, dark,
                          light);
    }
}

void SplitterHandle::moveEvent(QMoveEvent* event)
{
    QSplitterHandle::moveEvent(event);
    // The button does not move along with the handle by itself, so each move and resize places it
    // again.
    updateRotateButton();
}

void SplitterHandle::resizeEvent(QResizeEvent* event)
{
    QSplitterHandle::resizeEvent(event);
    updateRotateButton();
}

// -------------------------------------------------------- CSplittedPicture

namespace {
// A pane holds no content; it gives the splitter something to size and to keep above a minimum.
QWidget* makePane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("splitPane"));
    pane->setMinimumSize(CSplittedPicture::kPaneMinimumWidth, CSplittedPicture::kPaneMinimumHeight);
    // The splitter paints the picture beneath its panes: a pane must stay
    // see-through even where a window style sheet gives every widget a
    // background (its own style sheet wins over inherited ones).
    pane->setStyleSheet(QStringLiteral("background: transparent;"));
    return pane;
}

// The view becomes a child of the whole widget, not of a pane, so moving the split does not resize
// it. Its scroll bars are hidden but still hold the position that the scrolling methods read and
// set.
template <class TView>
TView* makeView(CSplittedPicture* owner)
{
    auto* view = new TView(owner);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->lower();
    view->setDescriptionParent(owner);
    return view;
}
} // namespace

CSplittedPicture::CSplittedPicture(QWidget* parent)
    : QWidget(parent)
    , m_showViewsTimer(std::make_unique<SingleshotTimer>(kShowViewsDelayMs))
{
    m_splitter = new Splitter(this);
    m_splitter->setOrientation(m_orientation);
    m_splitter->setHandleWidth(SplitterHandle::kThickness);
    // Together with the panes' minimum sizes this keeps both sides open however far the handle is
    // dragged.
    m_splitter->setChildrenCollapsible(false);
    connect(m_splitter, &QSplitter::splitterMoved, this, &CSplittedPicture::updateGraphicViewsVisibleSize);

    m_afterView = makeView<AfterGraphicsView>(this);
    m_afterPane = makePane(this);
    m_beforeView = makeView<BeforeGraphicsView>(this);
    m_beforePane = makePane(this);
    // The before view is made last, so it lies above the after view; both stay below the splitter.
    m_beforeView->lower();
    m_afterView->lower();

    // The order must match the addWidget calls below: the first view is painted on the side of the
    // first pane.
    m_splitter->setViews(m_beforeView, m_afterView);
    m_splitter->addWidget(m_beforePane);
    m_splitter->addWidget(m_afterPane);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_splitter);
    layout->setContentsMargins(2, 2, 0, 0);

    connect(m_splitter, &Splitter::rotated, this, &CSplittedPicture::onRotate);
    connect(m_splitter, &QSplitter::splitterMoved, this, &CSplittedPicture::onSplitterMoved);
    connect(m_showViewsTimer.get(), &QTimer::timeout, this, &CSplittedPicture::showViews);

    // The hidden handle 0 was made with a rotate button too, and since that button is a child of
    // the splitter it would show on its own.
    if (auto* first = qobject_cast<SplitterHandle*>(m_splitter->handle(0))) {
        first->hideRotateButton();
    }
}

// Defined here because deleting the timer through unique_ptr needs its full type.
CSplittedPicture::~CSplittedPicture() = default;

SplitterHandle* CSplittedPicture::visibleHandle() const
{
    return qobject_cast<SplitterHandle*>(m_splitter->handle(1));
}

void CSplittedPicture::setBeforeScene(QGraphicsScene* scene)
{
    m_beforeView->setScene(scene);
}

void CSplittedPicture::setAfterScene(QGraphicsScene* scene)
{
    m_afterView->setScene(scene);
}

void CSplittedPicture::setBackgroundLevel(int level)
{
    m_splitter->setBackgroundLevel(level);
}

void CSplittedPicture::onSnapshotChanged(const QString& strCurrentName)
{
    m_beforeView->onSnapshotChanged(strCurrentName);
    m_afterView->onSnapshotChanged(strCurrentName);
}

// Copies the scroll position of one view to the other. The target's scroll bar limits the value to
// its own range, so the two agree only if their ranges do.
void CSplittedPicture::syncScrollBars(bool bByBeforeView)
{
    const QGraphicsView* source = bByBeforeView ? static_cast<QGraphicsView*>(m_beforeView) : m_afterView;
    QGraphicsView* target = bByBeforeView ? static_cast<QGraphicsView*>(m_afterView) : m_beforeView;
    target->horizontalScrollBar()->setValue(source->horizontalScrollBar()->value());
    target->verticalScrollBar()->setValue(source->verticalScrollBar()->value());
}

// The orientation is held here, in the splitter and in both views, and all of them must change
// together. The offsets and description positions are worked out last, from the new arrangement.
void CSplittedPicture::onRotate()
{
    m_orientation = m_orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    m_splitter->setOrientation(m_orientation);
    m_beforeView->setOrientation(m_orientation);
    m_afterView->setOrientation(m_orientation);
    updateGraphicViewsVisibleSize();
}

void CSplittedPicture::updateGraphicViewsVisibleSize()
{
    if (m_orientation == Qt::Horizontal) {
        m_beforeView->setHorizontalSplitOffset(0, 0);
        m_afterView->setHorizontalSplitOffset(2, 0);
    } else {
        m_beforeView->setVerticalSplitOffset(2, 0);
        m_afterView->setVerticalSplitOffset(2, 2);
    }
    // One point serves both orientations: side by side, the before pane's width marks the split,
    // and stacked, its height does.
    const QPoint anchor(m_beforePane->width(), m_beforePane->height());
    m_beforeView->updateDescriptionPosition(anchor);
    m_afterView->updateDescriptionPosition(anchor);
}

// Hides both views while the picture is moving. The picture stays on screen because the splitter
// renders the views itself, and that works for hidden views too.
void CSplittedPicture::hideViewsDelayed()
{
    if (m_afterView->isVisible() || m_beforeView->isVisible()) {
        m_afterView->hide();
        m_afterView->showDescription();
        m_beforeView->hide();
        m_beforeView->showDescription();
    }
    // Each call starts the wait anew, so the views return only after the movement has paused for
    // the full delay.
    m_showViewsTimer->start(kShowViewsDelayMs);
}

void CSplittedPicture::showViews()
{
    // A direct call also cancels the pending one.
    m_showViewsTimer->stop();
    m_afterView->show();
    m_beforeView->show();
}

void CSplittedPicture::onSplitterMoved()
{
    hideViewsDelayed();
    updateGraphicViewsVisibleSize();
}

void CSplittedPicture::resizeEvent(QResizeEvent* event)
{
    // The views are in no layout, so they are sized by hand, both to the whole widget; equal sizes
    // help to keep their scroll ranges alike.
    m_beforeView->resize(size());
    m_afterView->resize(size());
    QWidget::resizeEvent(event);
    updateGraphicViewsVisibleSize();
}

void CSplittedPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateGraphicViewsVisibleSize();
}

void CSplittedPicture::scrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0) {
        return;
    }
    hideViewsDelayed();
    for (QGraphicsView* view : {static_cast<QGraphicsView*>(m_afterView), static_cast<QGraphicsView*>(m_beforeView)}) {
        // The offset is how far the picture moves, which is opposite to the scroll value: dx 10
        // takes a value of 100 to 90 and moves the picture to the right.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - dy);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() - dx);
    }
    update();
}

// Scrolls both views to a fraction of their range, the form in which a navigator reports a
// position. Each view uses its own range: 0 to 800 and a fraction of 0.25 give 200, and fractions
// of a pixel are cut off.
void CSplittedPicture::scrollToRatio(double x, double y)
{
    hideViewsDelayed();
    for (QGraphicsView* view : {static_cast<QGraphicsView*>(m_beforeView), static_cast<QGraphicsView*>(m_afterView)}) {
        QScrollBar* v = view->verticalScrollBar();
        QScrollBar* h = view->horizontalScrollBar();
        v->setValue(int((v->maximum() - v->minimum()) * y));
        h->setValue(int((h->maximum() - h->minimum()) * x));
    }
    update();
}

// Returns true only if the scale of at least one view changed.
bool CSplittedPicture::setZoom(double scale)
{
    // Checked first, so that asking for the current scale does not hide the views for nothing.
    if (isGraphicsViewScale(m_beforeView, scale) && isGraphicsViewScale(m_afterView, scale)) {
        return false;
    }
    hideViewsDelayed();
    const bool beforeChanged = setGraphicsViewScale(m_beforeView, scale);
    const bool afterChanged = setGraphicsViewScale(m_afterView, scale);
    if (!beforeChanged && !afterChanged) {
        return false;
    }
    update();
    return true;
}

// The after view stands for both here and in the scroll getters below, which relies on the two
// being kept in step.
QSize CSplittedPicture::afterViewSize() const
{
    return m_afterView->size();
}

double CSplittedPicture::afterHorizontalScrollRatio() const
{
    return horizontalScrollRatio(m_afterView);
}

double CSplittedPicture::afterVerticalScrollRatio() const
{
    return verticalScrollRatio(m_afterView);
}

int CSplittedPicture::horizontalScrollValue() const
{
    return m_afterView->horizontalScrollBar()->value();
}

int CSplittedPicture::verticalScrollValue() const
{
    return m_afterView->verticalScrollBar()->value();
}

// Moves only the after view, as does the vertical setter; syncScrollBars(false) carries the
// position over to the before view.
void CSplittedPicture::setHorizontalScrollValue(int value)
{
    m_afterView->horizontalScrollBar()->setValue(value);
}

void CSplittedPicture::setVerticalScrollValue(int value)
{
    m_afterView->verticalScrollBar()->setValue(value);
}

bool CSplittedPicture::areScrollBarsInSync() const
{
    const auto* bh = m_beforeView->horizontalScrollBar();
    const auto* ah = m_afterView->horizontalScrollBar();
    const auto* bv = m_beforeView->verticalScrollBar();
    const auto* av = m_afterView->verticalScrollBar();
    // Maxima are compared as well as values, since equal values in different ranges show different
    // parts of the picture.
    return bh->value() == ah->value() && bh->maximum() == ah->maximum() && bv->value() == av->value()
           && bv->maximum() == av->maximum();
}

QRectF CSplittedPicture::getHiResRectForProcessing(bool before, double scale) const
{
    return before ? m_beforeView->getHiResRectForProcessing(scale) : m_afterView->getHiResRectForProcessing(scale);
}
