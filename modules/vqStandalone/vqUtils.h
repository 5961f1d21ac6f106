#pragma once

// Small file helpers of the stand-alone shell.

#include <QHash>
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

    bool m_hasImages = false;  // images were found and no folder
    bool m_accepted = false;   // folders, images or preset files were found
    QStringList m_files;       // native paths in the order given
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

// The engine's frame catalogue (Resources/Frames.lua): which frames exist
// and whether each may lie outside the picture.
class CFramePack
{
public:
    // Reads a frame pack file; false (and an empty pack) when it is missing
    // or does not parse. Entries without a file or with a bad slice are
    // skipped, as the engine skips them.
    bool load(const QString& path);
    bool contains(const QString& frameId) const { return m_canBeOutside.contains(frameId); }
    // Whether the frame may be placed outside the picture; false for an
    // unknown frame.
    bool canBeOutside(const QString& frameId) const { return m_canBeOutside.value(frameId, false); }
    int count() const { return static_cast<int>(m_canBeOutside.size()); }

private:
    QHash<QString, bool> m_canBeOutside;
};

// The process-wide frame pack, loaded from the program's resources on first
// use.
const CFramePack& framePack();
// Whether the frame `frameId` may lie outside the picture; false for an
// empty or unknown name.
bool frameCanBeOutside(const QString& frameId);

// Moves the presets and crash reports of the old documents folder
// (~/Documents/Qov Tintora 7) into the data folder. Only what was copied is
// removed from the old folder, which goes once it is empty; the settings
// remember the move only when everything was copied, so a failed move is
// tried again at the next start. True when the old folder's content was
// moved by this call.
bool moveDocumentsProductFolderToStorageLocation();
