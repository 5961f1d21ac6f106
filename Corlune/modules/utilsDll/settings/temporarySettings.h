#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QDir>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace QOV_ztnv7 {

// A self-removing ini store ("ztnv7.ini" in a fresh temporary folder). While
// one is installed with CSettings::setTemporarySettings, every non-persistent
// CSettings reads and writes it instead of the user's settings. Destroying it
// removes the folder and switches everything back.
class UTILSDLL_EXPORT CTemporarySettings final : public QObject
{
    Q_OBJECT
public:
    explicit CTemporarySettings(const QDir& folder);
    ~CTemporarySettings() override;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void clear();
    bool contains(const QString& key) const;
    void sync();
    QSettings::Status status() const;

    int beginReadArray(const QString& prefix);
    void beginWriteArray(const QString& prefix, int size = -1);
    void endArray();
    void setArrayIndex(int i);

    // The file of the most recently created store, unless a shared path was set
    // on this one (reporting only; the file in use never changes).
    const QString& tempSettingsPath() const;
    void setSharedSettingsPath(const QString& path);

    // Path of the ini file of the most recently created store.
    static QString lastTemporarySettingsFilePath();

private:
    friend class CSettings;
    QSettings& settings() { return *m_settings; }

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_sharedSettingsPath;
};

} // namespace QOV_ztnv7
