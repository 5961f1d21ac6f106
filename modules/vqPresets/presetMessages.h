#pragma once

// Every message the preset storage shows the user goes through
// IPresetMessages: the callers word the texts, the installed implementation
// shows them. By default that is CPresetMessageBoxes, the program's message
// boxes titled with the product name; tests install one that records the
// texts and answers as scripted.

#include <QString>
#include <QStringList>

class QWidget;

class IPresetMessages
{
public:
    // Answers of the overwrite question.
    enum OverwriteChoice
    {
        OverwriteCancel = 0, // stop the whole export
        OverwriteAccept = 1, // replace the existing file
        OverwriteSkip = 2,   // keep it and skip this preset
    };

    virtual ~IPresetMessages() = default;
    // A notice with an OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // Yes or No, No being the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // Accept (replace), Skip or Cancel about the file `existingPath`, with the
    // check box "Remember this choice", whose state `remember` receives.
    virtual OverwriteChoice askOverwrite(QWidget* parent, const QString& existingPath, bool* remember) = 0;
    // The files of an import that could not be imported, out of `totalFiles`.
    virtual void showImportFailures(QWidget* parent, const QStringList& failedFiles, unsigned totalFiles) = 0;
};

// The program's message boxes, the overwrite question and the import result dialog.
class CPresetMessageBoxes final : public IPresetMessages
{
public:
    void information(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    OverwriteChoice askOverwrite(QWidget* parent, const QString& existingPath, bool* remember) override;
    void showImportFailures(QWidget* parent, const QStringList& failedFiles, unsigned totalFiles) override;
};

namespace PresetMessages {

// Installs the messages of the preset storage (null puts the message boxes
// back). Not owned; the caller removes it before destroying it. Main thread.
void setMessages(IPresetMessages* messages);
// The installed messages, or the message boxes.
IPresetMessages& messages();

} // namespace PresetMessages
