/*
 * Starts and stops the correction engine and keeps the process-wide state around it: the status,
 * the running runtime and two log levels. A start reads the feature toggles first, then sets the
 * levels, the log callback and the save record folder, and only then initializes the runtime and
 * registers the refused camera bodies. Engine messages come back through the callback, which
 * filters, formats and forwards them to the program log. The status is atomic, the runtime pointer
 * sits behind a mutex and each level has its own lock, so other threads can read them while the
 * main thread starts or stops the engine.
 */
#include "CEEngine.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <Qov/CameraBlacklist.h>
#include <Qov/LuaSerializer.h>
#include <Qov/SaveRecord.h>

#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QTextStream>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>

namespace CeUtils {

namespace {

// Where the saves of this process note their partial files (see Qov/SaveRecord.h); empty
// without a data folder.
std::string pendingSavesFolder()
{
    // A missing data folder costs only the record of partial files; the exception must not end the
    // engine's start.
    try {
        return QOV_ztnv7::CStorageLocation::dataLocation(QStringLiteral("PendingSaves"),
                                                         QOV_ztnv7::CStorageLocation::CreateIfNotExists)
            .toStdString();
    } catch (const std::exception& error) {
        LOG_W("Saves keep no record of their partial files: " << error.what());
        return std::string();
    }
}

// The status the engine's start returned; read without a lock by the loaders
// of every thread.
std::atomic<int> g_engineStatus{kEngineNotStarted};

// One engine log level with its own lock; the two levels are never locked
// together.
class CLockedLevel
{
public:
    explicit CLockedLevel(int level)
        : m_level(level)
    {
    }
    int get() const
    {
        QReadLocker locker(&m_lock);
        return m_level;
    }
    void set(int level)
    {
        QWriteLocker locker(&m_lock);
        m_level = level;
    }

private:
    // Mutable because reading is const yet has to take the lock.
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    int m_level;
};

CLockedLevel& fileLogLevel()
{
    static CLockedLevel level(Qov::kLogLevelError);
    return level;
}

CLockedLevel& consoleLogLevel()
{
    // One above the highest level, so by default no message qualifies for the console and the
    // minimum of the two levels is the file's: min(4, 5) = 4.
    static CLockedLevel level(Qov::kLogLevelError + 1);
    return level;
}

// Guards the slot below. Both are function statics, so they exist from their first use, whichever
// thread that is.
std::mutex& startedRuntimeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ICorrectionEngineRuntime>& startedRuntimeSlot()
{
    static std::shared_ptr<ICorrectionEngineRuntime> runtime;
    return runtime;
}

void setStartedRuntime(std::shared_ptr<ICorrectionEngineRuntime> runtime)
{
    std::lock_guard<std::mutex> lock(startedRuntimeMutex());
    startedRuntimeSlot() = std::move(runtime);
}

// The "settings" dictionary of the feature-toggle file, or nothing (logged).
std::optional<Qov::Dictionary> readFeatureToggles(const QString& absolutePath)
{
    QFile file(absolutePath);
    // A directory is refused like a missing file, before any attempt to open it.
    if (!QFileInfo(absolutePath).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_E("Feature toggles file cannot be opened: " << absolutePath);
        return std::nullopt;
    }
    QTextStream stream(&file);
    // The parser gets a view into this array, so the array has to outlive the Read call.
    const QByteArray text = stream.readAll().toUtf8();
    LOG_D("GOT data from ft :" << text << ":");

    Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
    const std::unique_ptr<Qov::Value> value = serializer.Read("settings",
                                                              std::string_view(text.constData(), size_t(text.size())));
    // Stays false both when parsing gave no value and when the value is of another type, so the
    // two failures share one path.
    bool isDictionary = false;
    Qov::Dictionary toggles = value ? value->AsDictionary(&isDictionary) : Qov::Dictionary();
    if (!isDictionary) {
        if (!serializer.LastError().empty())
            LOG_D("Feature toggles: " << serializer.LastError());
        LOG_E("Feature toggles data not read from : " << absolutePath);
        return std::nullopt;
    }
    return toggles;
}

// A level from the settings; the default when the stored value is no number.
int levelFromSettings(const QOV_ztnv7::CSettings& settings, const char* key, int defaultLevel)
{
    // Stored text that reads as a number is accepted: "3" gives 3, while "abc" or an empty text
    // gives the default.
    const QVariant stored = settings.value(QString::fromLatin1(key), defaultLevel);
    bool ok = false;
    const int level = stored.toInt(&ok);
    if (!ok) {
        LOG_W("Setting " << key << " is not a number: " << stored.toString() << "; " << defaultLevel << " is used");
        return defaultLevel;
    }
    return level;
}

void readLogLevelsFromSettings()
{
    const QOV_ztnv7::CSettings settings;
    // The file level comes first because the console level uses it as its default. With a stored
    // file level of 2 and no console level, both become 2 and the engine is told 2; with neither
    // stored, both become the current file level.
    setEngineFileLogLevel(
        levelFromSettings(settings, ApplicationSettingsKeys::kEngineFileLogLevel, engineFileLogLevel()));
    // The console level falls back to the file level just read, not to its own.
    setEngineConsoleLogLevel(
        levelFromSettings(settings, ApplicationSettingsKeys::kEngineConsoleLogLevel, engineFileLogLevel()));
}

void registerBlacklistedCameraBodies()
{
    Qov::Dictionary options;
    options.SetValueForKey(Qov::kCameraBodyBlacklistImageRaw, Qov::Value(true));
    for (const uint32_t body : cameraBodyBlacklist())
        Qov::AddCameraBodyToBlackList(body, options);
}

struct CEngineLevelName
{
    const char* name;
    char letter;
};

// Letter 0 marks a level outside the four known ones; forwardEngineLogMessage drops messages by
// that mark.
CEngineLevelName engineLevelName(int level)
{
    switch (level) {
    case Qov::kLogLevelDebug:
        return {"CE DEBUG", 'D'};
    case Qov::kLogLevelInfo:
        return {"CE INFO", 'I'};
    case Qov::kLogLevelWarning:
        return {"CE WARNING", 'W'};
    case Qov::kLogLevelError:
        return {"CE ERROR", 'E'};
    default:
        return {"", 0};
    }
}

void forwardEngineLogMessage(int level, const QString& text)
{
    const char letter = engineLevelName(level).letter;
    // The callback has tested only the lower of the two levels, so the file level needs its own
    // test. With file level 4 and console level 2, an info message (2) passes the callback and is
    // dropped here.
    if (text.isEmpty() || level < engineFileLogLevel() || letter == 0)
        return;
    if (QOV_ztnv7::isLogLevelEnabled(letter))
        QOV_ztnv7::writeLogLine(letter, text.toStdString());
}

} // namespace

EngineResourcePaths engineResourcePathsFromStorage()
{
    using QOV_ztnv7::CStorageLocation;
    EngineResourcePaths paths;
    paths.grainData = CStorageLocation::lsnGPAPath(true);
    paths.defectsPack = CStorageLocation::defectsPackPath();
    paths.framesPack = CStorageLocation::framePackPath(true);
    paths.texturesPack = CStorageLocation::texturesPackPath(true);
    paths.cameraModulesFolder = CStorageLocation::cameraModulesFolderPath();
    paths.featureToggles = CStorageLocation::featureTogglePath(true);
    return paths;
}

EngineResourcePaths engineResourcePathsIn(const QString& folder)
{
    // The camera modules folder stays an empty string, which the start passes on like any other
    // path.
    EngineResourcePaths paths;
    paths.grainData = folder + QStringLiteral("/lsn.gpa");
    paths.texturesPack = folder + QStringLiteral("/Resources/Textures.lua");
    paths.defectsPack = folder + QStringLiteral("/Resources/Defects.lua");
    paths.framesPack = folder + QStringLiteral("/Resources/Frames.lua");
    paths.featureToggles = folder + QStringLiteral("/HN7.lua");
    return paths;
}

bool initializeQovEngine()
{
    // Tested before the paths are gathered, because asking the storage locations can log and warn
    // the user about missing files, which a second call should not repeat.
    if (isQovEngineStarted())
        return true;
    return initializeQovEngine(engineResourcePathsFromStorage());
}

bool initializeQovEngine(const EngineResourcePaths& paths)
{
    if (isQovEngineStarted())
        return true;

    EngineConfiguration configuration;
    configuration.mode = 3;
    configuration.grainDataPath = paths.grainData.toStdString();
    configuration.texturesPackPath = paths.texturesPack.toStdString();
    configuration.defectsPackPath = paths.defectsPack.toStdString();
    configuration.framesPackPath = paths.framesPack.toStdString();
    configuration.cameraModulesPath = paths.cameraModulesFolder.toStdString();
    configuration.numericOption = 0;

    // Made absolute so that the log names the real file even when a relative path was resolved
    // against the working directory.
    const QString togglesPath = QFileInfo(paths.featureToggles).absoluteFilePath();
    LOG_D("Feature Toggle file path: " << togglesPath);
    // Read before anything global changes: a failure here leaves the log levels, the callback, the
    // save folder and the runtime slot as they were.
    std::optional<Qov::Dictionary> toggles = readFeatureToggles(togglesPath);
    if (!toggles)
        return false;
    configuration.featureToggles = std::move(*toggles);

    // Levels and callback are in place before the runtime initializes, so messages from the start
    // itself are already filtered and reach the program log.
    readLogLevelsFromSettings();
    Qov::SetLoggingToUseCallback(&engineLogCallback);
    // A save killed half-way is then cleared by the program's next start.
    Qov::SetSaveRecordFolder(pendingSavesFolder());

    const std::shared_ptr<ICorrectionEngineRuntime> runtime = correctionEngineRuntime();
    // The slot is filled before the status is set, so a thread that sees a started engine during
    // the start also finds its runtime. A failed start empties the slot again.
    setStartedRuntime(runtime);
    const int status = runtime->initialize(configuration);
    g_engineStatus.exchange(status);
    // This one value means failure. Any other status counts as started, here and in
    // isQovEngineStarted.
    if (status == kEngineNotStarted) {
        setStartedRuntime(nullptr);
        LOG_E("Qov::Engine was not correctly initialized!");
        return false;
    }

    // Reached only after a successful start, so a repeated call that finds the engine running does
    // not register the bodies again.
    registerBlacklistedCameraBodies();
    return true;
}

void releaseQovEngine()
{
    if (!isQovEngineStarted())
        return;
    // No engine message may reach the callback once the engine is going.
    Qov::ResetToDefaultLogger();
    // The local pointer keeps the runtime alive through finalize after the slot has been emptied.
    const std::shared_ptr<ICorrectionEngineRuntime> runtime = startedEngineRuntime();
    // From here until the status is reset, a caller can see a started engine and still get a null
    // runtime, so users of startedEngineRuntime have to test the pointer.
    setStartedRuntime(nullptr);
    if (!runtime || !runtime->finalize())
        LOG_E("Error finalizing engine");
    // Reset even when finalize failed, so a later start is not mistaken for a repeated one.
    g_engineStatus.store(kEngineNotStarted);
}

int engineStatus()
{
    return g_engineStatus.load();
}

bool isQovEngineStarted()
{
    return engineStatus() != kEngineNotStarted;
}

std::shared_ptr<ICorrectionEngineRuntime> startedEngineRuntime()
{
    // The copy is made under the lock; the caller's pointer then keeps the runtime object alive
    // even if the engine is released meanwhile.
    std::lock_guard<std::mutex> lock(startedRuntimeMutex());
    return startedRuntimeSlot();
}

int engineFileLogLevel()
{
    return fileLogLevel().get();
}

int engineConsoleLogLevel()
{
    return consoleLogLevel().get();
}

int engineLogMinimumLevel()
{
    // The two levels are read one after the other, not as one snapshot; a change between the reads
    // shows up in the next call.
    return std::min(engineFileLogLevel(), engineConsoleLogLevel());
}

void setEngineFileLogLevel(int level)
{
    // Stored first, because the minimum passed to the engine is computed from the stored values.
    // Setting the file level to 2 beside a console level of 5 tells the engine 2; setting it back
    // to 4 tells it 4.
    fileLogLevel().set(level);
    Qov::SetDefaultLoggerMinimumLevel(Qov::LogLevel(engineLogMinimumLevel()));
}

void setEngineConsoleLogLevel(int level)
{
    consoleLogLevel().set(level);
    Qov::SetDefaultLoggerMinimumLevel(Qov::LogLevel(engineLogMinimumLevel()));
}

void engineLogCallback(const char* /*source*/, Qov::LogLevel level, const char* format, va_list arguments)
{
    // Cheap when the engine's chatter is switched off: no formatting below
    // the minimum level.
    if (int(level) < engineLogMinimumLevel() || !format)
        return;
    // On the stack, so concurrent calls from several threads share no buffer.
    char buffer[5000];
    // The result is the length the whole text would need, not what was stored: a message of 6000
    // bytes returns 6000 while the buffer holds 4999 and the terminator. It therefore serves only
    // as an error test, and the text is read up to the terminator.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0)
        return;
    // The engine writes UTF-8 (file paths above all); a cut inside a
    // character becomes a replacement character.
    const QString message = QStringLiteral("%1: %2").arg(QLatin1String(engineLevelName(level).name),
                                                         QString::fromUtf8(buffer));
    forwardEngineLogMessage(level, message);
}

const std::vector<uint32_t>& cameraBodyBlacklist()
{
    static const std::vector<uint32_t> bodies{13015, 13016, 13017, 1103};
    return bodies;
}

} // namespace CeUtils
