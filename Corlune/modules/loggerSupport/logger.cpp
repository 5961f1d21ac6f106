/*
 * Owns the process-wide logger and routes lines to it. Lines from writeLogLine() and the Qt
 * message handler go to the installed logger, or into an early buffer while there is none. The
 * init functions meet in startLogger(), which either installs a logger at once or leaves a file
 * pending for startLogFile(). Both ways then write the start header and replay the buffer, in that
 * order, so the header is written ahead of the lines that waited. The shared state is read through
 * atomics on the logging path; mutexes guard the buffer, the pending file and the claimed files.
 */
#include "consoleLogger.h"
#include "fileLogger.h"
#include "logFileStart.h"
#include "logLevels.h"
#include "qovLog.h"
#include "qovRollingFileAppender.h"
#include "sharedLogFile.h"

#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/buildInfo.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>

#include <log4cplus/initializer.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace QOV_ztnv7 {

namespace {

// Declared first so that it is destroyed last: the logging library stays up
// while the installed logger shuts down. It also fixes the time base of the
// relative times in the log file at library load.
log4cplus::Initializer s_log4cplusInitializer;

// Two views of one logger: `installed` owns it, `current` is the pointer that logging threads read
// without a lock. `current` must be null or point to what `installed` holds or is about to
// receive.
struct CLoggerState
{
    std::unique_ptr<ILoggerInterface> installed;
    std::atomic<const ILoggerInterface*> current{nullptr};
    // Threshold of the installed file logger; -1 when none filters.
    std::atomic<int> threshold{-1};

    std::mutex bufferMutex;
    std::vector<std::pair<char, std::string>> earlyBuffer;

    // A file logger waiting for startLogFile (initFileLoggerAfterInstanceCheck).
    // Set and taken on the main thread under pendingMutex; fileWaiting tells
    // the Qt message handler, on any thread, that lines wait for it.
    struct SPendingFile
    {
        QString folder;
        QString fileName;
        char thresholdLetter = 0;
    };
    std::mutex pendingMutex;
    std::optional<SPendingFile> pendingFile;
    std::atomic<bool> fileWaiting{false};

    // The log files of helpers this process claimed (claimLogFile), held
    // until it ends.
    std::mutex claimedMutex;
    std::vector<std::unique_ptr<CSharedLogFile>> claimedFiles;

    // Null until qtMessageHandler is installed, which installMessageHandler() uses as its test.
    QtMessageHandler previousHandler = nullptr;

