// The downloaded list's replacement at the next start, apart from the
// updater's network code: the calibration manager asks for it even where
// nothing is downloaded.

#include "CafDbUpdater.h"

#include "CAFUtils.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QFileInfo>

bool CafDbUpdater::isCafDbReplaceRequested()
{
    QOV_ztnv7::CSettings settings;
    const QString key = QString::fromLatin1(UpdateCheckSettingsKeys::kCafRequestToReplaceDb);
    return settings.contains(key) && settings.value(key).toString() == QLatin1String("true");
}

void CafDbUpdater::requestCafDbReplace()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(QString::fromLatin1(UpdateCheckSettingsKeys::kCafRequestToReplaceDb), QStringLiteral("true"));
}

void CafDbUpdater::replaceDownloadedCafDb()
{
    if (!isCafDbReplaceRequested())
        return;
    // Whatever happens below, the request is answered once: a list that cannot
    // be used now would not be usable at the next start either.
    QOV_ztnv7::CSettings().remove(QString::fromLatin1(UpdateCheckSettingsKeys::kCafRequestToReplaceDb));
    const QString downloaded = CafFiles::downloadedListPath();
    ASSERT_X_RETURN(QFileInfo::exists(downloaded), "New caf list doesn't exist: " << downloaded);
    if (CafFiles::listVersion(downloaded).isEmpty()) {
        LOG_E("Downloaded corrupted caf list with not recognized version: " << downloaded);
        CafFiles::removeFile(downloaded);
        return;
    }
    const QString current = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    LOG_D("CafDb " << current << " is replaced from " << downloaded);
    // One step: the current list stays in place unless the new one took it.
    if (!CafFiles::replaceFile(downloaded, current))
        LOG_E("The downloaded calibration list is not in place; the current list stays");
}
