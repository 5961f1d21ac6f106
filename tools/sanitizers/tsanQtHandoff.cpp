// Tells ThreadSanitizer about the ordering that Qt's event queue gives.
//
// Debian's Qt is not built with ThreadSanitizer, so the lock that hands a
// queued signal's event from the emitting thread to the receiving one is
// invisible to it: each argument of a queued signal, and whatever the
// emitting thread wrote before emitting, would be reported as a race with the
// slot that reads it. cmake/QovTesting.cmake compiles this file into every
// test of a ThreadSanitizer build. The start and the end of each signal
// emission release, and each event delivery acquires, one common address: a
// delivery is ordered after every emission before it, whichever object or
// thread it came from. That is coarser than Qt's real ordering, so a race
// that only such an unrelated emission would hide can go unseen; every other
// race is still reported. The copies of the arguments that Qt makes while it
// posts the events are covered by tsan.supp.

#include <QObject>

#include <sanitizer/tsan_interface.h>

// Qt's signal-spy hooks (qobject_p.h, not installed): called on the emitting
// thread when a signal starts and ends, and around each direct slot call.
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);

namespace {

char g_eventQueue;

void signalBegins(QObject*, int, void**)
{
    __tsan_release(&g_eventQueue);
}

void signalEnds(QObject*, int)
{
    __tsan_release(&g_eventQueue);
}

void slotBegins(QObject*, int, void**)
{
}
void slotEnds(QObject*, int)
{
}

bool eventDelivered(void**)
{
    __tsan_acquire(&g_eventQueue);
    return false; // the event is delivered as usual
}

QSignalSpyCallbackSet g_callbacks{signalBegins, slotBegins, signalEnds, slotEnds};

[[maybe_unused]] const bool g_installed = [] {
    qt_register_signal_spy_callbacks(&g_callbacks);
    return QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
}();

} // namespace
