#pragma once

#include <log4cplus/fileappender.h>

#include <string>

namespace QOV_ztnv7 {

// Rolling log file: 1 MiB per file, ten backups (.1 newest to .10 oldest).
// Construction rolls the previous run's file over, so each run starts a new
// file. Every line is flushed as it is written.
class QovRollingFileAppender final : public log4cplus::RollingFileAppender
{
public:
    static constexpr long kMaxFileSize = 1048576;
    static constexpr int kMaxBackups = 10;

    explicit QovRollingFileAppender(const std::string& filePath);
    ~QovRollingFileAppender() override;
};

} // namespace QOV_ztnv7
