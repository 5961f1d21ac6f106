/*
 * Ties one named log4cplus logger to a rolling file appender, or to none. create() makes the
 * folder if needed, swaps the appender in and sets the threshold; createDisabled() sets a level
 * above that of every letter. log() turns the letter into a numeric level and drops the line when
 * the threshold is higher.
 */
#include "fileLogger.h"

#include "logLevels.h"
#include "qovLog.h"
#include "qovRollingFileAppender.h"

#include <log4cplus/helpers/property.h>
#include <log4cplus/layout.h>

#include <storageLocation/privateFolder.h>

#include <QDir>
#include <QFileInfo>

namespace QOV_ztnv7 {

CLoggerWrapper::CLoggerWrapper(log4cplus::Logger logger)
    : m_logger(std::move(logger))
{
}

CLoggerWrapper::~CLoggerWrapper()
{
    // log4cplus keeps the named logger after this wrapper is gone, so the appender has to be
    // detached here.
    m_logger.removeAllAppenders();
}

std::unique_ptr<CLoggerWrapper> CLoggerWrapper::create(const std::string& folder, const std::string& fileName,
                                                       char thresholdLetter, bool ownFile)
{
    log4cplus::Logger logger = log4cplus::Logger::getInstance(fileName);
    const int threshold = LogLevels::thresholdFromLetter(thresholdLetter);

    const QString folderPath = QString::fromStdString(folder);
    QFileInfo folderInfo(folderPath);
    if (folderInfo.exists()) {
        ASSERT_BARE(folderInfo.isWritable());
    } else {
        ASSERT_BARE(makePrivateFolder(QDir(folderPath).absolutePath()));
    }

    const std::string filePath = QDir(folderPath).filePath(QString::fromStdString(fileName)).toStdString();
    log4cplus::SharedAppenderPtr appender(new QovRollingFileAppender(filePath, ownFile));
    appender->setName(LOG4CPLUS_TEXT("QovAppender"));
    log4cplus::helpers::Properties noProperties;
    appender->setLayout(std::make_unique<log4cplus::TTCCLayout>(noProperties));
    // getInstance() gives the same logger for the same name, so an appender left from an earlier
    // call would write each line a second time.
    logger.removeAllAppenders();
    logger.addAppender(appender);
    // Keeps the lines from also reaching the root logger's appenders.
    logger.setAdditivity(false);
    logger.setLogLevel(threshold);

    if (logger.isEnabledFor(log4cplus::INFO_LOG_LEVEL))
        logger.forcedLog(log4cplus::INFO_LOG_LEVEL, LOG4CPLUS_TEXT("Logger::getInstance(QovLogger)"));

    return std::unique_ptr<CLoggerWrapper>(new CLoggerWrapper(std::move(logger)));
}

std::unique_ptr<CLoggerWrapper> CLoggerWrapper::createDisabled(const std::string& fileName)
{
    log4cplus::Logger logger = log4cplus::Logger::getInstance(fileName);
    logger.removeAllAppenders();
    logger.setAdditivity(false);
    // OFF (60000) lies above FATAL (50000), so isLogLevelEnabled() is false for each letter once
    // this threshold is installed.
    logger.setLogLevel(log4cplus::OFF_LOG_LEVEL);
    return std::unique_ptr<CLoggerWrapper>(new CLoggerWrapper(std::move(logger)));
}

void CLoggerWrapper::log(char level, const char* text) const
{
    const int logLevel = LogLevels::lineLevelFromLetter(level);
    if (m_logger.isEnabledFor(logLevel))
        m_logger.forcedLog(logLevel, text ? text : "");
}

int CLoggerWrapper::threshold() const
{
    return m_logger.getLogLevel();
}

} // namespace QOV_ztnv7
