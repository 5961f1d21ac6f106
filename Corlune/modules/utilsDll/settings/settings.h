#pragma once

#include <utilsDll/settings/settingsChangeNotificator.h>
#include <utilsDll/settings/temporarySettings.h>
#include <utilsDll/utilsDllExport.h>

#include <QCommandLineParser>
#include <QObject>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace QOV_ztnv7 {

// The settings store. Create one on the stack for each use and drop it: the
// store is the user's settings ("Qov Labs" / "Qov Tintora 7", native format)
// or the file given, unless a temporary store is installed and this instance
// is not persistent, in which case it goes to the temporary store.
// Every setValue announces the key on the notificator's settingsValueChanged.
//
// The files a store reads are looked at first, once a run: a settings file
// that is not a regular file within BoundedFile::kSettingsMaxBytes is never
// read, waited on or written; it is named in the log and the settings are
// kept in a file beside it instead (see usableStoreFile). Every later read of
// a store's file holds the same bound (boundedSettingsFormat.h): a file that
// grew past it, or could not be read, is neither taken nor written over.
class UTILSDLL_EXPORT CSettings final : public QObject
{
    Q_OBJECT
public:
    explicit CSettings(QObject* parent = nullptr, bool persistent = false);
    CSettings(const QString& fileName, QSettings::Format format, QObject* parent = nullptr);
    ~CSettings() override;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    void remove(const QString& key);

    void beginGroup(const QString& prefix);
    void endGroup();
    QString group() const;

    int beginReadArray(const QString& prefix);
    void beginWriteArray(const QString& prefix, int size = -1);
    void endArray();
    void setArrayIndex(int i);

    QSettings::Status status() const;
    void sync();

    // Writes the values on a worker thread, in the order of the calls, so
    // that the file's write and its flush to disk stay off the calling (GUI)
    // thread. This process reads them once the worker has taken them (see
    // waitForBackgroundWrites). With a temporary store installed they are
    // written at once, to that store.
    static void setValuesInBackground(const QList<QPair<QString, QVariant>>& values);
    // Waits until every background write has reached the file.
    static void waitForBackgroundWrites();

    // The key with the temporary-mode group in front ("group/key").
    QString localKey(const QString& key) const;
    bool usingTemporarySettings() const;

    // Installs a temporary store (weakly held: the caller owns it).
    static void setTemporarySettings(CTemporarySettings& store);
    static void setTemporarySettings(CTemporarySettings* store);

    // The object whose settingsValueChanged(QString) announces writes.
    static QObject* getNotificator();

    // Reads one key of an ini file, parsed afresh; default when missing, and
    // when the file is refused (not a regular file, or larger than the
    // settings bound: logged once).
    static QVariant getValueFromIniFile(const QString& filePath, const QString& key, const QVariant& defaultValue);

    // The file a store of the user's reads and writes in place of `path`:
    // `path` itself while it is missing or a regular file within the bound;
    // otherwise "<name>.replacement.conf" beside it, or when that one is
    // refused too a file of this run's only. The refusal is logged. Created
    // 0600 when missing.
    static QString usableStoreFile(const QString& path);
    // The file the user's settings are written to (the crash handler writes
    // its state there).
    static QString storeFilePath();
    // Qt's own settings file of the user's (QtProject.conf: the file
    // dialogs' folder history), before any dialog reads it: made 0600, and
    // when it is refused Qt's settings of the user's go to a folder of this
    // run instead (the user's own stores are not moved). From main.
    static void guardQtSettingsFile();

    // The "--preferencesFile <path>" option.
    static void addPreferencesFileOption(QCommandLineParser& parser);
    static QString preferencesFilePathCommandLineOption();
    static QString getPreferencesFilePathFromCommandLine(const QCommandLineParser& parser, const QString& defaultPath);

    // Typed reads of the current preferences file. They throw
    // std::runtime_error("Preferences file path not set") before it is set.
    static QString getStringFromPreferencesFile(const QString& key, const QString& defaultValue);
    static bool getBoolFromPreferencesFile(const QString& key, bool defaultValue);
    static int getIntFromPreferencesFile(const QString& key, int defaultValue);
    static bool getBool(const QString& key, bool defaultValue);

private:
    void connectSlots();
    void logWhenTempSettingsDeleted();
    CTemporarySettings* temporaryStore() const;

    std::unique_ptr<QSettings> m_settings;
    QString m_group;
    bool m_persistent = false;

    static SettingsChangeNotificator m_notificator;
    static QPointer<CTemporarySettings> m_tempSettings;
};

} // namespace QOV_ztnv7
