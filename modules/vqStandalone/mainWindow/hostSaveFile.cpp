#include "hostSaveFile.h"

#include <loggerSupport/qovLog.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace HostSaveFile {

bool writeThroughTemporary(const QString& target, const std::function<bool(const QString& temporary)>& write)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
                             + QStringLiteral(".saving-XXXXXX") + suffix);
    if (!temporary.open()) {
        LOG_E("No temporary file can be made beside " << target << ": " << temporary.errorString());
        return false;
    }
    const QString path = temporary.fileName();
    temporary.close();
    if (!write(path)) {
        LOG_E("The picture was not written for " << target);
        return false; // the temporary file goes with its object
    }
    // The host's file keeps its permissions; a new one gets the usual ones.
    QFile::setPermissions(path, QFileInfo::exists(target)
                                    ? QFile::permissions(target)
                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename() replaces the target in one step; QFile::rename would not.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        LOG_E("The written picture cannot replace " << target);
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace HostSaveFile
