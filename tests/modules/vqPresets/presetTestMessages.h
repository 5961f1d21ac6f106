#pragma once

// Stands in for the messages of the preset storage while it lives: records
// what the user would be told and answers the questions as scripted.

#include <vqPresets/presetMessages.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class CRecordedPresetMessages final : public IPresetMessages
{
public:
    CRecordedPresetMessages() { PresetMessages::setMessages(this); }
    ~CRecordedPresetMessages() override { PresetMessages::setMessages(nullptr); }
    CRecordedPresetMessages(const CRecordedPresetMessages&) = delete;
    CRecordedPresetMessages& operator=(const CRecordedPresetMessages&) = delete;

    void information(QWidget* parent, const QString& text) override { record(parent, "information: " + text); }
    void warning(QWidget* parent, const QString& text) override { record(parent, "warning: " + text); }
    bool askYesNo(QWidget* parent, const QString& text) override
    {
        record(parent, "question: " + text);
        if (yesNoAnswers.isEmpty()) {
            shown << QStringLiteral("(a question without a scripted answer)");
            return false;
        }
        return yesNoAnswers.takeFirst();
    }
    OverwriteChoice askOverwrite(QWidget* parent, const QString& existingPath, bool* remember) override
    {
        record(parent, "overwrite: " + existingPath);
        *remember = rememberChoice;
        return overwriteChoice;
    }
    void showImportFailures(QWidget* parent, const QStringList& failedFiles, unsigned totalFiles) override
    {
        record(parent, QStringLiteral("import failures: %1 of %2: %3")
                           .arg(failedFiles.size())
                           .arg(totalFiles)
                           .arg(failedFiles.join(QLatin1Char(','))));
    }

    // What was shown since the last call, oldest first, as "<kind>: <text>".
    QStringList take()
    {
        parents.clear();
        return std::exchange(shown, {});
    }

    QStringList shown;
    // The parent widget of each message.
    QList<QWidget*> parents;
    // The answers to the yes/no questions, oldest first (true: Yes).
    QList<bool> yesNoAnswers;
    OverwriteChoice overwriteChoice = OverwriteAccept;
    bool rememberChoice = false;

private:
    void record(QWidget* parent, const QString& entry)
    {
        shown << entry;
        parents << parent;
    }
};
