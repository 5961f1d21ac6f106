#pragma once

// Preset files and preset packs made by the preset tests.

#include <testFiles.h>

#include <utilsDll/zip/zipMod.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace PresetTestFiles {

// A preset file of the given format version; `extra` goes inside the Preset
// element after the attributes' closing bracket.
inline QByteArray presetXml(const QString& id, const QString& name, int version, const QString& params,
                            const QString& attributes = QStringLiteral("expert=\"false\""))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Qov_Preset>\n<Presets>\n"
                          "<Preset id=\"%1\" name=\"%2\" version=\"%3\" %4>\n%5</Preset>\n</Presets>\n")
        .arg(id.toHtmlEscaped(), name.toHtmlEscaped(), QString::number(version), attributes, params)
        .toUtf8();
}

inline QString param(const QString& name, const QString& value)
{
    return QStringLiteral("<Param name=\"%1\" value=\"%2\"/>\n").arg(name, value);
}

// Writes a zip archive at `archive` whose entries (names relative to a
// staging folder, "../" allowed) hold the given bytes, encrypted with
// `password`.
inline bool makeArchive(const QString& archive, const QString& stagingFolder,
                        const QList<QPair<QString, QByteArray>>& entries, const QString& password)
{
    const QString root = stagingFolder + QStringLiteral("/a/b/root");
    QStringList names;
    for (const auto& entry : entries) {
        if (!QovTest::writeFile(QDir::cleanPath(root + QLatin1Char('/') + entry.first), entry.second))
            return false;
        names.append(entry.first);
    }
    return ZipMod::addToZipFile(archive, 0, root, names, 9, password.toUtf8());
}

inline QByteArray infoXml(const QString& packId)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Info id=\"%1\"/>\n").arg(packId).toUtf8();
}

} // namespace PresetTestFiles
