#pragma once

#include "sharedLogFile.h"

#include <log4cplus/fileappender.h>

#include <string>

#include <sys/types.h>

namespace QOV_ztnv7 {

// Rolling log file: 1 MiB per file, ten backups (.1 newest to .10 oldest),
// every file readable by its owner only (0600), every line flushed as it is
// written. The file is shared with the other processes that write it
// (CSharedLogFile): lines are appended at its end, whoever wrote last; a
// file grown past its size after a line rolls over, whichever process wrote
// that line; and a process whose file another one rolled over writes its
// next line into the new file. A run that claims the file (ownFile) rolls
// the previous run's file over at construction, so each run starts a new
// file, unless another running process holds the claim: then, as a run that
// does not claim it, it adds its lines to the file as it is.
class QovRollingFileAppender final : public log4cplus::RollingFileAppender
{
public:
    static constexpr long kMaxFileSize = 1048576;
    static constexpr int kMaxBackups = 10;

    explicit QovRollingFileAppender(const std::string& filePath, bool ownFile = true);
    ~QovRollingFileAppender() override;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;
    // Every (re)opened file, the new one after a rollover included, is the
    // owner's only and opened for appending.
    void open(std::ios_base::openmode mode) override;

private:
    // Under the writers' lock: the file now at the path, opened again.
    void openCurrentFile();
    bool pathIsTheOpenFile() const;

    CSharedLogFile m_shared;
    dev_t m_openDevice = 0;
    ino_t m_openInode = 0;
};

} // namespace QOV_ztnv7
