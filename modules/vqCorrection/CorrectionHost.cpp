/*
 * Keeps the tools in a map by uuid and moves at most one through being shown, edited and closed.
 * Choosing a tool applies and hides the previous one, then shows and activates the new one, while
 * Enter and cancel hide the tool before acting on it. showCorrectionTools and hideCorrectionTools
 * carry the visible changes and the signals; hiding also clears the current uuid, which callers
 * must copy beforehand if they still need it. Undo state, preset parameters and image changes
 * reach the tools through loops over the same map.
 */
#include "CorrectionHost.h"

#include "CorrectionState.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/AnimationManager.h>
#include <uiControls/AspectRatioWidget.h>
#include <undo/UndoController.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QSpacerItem>
#include <QWidget>

namespace {

const QString kCurrentKey = QStringLiteral("currentCorrection");
const QString kHostId = QStringLiteral("CORRECTION_MODULE_HOST_ID");
constexpr int kLargestWidgetSize = 16777215;

struct CorrectionEntry
{
    QSharedPointer<IAbstractCorrection> correction;
    CorrectionFlags flags;
};

// Return and Enter in a text field go to the field.
bool focusTakesEnter()
{
    // focusWidget may be null; both casts then give null and the result is false.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus))
        return true;
    // Only an editable combo box has a line edit, so a plain drop-down does not hold Enter back.
    const auto* combo = qobject_cast<QComboBox*>(focus);
    return combo && combo->lineEdit() && combo->lineEdit()->isVisible();
}

} // namespace

class CorrectionHost::Data
{
public:
    // Ordered by uuid: every loop over the tools runs in that order.
    QMap<QUuid, CorrectionEntry> corrections;
    QUuid current;
    QPointer<QWidget> toolBar;
    QPointer<QWidget> paneContainer;
    QPointer<QWidget> editingArea;

    // Gives null for an unknown uuid. The pointer leads into the map and is good only while that
    // entry stays there.
    const CorrectionEntry* find(const QUuid& uuid) const
    {
        const auto it = corrections.constFind(uuid);
        return it == corrections.constEnd() ? nullptr : &it.value();
    }
};

CorrectionHost::CorrectionHost()
    : m_data(std::make_unique<Data>())
{
    qRegisterMetaType<CorrectionFlags>("QFlags<CorrectionFlag>");
    // Installed on the application, the filter sees the events of its objects before they do,
    // which is why eventFilter rejects unrelated ones first.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    connect(&CAnimationManager::instance(), &CAnimationManager::animationFinished, this,
            &CorrectionHost::onAnimationFinished);
}

CorrectionHost::~CorrectionHost()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void CorrectionHost::addCorrection(IAbstractCorrection* correction, CorrectionFlags flags)
{
    ASSERT_X_RETURN(correction, "Zero pointer!!!");
    const QUuid uuid = correction->uuid();
    ASSERT(!uuid.isNull());
    // The shared pointer takes ownership here. A tool already registered under this uuid is
    // replaced, and its own shared pointer lets go of it.
    m_data->corrections.insert(uuid, CorrectionEntry{QSharedPointer<IAbstractCorrection>(correction), flags});
    {
        // Hiding does something only when this uuid is already current, as when a current tool is
        // replaced. Listeners are not told of it.
        const QSignalBlocker blocker(this);
        hideCorrectionTools(uuid, true);
    }
    correction->connectToHost(this, true);
}

void CorrectionHost::removeAllCorrections()
{
    {
        // The tools are about to go, so listeners get no signal for this closing.
        const QSignalBlocker blocker(this);
        hideCorrectionTools(m_data->current, false);
    }
    // The panes go back to their tools before the tool bar takes them along.
    removeCurrentUi();
    // Disconnecting comes before clear(), because clearing the map drops the host's shared
    // pointers to the tools.
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections))
        entry.correction->connectToHost(this, false);
    m_data->corrections.clear();
    m_data->current = QUuid();
    m_data->toolBar.clear();
    m_data->paneContainer.clear();
    m_data->editingArea.clear();
}

