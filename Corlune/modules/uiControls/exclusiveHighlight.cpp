/*
 * Keeps two separate process-wide states, the highlighted object with its release callback and the
 * current object of a reset action, both in QPointers that turn null when the object dies.
 * setExclusiveHighlight releases the old holder before it installs the new one and asks for a
 * style refresh from both.
 */
#include "exclusiveHighlight.h"

#include "GroupBox.h"

#include <controlBase/uiControlInterface.h>

#include <QPointer>
#include <QWidget>

namespace {

struct SHighlight
{
    QPointer<QObject> object;
    std::function<void()> onRelease;
};

SHighlight& highlight()
{
    static SHighlight state;
    return state;
}

QPointer<QObject>& currentObject()
{
    static QPointer<QObject> object;
    return object;
}

} // namespace

void setExclusiveHighlight(QObject* object, std::function<void()> onRelease)
{
    SHighlight& state = highlight();
    if (object && state.object == object) {
        state.onRelease = std::move(onRelease);
        return;
    }
    const QPointer<QObject> previous = state.object;
    // The callback is moved out and the state cleared before it runs, so a nested call finds no
    // holder to release a second time. If the old object is already gone, its callback is dropped
    // uncalled.
    if (previous) {
        std::function<void()> release = std::move(state.onRelease);
        state.object.clear();
        state.onRelease = nullptr;
        if (release)
            release();
    }
    state.object = object;
    state.onRelease = std::move(onRelease);
    // The release callback may have destroyed the old object, so the guarded pointer is read only
    // now.
    GroupBox::scheduleStyleRefreshUpwards(previous.data());
    GroupBox::scheduleStyleRefreshUpwards(object);
}

QObject* exclusiveHighlight()
{
    return highlight().object.data();
}

bool isExclusivelyHighlighted(const QObject* object)
{
    return highlight().object.data() == object;
}

QList<IResetable*> findResetableChildren(QWidget* root)
{
    QList<IResetable*> found;
    if (!root)
        return found;
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (auto* resetable = dynamic_cast<IResetable*>(child))
            found.append(resetable);
    }
    return found;
}

std::vector<IResetable*> filterResetables(const QList<IResetable*>& list)
{
    std::vector<IResetable*> changed;
    for (IResetable* resetable : list) {
        if (resetable && resetable->isChangedSinceRemembered())
            changed.push_back(resetable);
    }
    return changed;
}

void callWithCurrentObject(QObject* object, const std::function<void()>& action)
{
    // Guarded, so an outer object destroyed during the action is restored as null.
    QPointer<QObject> previous = currentObject();
    currentObject() = object;
    if (action)
        action();
    currentObject() = previous;
}

QObject* currentResetObject()
{
    return currentObject().data();
}
