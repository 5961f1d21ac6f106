/*
 * Keeps settings in an ini file inside a uniquely named temporary folder, which goes away with the
 * store. Calls pass straight to one QSettings, and those that change a key also sync it, so the
 * file follows each such change. A process-wide string records the newest store's path and
 * outlives the store, which lets CSettings log it after destruction.
 */
#include "temporarySettings.h"

#include <loggerSupport/qovLog.h>

#include <QUuid>

namespace QOV_ztnv7 {

namespace {
// Process-wide: the ini path of the last store created.
QString& temporarySettingsFilePath()
{
    static QString path;
    return path;
}
} // namespace

CTemporarySettings::CTemporarySettings(const QDir& folder)
{
    // Declared in this order so destruction runs shared path, folder, settings.
    m_tempDir =
        std::make_unique<QTemporaryDir>(folder.absolutePath() + QLatin1Char('/') + QUuid::createUuid().toString());
    m_tempDir->setAutoRemove(true);
    ASSERT_X(m_tempDir->isValid(), "Temporary folder is not valid!");

    const QString iniPath = QDir(m_tempDir->path()).filePath(QStringLiteral("%1.ini").arg(QStringLiteral("ztnv7")));
    // Replaces the path of an earlier store, which itself goes on using its own file.
    temporarySettingsFilePath() = iniPath;
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

CTemporarySettings::~CTemporarySettings()
{
    m_sharedSettingsPath.clear();
    m_tempDir.reset();
    m_settings.reset();
}

QVariant CTemporarySettings::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void CTemporarySettings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    // Written out before returning, so another reader of the file sees the change; each call
    // therefore costs a file access.
    m_settings->sync();
}

void CTemporarySettings::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void CTemporarySettings::clear()
{
    m_settings->clear();
    m_settings->sync();
}

bool CTemporarySettings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void CTemporarySettings::sync()
{
    m_settings->sync();
}

QSettings::Status CTemporarySettings::status() const
{
    // As the setters sync, a failed write already shows here after the call.
    return m_settings->status();
}

int CTemporarySettings::beginReadArray(const QString& prefix)
{
    return m_settings->beginReadArray(prefix);
}

void CTemporarySettings::beginWriteArray(const QString& prefix, int size)
{
    m_settings->beginWriteArray(prefix, size);
}

void CTemporarySettings::endArray()
{
    m_settings->endArray();
}

void CTemporarySettings::setArrayIndex(int i)
{
    // Counts from 0, while QSettings numbers entries from 1: index 0 of array "recent" stores
    // "path" as "recent/1/path".
    m_settings->setArrayIndex(i);
}

const QString& CTemporarySettings::tempSettingsPath() const
{
    // The result refers to a stored string that can change later; copy it to keep the present
    // path.
    return m_sharedSettingsPath.isEmpty() ? temporarySettingsFilePath() : m_sharedSettingsPath;
}

void CTemporarySettings::setSharedSettingsPath(const QString& path)
{
    m_sharedSettingsPath = path;
}

QString CTemporarySettings::lastTemporarySettingsFilePath()
{
    // Empty until the first store is created.
    return temporarySettingsFilePath();
}

} // namespace QOV_ztnv7
