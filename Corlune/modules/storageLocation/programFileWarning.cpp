/*
 * Passes a warning to the interface's hook at most once per path, with the set of warned paths
 * shared by all threads under a mutex.
 */
#include "programFileWarning.h"

#include <utilsDll/platform/interfaceHooks.h>

#include <QMutex>
#include <QSet>

namespace QOV_ztnv7 {

void warnAboutProgramFileOnce(const QString& path, const QString& message)
{
    static QMutex mutex;
    static QSet<QString> warned;
    {
        // The lock ends with this block, before the hook runs, so other callers need not wait
        // while a warning is showing.
        QMutexLocker lock(&mutex);
        if (warned.contains(path))
            return;
        warned.insert(path);
    }
    if (const auto showWarning = interfaceHooks().showWarning)
        showWarning(message);
}

} // namespace QOV_ztnv7
