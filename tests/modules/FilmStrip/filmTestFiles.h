/*
 * Makes the inputs of the film strip's tests in two forms: preset files on disk, which the
 * program's own readers parse, and FilmItem objects that go straight into a model.
 * writeUserPreset() stores the text userPresetXml() builds, so a test can later rewrite the same
 * file with other tags.
 */
#pragma once

// User preset files and film items made by the film strip's tests.

#include <testFiles.h>

#include <vqPresets/filmItem.h>

#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QString>
#include <QStringList>

namespace FilmTestFiles {

inline QByteArray userPresetXml(const QString& id, const QString& name, const QStringList& tags, int version = 6,
                                const QString& date = QStringLiteral("1700000000000"))
{
    QString tagElements;
    for (const QString& tag : tags)
        tagElements += QStringLiteral("<Tag name=\"%1\"/>").arg(tag.toHtmlEscaped());
    // All five values go into one arg() call, which replaces them in a single pass: a "%1" inside
    // a name stays as text.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Qov_Preset>\n<Presets>\n"
                          "<Preset id=\"%1\" name=\"%2\" version=\"%3\" type=\"Custom\" expert=\"false\" "
                          "date=\"%4\">\n<Tags>%5</Tags>\n<Param name=\"PresetType\" value=\"ColorPreset\"/>\n"
                          "<Param name=\"Exposure\" value=\"0.5\"/>\n</Preset>\n</Presets>\n")
        .arg(id.toHtmlEscaped(), name.toHtmlEscaped(), QString::number(version), date, tagElements)
        .toUtf8();
}

// Writes a user preset into the user's preset folder; its path, or "".
inline QString writeUserPreset(const QString& fileName, const QString& id, const QString& name,
                               const QStringList& tags = {QStringLiteral("Custom")}, int version = 6)
{
    // No separator is added, so the folder path has to end with one.
    const QString path = QOV_ztnv7::CStorageLocation::getPresetDir() + fileName + QStringLiteral(".preset");
    return QovTest::writeFile(path, userPresetXml(id, name, tags, version)) ? path : QString();
}

// With no name given, the item shows its id.
inline FilmItem item(const QString& id, const QStringList& tags, int type = FilmItem::BuiltIn,
                     const QString& name = QString())
{
    return FilmItem(type, name.isEmpty() ? id : name, id, tags, QString());
}

} // namespace FilmTestFiles
