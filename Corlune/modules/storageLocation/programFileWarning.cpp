#include "programFileWarning.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace QOV_ztnv7 {

void warnAboutProgramFileOnce(const QString& path, const QString& message)
{
    static QMutex mutex;
    static QSet<QString> warned;
    {
        QMutexLocker lock(&mutex);
        if (warned.contains(path))
            return;
        warned.insert(path);
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    QMessageBox::warning(nullptr, QObject::tr("Warning"), message, QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace QOV_ztnv7
