// Renaming a user preset, apart from the rest of the preset files' helpers:
// it is the one that asks the preset messages to tell the user why it
// cannot, so a program that only reads presets (a save from the command
// line) does not take the message boxes along.

#include "presetUtils.h"

#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetFileText.h>
#include <vqPresets/presetMessages.h>

#include <interfaces/IApplication.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>

namespace CPresetUtils {

namespace {

constexpr int kShownNameLength = 100;

QString cannotCreateFileText()
{
    return QCoreApplication::translate("commonTexts", "Can't create file with name %1. Try to use another name.");
}

void showCannotCreateFile(const QString& name)
{
    QWidget* parent = nullptr;
    if (const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance()))
        parent = application->mainWindow();
    PresetMessages::messages().warning(parent, cannotCreateFileText().arg(name));
}

QString shortenedName(const QString& name)
{
    return name.size() > kShownNameLength ? name.left(kShownNameLength) + QStringLiteral("...") : name;
}

} // namespace

bool renamePreset(const QString& id, const QString& oldName, const QString& newName)
{
    if (id.isEmpty() || oldName.isEmpty() || oldName == newName) {
        if (!newName.isEmpty())
            showCannotCreateFile(newName);
        return false;
    }
    if (newName.isEmpty())
        return false;
    const QString targetPath = uniquePresetFilePath(newName);
    if (checkPresetFilePath(targetPath) != PresetPathOk) {
        showCannotCreateFile(shortenedName(newName));
        return false;
    }
    const QString sourcePath = getCustomPresetFilePath(id);
    QString text;
    if (sourcePath.isEmpty() || !PresetFileText::readText(sourcePath, text)) {
        showCannotCreateFile(newName);
        return false;
    }
    QDomDocument document;
    document.setContent(text);
    QDomElement preset;
    const QString nameKey = QString::fromLatin1(PresetXml::kName);
    const QDomNodeList presets = document.elementsByTagName(QString::fromLatin1(PresetXml::kPreset));
    for (int i = 0; i < presets.count(); ++i) {
        const QDomElement element = presets.at(i).toElement();
        if (element.attribute(nameKey) == oldName) {
            preset = element;
            break;
        }
    }
    if (preset.isNull()) {
        showCannotCreateFile(newName);
        return false;
    }
    preset.setAttribute(nameKey, newName);
    const PresetIdCard card = updatePresetIdCard(document, text, PresetIdCard(), false);
    if (!writePresetFile(targetPath, document.toString(1).toUtf8())) {
        showCannotCreateFile(newName);
        return false;
    }
    // Two files with one identifier would both be listed: undo the copy
    // when the old file stays.
    if (!QFile::remove(sourcePath)) {
        LOG_W("The renamed preset's old file " << sourcePath << " could not be removed");
        QFile::remove(targetPath);
        showCannotCreateFile(newName);
        return false;
    }
    if (card.isComplete())
        PresetEnvironment::updatePresetInfo(id, newName, card);
    return true;
}

} // namespace CPresetUtils