    // Runs before the members are destroyed, so loggerInstance() gives null instead of a logger
    // that is going away.
    ~CLoggerState() { current.store(nullptr); }
};

CLoggerState s_state;

void install(std::unique_ptr<ILoggerInterface> logger, int threshold)
{
    // The order matters: the pointer has to be read before the move empties `logger`, and
    // `current` already points to the new logger when the assignment to `installed` destroys a
    // former one.
    s_state.threshold.store(threshold);
    s_state.current.store(logger.get());
    s_state.installed = std::move(logger);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const ILoggerInterface* logger = s_state.current.load();
    // Only with neither a logger nor a waiting file does the message go to the previous handler.
    // While a file waits, it goes on to writeLogLine(), which buffers it.
    if (!logger && !s_state.fileWaiting.load()) {
        std::fputs("Logger not initialized", stderr);
        if (s_state.previousHandler)
            s_state.previousHandler(type, context, message);
        return;
    }
    char letter = 0;
    switch (type) {
    case QtDebugMsg:
        letter = 'D';
        break;
    case QtWarningMsg:
        letter = 'W';
        break;
    case QtCriticalMsg:
        letter = 'E';
        break;
    case QtFatalMsg:
        letter = 'F';
        break;
    case QtInfoMsg:
        letter = 'I';
        break;
    }
    // A message type without a case above is dropped.
    if (!letter)
        return;
    // A fatal message ends the process: say why on the terminal too, not only in the log.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    const QString text = QStringLiteral("%1 (%2:%3, %4)")
                             .arg(message, QString::fromUtf8(context.file ? context.file : ""))
                             .arg(context.line)
                             .arg(QString::fromUtf8(context.function ? context.function : ""));
    writeLogLine(letter, text.toStdString());
}

// Installs a file logger also when logging is switched off, one whose threshold drops each line.
// So `current` is set either way, and the early buffer is emptied into it instead of growing on.
void installFileLogger(const QString& folder, const QString& fileName, char thresholdLetter, bool ownFile)
{
    std::unique_ptr<CLoggerWrapper> logger;
    if (isLoggerEnabled())
        logger = CLoggerWrapper::create(folder.toStdString(), fileName.toStdString(), thresholdLetter, ownFile);
    else
        logger = CLoggerWrapper::createDisabled(fileName.toStdString());
    // Read before the move: afterwards `logger` is empty.
    const int threshold = logger->threshold();
    install(std::move(logger), threshold);
}

void installMessageHandler()
{
    // Installs only once. A second qInstallMessageHandler() would return qtMessageHandler itself
    // as the previous handler, and its fallback would then call itself without end.
    if (!s_state.previousHandler)
        s_state.previousHandler = qInstallMessageHandler(qtMessageHandler);
}

void installConsoleLogger()
{
    ASSERT_X(!s_state.current.load(), "Logger is initialized several times");
    // -1 switches the filter off, so isLogLevelEnabled() is true for each letter.
    install(std::make_unique<CConsoleLoggerWrapper>(), -1);
}

// Hands the buffered lines to the logger in the order they came. The buffer holds only letter and
// text, so the logger stamps them with the time of the replay. They were collected while nothing
// filtered; the logger's own threshold applies now, so with 'W' a buffered 'D' line is dropped
// here.
void replayEarlyBuffer()
{
    const ILoggerInterface* logger = s_state.current.load();
    if (!logger)
        return;
    std::vector<std::pair<char, std::string>> lines;
    {
        // Has to come after install(): a writer that still saw no logger under this lock has put
        // its line in before the swap, and a later one finds the logger. The swap also keeps the
        // lock from being held while lines are written.
        std::lock_guard lock(s_state.bufferMutex);
        lines.swap(s_state.earlyBuffer);
    }
    for (const auto& [letter, text] : lines)
        logger->log(letter, text.c_str());
}

// The start header's lines carry initLogger's name, also when the file
// starts later (startLogFile).
void writeHeaderLine(const QString& text)
{
    if (isLogLevelEnabled('I'))
        writeLogLine('I', "QOV_ztnv7::initLogger: " + text.toStdString());
}

// The lines are written at 'I', so with a threshold of 'W' or higher writeHeaderLine() leaves them
// out.
void writeStartHeader()
{
    writeHeaderLine(QStringLiteral("Current time (UTC): ") + QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    writeHeaderLine(QStringLiteral("Current timestamp: ") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    writeHeaderLine(kProductNameQ + QStringLiteral(" Version: ") + QLatin1String(BuildInfo::kProductVersion));
    writeHeaderLine(QStringLiteral("UserID: ") + getUserID());
    writeHeaderLine(QStringLiteral("QovFramework version: ") + QLatin1String(BuildInfo::kFrameworkVersion));
    writeHeaderLine(QStringLiteral("App branch name: '%1', hash: '%2'")
                        .arg(QLatin1String(BuildInfo::kBranch), QLatin1String(BuildInfo::kCommitHash)));
    writeHeaderLine(QStringLiteral("Configuration: ") + QLatin1String(BuildInfo::kConfiguration));
    writeHeaderLine(QStringLiteral("Build type: ") + QLatin1String(BuildInfo::kBuildType));
    CStorageLocation::logInformation();
}

void refuseSecondLogger()
{
    ASSERT_X_RETURN(false, "Logger is initialized several times");
}

} // namespace

ILoggerInterface::~ILoggerInterface() = default;

const ILoggerInterface* loggerInstance()
{
    return s_state.current.load();
}

void collectLogInfo(char level, const std::string& text)
{
    std::lock_guard lock(s_state.bufferMutex);
    s_state.earlyBuffer.emplace_back(level, text);
}

void writeLogLine(char level, const std::string& text)
{
    // The usual path takes no lock; the buffer's mutex is needed only while no logger is seen.
    const ILoggerInterface* logger = s_state.current.load();
    if (!logger) {
        std::lock_guard lock(s_state.bufferMutex);
        // Looked at again under the buffer's lock: a logger that started since
        // has replayed the buffer already, and a line put there now would wait
        // for ever.
        logger = s_state.current.load();
        if (!logger) {
            s_state.earlyBuffer.emplace_back(level, text);
            return;
        }
    }
    logger->log(level, text.c_str());
}

// A quick test before a line is formatted. With threshold 'W' (30000), 'I' (20000) gives false and
// 'E' (40000) true; an unknown letter counts as 'I'. CLoggerWrapper::log() checks the level again,
// so this does not have to be in step with the installed logger.
bool isLogLevelEnabled(char level)
{
    const int threshold = s_state.threshold.load(std::memory_order_relaxed);
    return threshold < 0 || LogLevels::lineLevelFromLetter(level) >= threshold;
}

namespace {

// Common part of the init functions. `ownFile` is not used when `waitForInstanceCheck` is true:
// startLogFile() brings its own value then.
void startLogger(const QString& name, LoggerType type, bool waitForInstanceCheck, bool ownFile = true)
{
    const QString fileName = name + QStringLiteral(".txt");

    switch (type) {
    case LoggerType::File: {
        QString folder;
        try {
            folder = CStorageLocation::loggerFilesPath();
        } catch (const std::exception& error) {
            std::cerr << "Cannot start the file logger: " << error.what() << std::endl;
            // No logger is installed here, so later lines still collect in the early buffer.
            return;
        }
        const QString announcement = QStringLiteral("Initializing logger in ") + QDir(folder).filePath(fileName);
        std::cout << announcement.toStdString() << std::endl;
        qDebug().noquote() << announcement;
        const QString levelText = getLogLevel();
        // An empty level text gives '\0', which thresholdFromLetter() maps to the level that
        // admits all.
        const char letter = levelText.isEmpty() ? '\0' : levelText.at(0).toLatin1();
        if (s_state.current.load() || s_state.fileWaiting.load()) {
            refuseSecondLogger();
        } else if (waitForInstanceCheck) {
            // The header waits with everything else until the file starts.
            {
                std::lock_guard lock(s_state.pendingMutex);
                s_state.pendingFile = CLoggerState::SPendingFile{folder, fileName, letter};
            }
            // Set after the pending file is stored and before the handler is installed, so the
            // handler's first message already sees that a file waits.
            s_state.fileWaiting.store(true);
            installMessageHandler();
            return;
        } else {
            installFileLogger(folder, fileName, letter, ownFile);
            installMessageHandler();
        }
        break;
    }
    case LoggerType::Console: {
        const char* announcement = "Initializing logger to console output";
        std::cout << announcement << std::endl;
        qDebug() << announcement;
        installConsoleLogger();
        break;
    }
    default:
        break;
    }

    writeStartHeader();
    replayEarlyBuffer();
}

} // namespace

void startLogFile(bool ownFile)
{
    std::optional<CLoggerState::SPendingFile> pending;
    {
        std::lock_guard lock(s_state.pendingMutex);
        // Takes the pending file out, so a second call finds none and returns.
        pending.swap(s_state.pendingFile);
    }
    if (!pending)
        return;
    installFileLogger(pending->folder, pending->fileName, pending->thresholdLetter, ownFile);
    // Cleared once the logger is there: the message handler never finds neither.
    s_state.fileWaiting.store(false);
    writeStartHeader();
    replayEarlyBuffer();
}

void initLoggerAddingToFile(const QString& name)
{
    // Does not wait for an instance check and does not claim the file.
    startLogger(name, LoggerType::File, false, false);
}

void claimLogFile(const QString& name)
{
    QString folder;
    try {
        folder = CStorageLocation::loggerFilesPath();
    } catch (const std::exception& error) {
        LOG_E("Cannot claim the log file " << name << ": " << error.what());
        return;
    }
    // With logging switched off, neither the folder nor a claim is made.
    if (!isLoggerEnabled())
        return;
    makePrivateFolder(QDir(folder).absolutePath());
    auto file = std::make_unique<CSharedLogFile>(QDir(folder).filePath(name + QStringLiteral(".txt")).toStdString());
    if (file->claim()) {
        // Held over the rollover, as the appender does, so that a process writing under the same
        // lock does not append while the files are moved.
        const CSharedLogFile::CWriteLock lock = file->lockWriters();
        file->rollOver(QovRollingFileAppender::kMaxBackups);
    }
    std::lock_guard lock(s_state.claimedMutex);
    // The object goes into the static state instead of ending with this function, as the claim is
    // to last as long as the process.
    s_state.claimedFiles.push_back(std::move(file));
}

void initLogger(const QString& name, LoggerType type)
{
    startLogger(name, type, false);
}

void initFileLoggerAfterInstanceCheck(const QString& name)
{
    startLogger(name, LoggerType::File, true);
}

} // namespace QOV_ztnv7
