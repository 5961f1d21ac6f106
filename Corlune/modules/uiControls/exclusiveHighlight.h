#pragma once

// The one widget the user is working with right now, process-wide, and the
// callback that releases it when another widget takes the highlight. A group
// box holding the highlighted widget draws its title white.

#include <QList>

#include <functional>
#include <vector>

class IResetable;
class QObject;
class QWidget;

// Taking it again with the highlighted object only replaces the callback;
// another object first clears the highlight, then calls the old callback.
void setExclusiveHighlight(QObject* object, std::function<void()> onRelease);
// Null when nothing is highlighted or the object is gone.
QObject* exclusiveHighlight();
// With nothing highlighted, true exactly for null.
bool isExclusivelyHighlighted(const QObject* object);

// Every descendant widget of `root` that is resettable, in findChildren order.
QList<IResetable*> findResetableChildren(QWidget* root);
// The entries changed since they were remembered, in order.
std::vector<IResetable*> filterResetables(const QList<IResetable*>& list);

// Runs `action` with `object` as the current object of the reset helpers and
// restores the previous one afterwards (calls nest).
void callWithCurrentObject(QObject* object, const std::function<void()>& action);
// The object of the innermost callWithCurrentObject running now, or null.
QObject* currentResetObject();
