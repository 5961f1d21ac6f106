#pragma once

#include <log4cplus/fileappender.h>

#include <string>

namespace QOV_ztnv7 {

// Rolling log file: 1 MiB per file, ten backups (.1 newest to .10 oldest),
// every file readable by its owner only (0600). A run that owns the file
// rolls the previous run's file over at construction, so each run starts a
// new file; a run that only adds its lines to another running instance's
// file (ownFile false) never rolls it over, at start or by size, so the
// instance keeps writing the file it has open. Every line is flushed as it
// is written.
class QovRollingFileAppender final : public log4cplus::RollingFileAppender
{
public:
    static constexpr long kMaxFileSize = 1048576;
    static constexpr int kMaxBackups = 10;

    explicit QovRollingFileAppender(const std::string& filePath, bool ownFile = true);
    ~QovRollingFileAppender() override;

protected:
    // Every (re)opened file, the new one after a rollover included, is the owner's only.
    void open(std::ios_base::openmode mode) override;
};

} // namespace QOV_ztnv7