void CorrectionHost::setToolBarContainer(QWidget* pToolBar, QWidget* pContainerForToolPane)
{
    ASSERT(pToolBar && pContainerForToolPane);
    if (!pToolBar || !pContainerForToolPane)
        return;
    // The pane container has to lie inside the tool bar, since only the tool bar is animated open
    // and closed.
    ASSERT(pToolBar->isAncestorOf(pContainerForToolPane));
    ASSERT(!m_data->toolBar);
    pToolBar->hide();
    m_data->toolBar = pToolBar;
    m_data->paneContainer = pContainerForToolPane;
}

void CorrectionHost::setEditingArea(QWidget* area)
{
    m_data->editingArea = area;
}

void CorrectionHost::setCurrentCorrection(const QUuid& uuid)
{
    ASSERT_X_RETURN(!uuid.isNull(), "Correction uuid is null!!!");
    // A copy, because hideCorrectionTools clears the stored uuid. Choosing the tool that is
    // already current takes the same path: it is applied, hidden, shown and activated again.
    const QUuid old = m_data->current;
    std::optional<CUndoSuspension> suspension;
    if (!old.isNull()) {
        suspension.emplace();
        const CorrectionEntry* oldEntry = m_data->find(old);
        ASSERT_X_RETURN(oldEntry && oldEntry->correction, "Correction is absent!!!");
        oldEntry->correction->apply(false);
        // The tool bar stays open, as the next tool's pane takes over the container at once.
        hideCorrectionTools(old, false);
    }
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT_X_RETURN(entry && entry->correction, "Correction is absent!!!");
    // Set before showing, so a listener of currentCorrectionChanged that asks for the current uuid
    // gets the new tool.
    m_data->current = uuid;
    showCorrectionTools(uuid);
    entry->correction->activate();
    // Without a previous tool there was no suspension, and no undo step is created here.
    if (suspension) {
        // The old tool's apply and this activation make one step.
        suspension.reset();
        CUndoController::instance().createUndoCommand(QStringLiteral("New tool activated"));
    }
}

IAbstractCorrection* CorrectionHost::getCorrection(const QUuid& uuid) const
{
    ASSERT_X_RETURN_VALUE(!uuid.isNull(), "Correction uuid is null!", nullptr);
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT_X_RETURN_VALUE(entry, "Correction is absent!!!", nullptr);
    return entry->correction.data();
}

QUuid CorrectionHost::currentCorrectionUuid() const
{
    return m_data->current;
}

void CorrectionHost::showCorrectionTools(const QUuid& uuid)
{
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT_X_RETURN(entry && entry->correction, "Correction has zero poiter!!!");
    IAbstractCorrection* correction = entry->correction.data();
    if (m_data->toolBar) {
        // Repainting is held back while the panes are swapped, so the empty container in between
        // is not drawn.
        m_data->toolBar->setUpdatesEnabled(false);
        removeCurrentUi();
        QLayout* layout = m_data->paneContainer ? m_data->paneContainer->layout() : nullptr;
        ASSERT(layout);
        if (layout) {
            if (QWidget* pane = correction->toolPanel()) {
                // With the Ignored policy the pane's size hint does not dictate a width; it takes
                // what the container offers.
                pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                pane->setMaximumSize(kLargestWidgetSize, kLargestWidgetSize);
                pane->setMinimumSize(0, 0);
                layout->addWidget(pane);
                // removeCurrentUi hides a pane explicitly when it takes it out, so adding it to a
                // layout again would not make it visible.
                pane->show();
            } else {
                layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
            }
        }
        m_data->toolBar->setUpdatesEnabled(true);
        // Does nothing when the tool bar is already open, as when one tool follows another; then
        // currentCorrectionActivated is not emitted again either.
        animateToolBar(true);
        if (QGraphicsItem* items = correction->itemsGroup())
            items->setVisible(true);
    }
    emit currentCorrectionChanged(uuid, entry->flags);
    // Without a tool bar there is no animation whose end could report this, so the signal is sent
    // directly.
    if (!m_data->toolBar)
        emit currentCorrectionActivated(true);
}

