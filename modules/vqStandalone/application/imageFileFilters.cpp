/*
 * Converts the engine's extension lists to Qt string lists and derives dialog filters and
 * corrected save names from them. Each list is built on the first call of its accessor and kept in
 * a function-local static, so returned references stay valid until exit. correctedSaveFileName()
 * goes the other way and reads an extension back out of a filter text.
 */
#include "imageFileFilters.h"

#include <correctionEngine/imageExtensions.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QStringList toStringList(const ImageExtensions& extensions)
{
    QStringList result;
    for (const std::string& extension : extensions)
        result.append(QString::fromStdString(extension));
    return result;
}

// The context "QObject" must match the one in the callers' QT_TRANSLATE_NOOP marks, or the
// translation is not found.
QString filterText(const char* name, const QStringList& extensions)
{
    return QCoreApplication::translate("QObject", name) + QStringLiteral(" (") + extensionPatterns(extensions)
           + QLatin1Char(')');
}

} // namespace

const QStringList& loadableImageExtensions()
{
    static const QStringList list = toStringList(allExtensionsForLoading());
    return list;
}

const QStringList& rawImageExtensions()
{
    static const QStringList list = toStringList(rawExtensionsForLoading());
    return list;
}

const QStringList& jpegExportExtensions()
{
    static const QStringList list = toStringList(jpegExtensionsForExport());
    return list;
}

const QStringList& tiffExportExtensions()
{
    static const QStringList list = toStringList(tiffExtensionsForExport());
    return list;
}

QString extensionPatterns(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return patterns.join(QLatin1Char(' '));
}

QString jpegSaveFilter()
{
    return filterText(QT_TRANSLATE_NOOP("QObject", "JPEG Image files"), jpegExportExtensions());
}

QString tiffSaveFilter()
{
    return filterText(QT_TRANSLATE_NOOP("QObject", "TIFF Image files"), tiffExportExtensions());
}

QString openImageFilter()
{
    return filterText(QT_TRANSLATE_NOOP("QObject", "Image files"), loadableImageExtensions());
}

QString saveImageFilters()
{
    return jpegSaveFilter() + QStringLiteral(";;") + tiffSaveFilter();
}

QString saveFilterForExtension(const QString& extension)
{
    return tiffExportExtensions().contains(extension) ? tiffSaveFilter() : jpegSaveFilter();
}

QString correctedSaveFileName(const QString& proposedName, const QString& filter)
{
    const QString suffix = QFileInfo(proposedName).suffix().toLower();
    if (suffix.isEmpty() || !rawImageExtensions().contains(suffix))
        return proposedName;

    QString name = proposedName;
    // The suffix was lower-cased for the lookup, so the search ignores case: in "name.NEF" it
    // finds position 4 and removes 4 characters, the dot included.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.') + suffix, -1, Qt::CaseInsensitive);
    if (dot >= 0)
        name.remove(dot, suffix.size() + 1);

    QString extension;
    const qsizetype pattern = filter.indexOf(QStringLiteral("*."));
    if (pattern >= 0) {
        // Takes the letters after the first "*." and stops at the first other character, so
        // "(*.jpg *.jpeg)" gives "jpg".
        for (qsizetype i = pattern + 2; i < filter.size() && filter.at(i).isLetter(); ++i)
            extension.append(filter.at(i));
    }
    // A filter without letters after its first "*.", such as "*.*", leaves the name with its raw
    // extension removed.
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}
