#include "qovRollingFileAppender.h"

namespace QOV_ztnv7 {

QovRollingFileAppender::QovRollingFileAppender(const std::string& filePath)
    : log4cplus::RollingFileAppender(filePath, kMaxFileSize, kMaxBackups,
                                     /*immediateFlush*/ true, /*createDirs*/ true)
{
    rollover();
}

QovRollingFileAppender::~QovRollingFileAppender()
{
    destructorImpl();
}

} // namespace QOV_ztnv7
