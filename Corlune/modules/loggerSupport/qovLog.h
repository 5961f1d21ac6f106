#pragma once

// Logging and assertion macros used by every module.
//
//   LOG_D("Data directory path is set to " << path);
//   ASSERT_X_RETURN_VALUE(image, "No image loaded", false);
//
// Each line starts with the qualified name of the calling function and ": ".
// Assertion lines are written at error level and never abort.

#include <loggerSupport/loggerInterface.h>

#include <QByteArray>
#include <QString>

#include <ostream>
#include <sstream>

inline std::ostream& operator<<(std::ostream& stream, const QString& text)
{
    return stream << text.toStdString();
}

inline std::ostream& operator<<(std::ostream& stream, const QByteArray& bytes)
{
    return stream.write(bytes.constData(), bytes.size());
}

#define QOV_LOG(letter, streamExpr)                                                                           \
    do {                                                                                                      \
        if (QOV_ztnv7::isLogLevelEnabled(letter)) {                                                           \
            static const std::string qovLogFunction_ = QOV_ztnv7::qualifiedFunctionName(__PRETTY_FUNCTION__); \
            std::ostringstream qovLogStream_;                                                                 \
            qovLogStream_ << qovLogFunction_ << ": " << streamExpr;                                           \
            QOV_ztnv7::writeLogLine(letter, qovLogStream_.str());                                             \
        }                                                                                                     \
    } while (false)

#define LOG_D(streamExpr) QOV_LOG('D', streamExpr)
#define LOG_I(streamExpr) QOV_LOG('I', streamExpr)
#define LOG_W(streamExpr) QOV_LOG('W', streamExpr)
#define LOG_E(streamExpr) QOV_LOG('E', streamExpr)
#define LOG_F(streamExpr) QOV_LOG('F', streamExpr)

#define QOV_ASSERT_LINE(macroName, message) \
    QOV_LOG('E', macroName " in " << __FILE__ << " line " << __LINE__ << ":" << message)

// Logs when `cond` is false and carries on.
#define ASSERT_X(cond, message)                   \
    do {                                          \
        if (!(cond))                              \
            QOV_ASSERT_LINE("ASSERT_X", message); \
    } while (false)

// Logs and returns from a void function when `cond` is false.
#define ASSERT_X_RETURN(cond, message)                   \
    do {                                                 \
        if (!(cond)) {                                   \
            QOV_ASSERT_LINE("ASSERT_X_RETURN", message); \
            return;                                      \
        }                                                \
    } while (false)

// Logs and returns `value` when `cond` is false.
#define ASSERT_X_RETURN_VALUE(cond, message, value)            \
    do {                                                       \
        if (!(cond)) {                                         \
            QOV_ASSERT_LINE("ASSERT_X_RETURN_VALUE", message); \
            return value;                                      \
        }                                                      \
    } while (false)

// Logs and continues the enclosing loop when `cond` is false. Not wrapped in
// do/while, since `continue` must reach the caller's loop.
#define ASSERT_X_CONTINUE(cond, message)               \
    if (!(cond)) {                                     \
        QOV_ASSERT_LINE("ASSERT_X_CONTINUE", message); \
        continue;                                      \
    } else                                             \
        (void)0

// Logs "ASSERT '<cond>' failed in <file>:<line>" when `cond` is false.
#define ASSERT(cond)                                                                      \
    do {                                                                                  \
        if (!(cond))                                                                      \
            QOV_LOG('E', "ASSERT '" #cond "' failed in " << __FILE__ << ":" << __LINE__); \
    } while (false)

// Logs "ASSERT in <file>:<line>" when `cond` is false, without the condition.
#define ASSERT_BARE(cond)                                              \
    do {                                                               \
        if (!(cond))                                                   \
            QOV_LOG('E', "ASSERT in " << __FILE__ << ":" << __LINE__); \
    } while (false)
