#pragma once

// The images of a saving run that failed, by reason, newest first within a
// reason, and those the user canceled (kept apart: a canceled image is not a
// failure). An image canceled and later failing for another reason is a
// failure after all and is shown. Every change is signalled.

#include <interprocessApi/applicationCommands.h>

#include <QFileInfo>
#include <QList>
#include <QObject>

class ErrorCollection final : public QObject
{
    Q_OBJECT
public:
    struct SEntry
    {
        ApplicationCommand::SaveErrorCode code;
        QFileInfo file;
    };

    using QObject::QObject;

    // True when the failure was recorded (and signalled); a cancel is only noted.
    bool addError(ApplicationCommand::SaveErrorCode code, const QFileInfo& file);
    int errorCount() const { return static_cast<int>(m_errors.size()); }
    bool isErrorExist() const { return !m_errors.isEmpty(); }
    // A file saved after all: its failures go, except a missing destination
    // folder, which the user still has to see to.
    void removeFile(const QFileInfo& file);
    void clear();

    // In ascending order of the code; within one code, newest first.
    const QList<SEntry>& entries() const { return m_errors; }
    int countOf(ApplicationCommand::SaveErrorCode code) const;

signals:
    void errorsChanged();

private:
    QList<SEntry> m_errors;
    QList<QFileInfo> m_canceledFiles;
};
