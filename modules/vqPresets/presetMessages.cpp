/*
 * Shows the preset storage's messages as message boxes and dialogs titled with the product name,
 * unless another implementation is installed. Callers reach either one through
 * PresetMessages::messages(), which looks at a global pointer on each call; the boxes object
 * itself keeps no state.
 */
#include "presetMessages.h"

#include <vqPresets/importPresetResultDialog.h>

#include <keys/interfaceConstants.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/rewriteConfirmation.h>

#include <QMessageBox>

namespace {

IPresetMessages* g_messages = nullptr;

QString productTitle()
{
    return QString::fromLatin1(InterfaceConstants::kProductTitle);
}

} // namespace

void CPresetMessageBoxes::information(QWidget* parent, const QString& text)
{
    QOV_ztnv7::CMessageBox::information(parent, productTitle(), text);
}

void CPresetMessageBoxes::warning(QWidget* parent, const QString& text)
{
    QOV_ztnv7::CMessageBox::warning(parent, productTitle(), text);
}

bool CPresetMessageBoxes::askYesNo(QWidget* parent, const QString& text)
{
    return QOV_ztnv7::CMessageBox::yesNoMessage(parent, productTitle(), text, QMessageBox::No) == QMessageBox::Yes;
}

IPresetMessages::OverwriteChoice CPresetMessageBoxes::askOverwrite(QWidget* parent, const QString& existingPath,
                                                                   bool* remember)
{
    QOV_ztnv7::RewriteConfirmation question(existingPath, parent);
    question.setWindowTitle(productTitle());
    const int answer = question.exec();
    if (remember)
        *remember = question.rememberChoice();
    // Cancel is tested before the dialog's result, because it has to stop the whole export;
    // anything else that is not an accept means Skip.
    if (question.isCancelled())
        return OverwriteCancel;
    return answer == QDialog::Accepted ? OverwriteAccept : OverwriteSkip;
}

void CPresetMessageBoxes::showImportFailures(QWidget* parent, const QStringList& failedFiles, unsigned totalFiles)
{
    CImportPresetResultDialog dialog(failedFiles, totalFiles, parent);
    dialog.exec();
}

namespace PresetMessages {

void setMessages(IPresetMessages* messages)
{
    g_messages = messages;
}

IPresetMessages& messages()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid when no implementation is installed.
    static CPresetMessageBoxes boxes;
    return g_messages ? *g_messages : boxes;
}

} // namespace PresetMessages