void CorrectionHost::hideCorrectionTools(const QUuid& uuid, bool closeToolBar)
{
    // Makes the call harmless for a tool that is not current, and for the null uuid callers pass
    // when no tool is open.
    if (uuid.isNull() || uuid != m_data->current)
        return;
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT(entry && entry->correction);
    if (entry && entry->correction) {
        if (QGraphicsItem* items = entry->correction->itemsGroup())
            items->setVisible(false);
    }
    if (closeToolBar && m_data->toolBar)
        animateToolBar(false);
    // Several callers pass m_data->current itself, so uuid may refer to this very field and must
    // not be read after this line.
    m_data->current = QUuid();
    emit currentCorrectionChanged(QUuid(), CorrectionFlags());
    if (!m_data->toolBar)
        emit currentCorrectionActivated(false);
}

void CorrectionHost::removeCurrentUi()
{
    if (!m_data->paneContainer)
        return;
    QLayout* layout = m_data->paneContainer->layout();
    ASSERT_X_RETURN(layout, "The pane container has no layout");
    layout->setEnabled(false);
    // takeAt(0) shifts the remaining items down and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The pane stays its tool's.
            widget->hide();
            // Without a parent the pane is no longer destroyed along with the container.
            widget->setParent(nullptr);
        }
        // This frees the layout's wrapper or the spacer; deleting a layout item does not delete
        // its widget.
        delete item;
    }
    layout->setEnabled(true);
}

void CorrectionHost::appendCorrectionParams(QHash<QString, QVariant>& params) const
{
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections)) {
        ASSERT_X_CONTINUE(entry.correction, "Correction has zero poiter!!!");
        const QVariantHash own = entry.correction->getParams();
        for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
            // A key that is already present keeps its value, whether it came from the caller or
            // from a tool earlier in uuid order.
            ASSERT_X_CONTINUE(!params.contains(it.key()), "Key should be unique!!! " << it.key());
            params.insert(it.key(), it.value());
        }
    }
}

void CorrectionHost::setCorrectionParams(const QVariantHash& params)
{
    // Each tool gets the whole set, not just the keys it returned from getParams.
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections))
        entry.correction->setParams(params);
}

void CorrectionHost::resetAllBeforeOpen()
{
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections))
        entry.correction->resetBeforeOpen();
    // Hiding follows the rebuild, so it acts on the current tool's new items; hidden earlier, the
    // fresh items could be left showing.
    hideCorrectionTools(m_data->current, true);
}

void CorrectionHost::setRotation(int orientation)
{
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections))
        entry.correction->setRotation(orientation);
}

void CorrectionHost::sendParamsToProcessEngine()
{
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections))
        entry.correction->sendParamsToProcessEngine();
}

QByteArray CorrectionHost::serialize() const
{
    QVariantMap map;
    for (auto it = m_data->corrections.constBegin(); it != m_data->corrections.constEnd(); ++it)
        map.insert(it.key().toString(), it.value().correction->serialize());
    // With no current tool this writes the null uuid as text. deserialize can thus tell "no tool
    // was open" from a state that lacks the key.
    map.insert(kCurrentKey, m_data->current.toString());
    return CorrectionState::write(map);
}

void CorrectionHost::deserialize(const QByteArray& bytes, bool reload, const QString& text)
{
    const QVariantMap map = CorrectionState::read(bytes);
    for (auto it = m_data->corrections.constBegin(); it != m_data->corrections.constEnd(); ++it) {
        const auto state = map.constFind(it.key().toString());
        // A tool missing from the saved state keeps the values it has.
        if (state != map.constEnd())
            it.value().correction->deserialize(state.value().toByteArray(), reload, text);
    }
    if (!map.contains(kCurrentKey))
        return;
    const QUuid restored = QUuid::fromString(map.value(kCurrentKey).toString());
    if (restored == m_data->current)
        return;
    // A tool that keeps no state of its own (the mask brush paints into the
    // mask panel's state) gives an undo nothing to take back: undo and redo
    // leave it open or closed as the user has it.
    const auto stateless = [this](const QUuid& uuid) {
        // A null uuid does not count as stateless, so going from no tool to one with state, or
        // back, is still restored.
        const CorrectionEntry* entry = uuid.isNull() ? nullptr : m_data->find(uuid);
        return entry && entry->correction && entry->correction->serialize().isEmpty();
    };
    if (stateless(m_data->current) || stateless(restored))
        return;
    // The tool bar closes only when the restored state has no tool; otherwise it stays open for
    // the next pane.
    hideCorrectionTools(m_data->current, restored.isNull());
    // Has to follow the hiding, which clears the field. The restored tool is shown but not
    // activated, unlike in setCurrentCorrection.
    m_data->current = restored;
    if (!restored.isNull())
        showCorrectionTools(restored);
}

