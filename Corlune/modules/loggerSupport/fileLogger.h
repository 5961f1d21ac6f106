#pragma once

#include <loggerSupport/loggerInterface.h>

#include <log4cplus/logger.h>

#include <memory>
#include <string>

namespace QOV_ztnv7 {

// The rolling file logger. Lines below the threshold are dropped before any
// formatting. Safe to call from any thread: the appender serialises writes.
class CLoggerWrapper final : public ILoggerInterface
{
public:
    // Builds a logger writing `folder`/`fileName` with the threshold letter;
    // with ownFile false it adds to the file as it is (see QovRollingFileAppender).
    static std::unique_ptr<CLoggerWrapper> create(const std::string& folder, const std::string& fileName,
                                                  char thresholdLetter, bool ownFile = true);
    // A logger that writes nothing and creates no file (logging switched off).
    static std::unique_ptr<CLoggerWrapper> createDisabled(const std::string& fileName);

    ~CLoggerWrapper() override;

    void log(char level, const char* text) const override;
    int threshold() const;

private:
    explicit CLoggerWrapper(log4cplus::Logger logger);

    log4cplus::Logger m_logger;
};

} // namespace QOV_ztnv7
