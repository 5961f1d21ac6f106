#include "presetMessages.h"

#include <vqPresets/importPresetResultDialog.h>

#include <keys/interfaceConstants.h>
#include <utilsDll/widgets/messageBox.h>

#include <QCheckBox>
#include <QCoreApplication>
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

IPresetMessages::OverwriteChoice CPresetMessageBoxes::askOverwrite(QWidget* parent, const QString& text, bool* remember)
{
    QMessageBox box(QMessageBox::Question, productTitle(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    auto* check = new QCheckBox(QCoreApplication::translate("CPresetController", "Remember this choice"), &box);
    box.setCheckBox(check);
    const int answer = box.exec();
    if (remember)
        *remember = check->isChecked();
    if (answer == QMessageBox::Yes)
        return OverwriteAccept;
    if (answer == QMessageBox::No)
        return OverwriteSkip;
    return OverwriteCancel;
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
    static CPresetMessageBoxes boxes;
    return g_messages ? *g_messages : boxes;
}

} // namespace PresetMessages