QString CorrectionHost::id() const
{
    return kHostId;
}

bool CorrectionHost::isInEditingArea(QObject* watched) const
{
    // The application filter also sees objects that are not widgets, such as windows; the cast
    // turns those into null.
    const auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* area = m_data->editingArea;
    // isAncestorOf is false for the widget itself, hence the separate comparison. It is also false
    // across windows, so a dialog opened from the area is not part of it.
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

bool CorrectionHost::eventFilter(QObject* watched, QEvent* event)
{
    if (m_data->current.isNull() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // In a dialog, a message box or the panels, Enter keeps its usual job.
    if (!isInEditingArea(watched) || focusTakesEnter())
        return false;
    // An ARWidget leaves the tool open: the key is swallowed without applying anything.
    if (!qobject_cast<ARWidget*>(watched)) {
        onApplyed();
        event->setAccepted(false);
    }
    // Returning true keeps the key press from the widget it was aimed at.
    return true;
}

void CorrectionHost::animateToolBar(bool show)
{
    QWidget* toolBar = m_data->toolBar;
    // No animation starts when the tool bar is already in the wanted state, so no finish signal
    // follows.
    if (!toolBar || toolBar->isVisible() == show)
        return;
    CAnimationManager::startAnimation(toolBar,
                                      show ? CAnimationManager::ExpandHeight : CAnimationManager::CollapseHeight);
}

void CorrectionHost::onAnimationFinished(QWidget* pFor)
{
    // Animations of other widgets arrive here too. Visibility at the end tells opening from
    // closing.
    if (pFor && pFor == m_data->toolBar)
        emit currentCorrectionActivated(pFor->isVisible());
}

void CorrectionHost::onApplyed()
{
    if (m_data->current.isNull())
        return;
    // Copied because hideCorrectionTools clears the current uuid; entry is looked up beforehand
    // for the same reason and stays usable, as hiding does not remove the tool from the map.
    const QUuid uuid = m_data->current;
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT_X_RETURN(entry && entry->correction, "Correction is absent!!!");
    hideCorrectionTools(uuid, true);
    entry->correction->apply(false);
}

void CorrectionHost::onCanceled()
{
    ASSERT_X_RETURN(!m_data->current.isNull(), "Corection shouldn't be null!!!");
    const QUuid uuid = m_data->current;
    const CorrectionEntry* entry = m_data->find(uuid);
    ASSERT_X_RETURN(entry && entry->correction, "Correction is absent!!!");
    hideCorrectionTools(uuid, true);
    // The tool is already hidden and no longer current when it takes its values back.
    entry->correction->cancel();
}

void CorrectionHost::onReseted()
{
    ASSERT_X_RETURN(!m_data->current.isNull(), "Corection shouldn't be null!!!");
    // The request may come from any connected tool, but the reset goes to the current one, which
    // stays open and is not applied here.
    const CorrectionEntry* entry = m_data->find(m_data->current);
    ASSERT_X_RETURN(entry && entry->correction, "Correction is absent!!!");
    entry->correction->reset();
}

void CorrectionHost::onPreview()
{
    ASSERT_X_RETURN(!m_data->current.isNull(), "Corection shouldn't be null!!!");
    const CorrectionEntry* entry = m_data->find(m_data->current);
    ASSERT_X_RETURN(entry && entry->correction, "Correction is absent!!!");
    entry->correction->preview();
}

void CorrectionHost::onResetAll()
{
    // Covers the tools that are not open as well. Each is applied right after its own reset, and
    // the current tool stays current.
    for (const CorrectionEntry& entry : std::as_const(m_data->corrections)) {
        entry.correction->reset();
        entry.correction->apply(true);
    }
}
