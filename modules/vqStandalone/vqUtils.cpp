/*
 * Checks and splits file names, and carries the presets and crash reports of the old documents
 * folder over to the storage location. The validator wraps the regular expression with a fixed
 * limit of 10 characters. The folder move runs moveEntry() for the presets, then for the crash
 * reports, and stops at the first failure. The settings flag is written last, so a move that
 * failed is taken up again by the next call.
 */
#include "vqUtils.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

namespace {

constexpr unsigned kValidatorMaxLength = 10;

// Copies one entry of the old folder and removes it there once copied.
// Missing entries count as moved.
bool moveEntry(const QDir& oldFolder, const QString& name, const QString& target)
{
    const QString source = oldFolder.filePath(name);
    if (!QFileInfo::exists(source))
        return true;
    if (!QOV_ztnv7::copyRecursively(source, target)) {
        LOG_E("Cannot copy " << source << " to " << target);
        return false;
    }
    // The copy is complete at this point, so a failed removal is only logged and the entry still
    // counts as moved.
    if (!QDir(source).removeRecursively())
        LOG_W("Cannot remove " << source << " after copying it");
    return true;
}

} // namespace

QRegularExpression fileNameRegularExpression(unsigned maxLength)
{
    static const QString pattern = QStringLiteral("^[^\\\\/:\\*\\?\"<>\\|\\a\\n\\r\\t\\v]{0,%1}$");
    return QRegularExpression(pattern.arg(maxLength));
}

QRegularExpressionValidator* fileNameValidator(QObject* parent)
{
    return new QRegularExpressionValidator(fileNameRegularExpression(kValidatorMaxLength), parent);
}

QString fileSuffix(const QString& path, bool withLeadingDot)
{
    if (path.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix();
    if (withLeadingDot && !suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        return QLatin1Char('.') + suffix;
    return suffix;
}

bool moveDocumentsProductFolderToStorageLocation()
{
    const QString movedKey = QString::fromLatin1(ApplicationSettingsKeys::kDocumentsFolderFilesMoved);
    if (QOV_ztnv7::CSettings().value(movedKey, false).toBool())
        return false;

    const QDir oldFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                         QOV_ztnv7::kApplicationName);
    if (!oldFolder.exists()) {
        QOV_ztnv7::CSettings().setValue(movedKey, true);
        return false;
    }

    // If only the second move fails, a later call finds the presets gone from the old folder;
    // moveEntry() takes that as moved and the call goes on to the crash reports.
    if (!moveEntry(oldFolder, QStringLiteral("presets"), QOV_ztnv7::CStorageLocation::getPresetDir())) {
        ASSERT_X(false, "Check permissions!!!");
        return false;
    }
    if (!moveEntry(oldFolder, QStringLiteral("CrashReports"), QOV_ztnv7::CStorageLocation::crashFilesPath()))
        return false;

    // Anything else the user kept there stays.
    if (oldFolder.isEmpty())
        QDir().rmdir(oldFolder.absolutePath());
    QOV_ztnv7::CSettings().setValue(movedKey, true);
    return true;
}
