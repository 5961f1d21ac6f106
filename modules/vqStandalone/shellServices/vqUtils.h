#pragma once

// Small file helpers of the stand-alone shell.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

class QObject;
class QRegularExpressionValidator;

// Whether saving a copy of the image at `path` may offer 16-bit TIFF: a TIFF
// with at least 16 bits per sample, or any camera raw. False for JPEG,
// unknown formats, missing files and TIFFs whose metadata cannot be read.
bool is16BitTiffSaveOptionSupported(const QString& path);

// Sorts dropped or given files into loadable images, folders and preset
// files. Folders win over images; preset and preset-pack files count only
// when there is neither.
class CFilteredURLs
{
public:
    explicit CFilteredURLs(const QList<QUrl>& urls);
    explicit CFilteredURLs(const QStringList& localPaths);

    // Fills m_files with the loadable images and m_folders with the folders
    // (canonical native paths); what is not local is skipped.
    void collectImagesAndFolders(const QList<QUrl>& urls);
    // Sets the flags and, when neither images nor folders were found, lists
    // the preset and preset-pack files.
    void collectPresetFiles(const QList<QUrl>& urls);

    bool m_hasImages = false; // images were found and no folder
    bool m_accepted = false;  // folders, images or preset files were found
    QStringList m_files;      // native paths in the order given
    QStringList m_folders;
};

// A whole-line match of 0 to maxLength characters, none of them \ / : * ? "
// < > | bell, line feed, carriage return, tab or vertical tab.
QRegularExpression fileNameRegularExpression(unsigned maxLength);
// A validator on fileNameRegularExpression(10), owned by the parent.
QRegularExpressionValidator* fileNameValidator(QObject* parent);

// The path's suffix ("tif"), with a leading dot when asked (".tif"); empty
// for an empty path or a name without suffix.
QString fileSuffix(const QString& path, bool withLeadingDot);

// Moves the presets and crash reports of the old documents folder
// (~/Documents/Qov Tintora 7) into the data folder. Only what was copied is
// removed from the old folder, which goes once it is empty; the settings
// remember the move only when everything was copied, so a failed move is
// tried again at the next start. True when the old folder's content was
// moved by this call.
bool moveDocumentsProductFolderToStorageLocation();
