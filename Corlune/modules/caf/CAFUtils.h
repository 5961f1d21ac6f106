#pragma once

// The file side of calibration modules shared by the manager, the list
// updater and the downloader: module ids, the records a download reports
// and the start-up copy of the shipped list.

#include <QMetaType>
#include <QObject>
#include <QString>

namespace CafFiles {

// Module ids come from the list and from the network; only plain names may
// become file names or URL paths.
bool isValidCafId(const QString& cid);

// "<modules folder>/<cid>.caf"; empty for an id that is not a plain name.
QString moduleFilePath(const QString& cid);

// The list file the program ships, in the resources.
QString builtInListPath();

// The list the updater downloads, waiting for the next start.
QString downloadedListPath();

// Version of the list at path: four numbers, or an empty text when the file
// is not a list or its version has another shape.
QString listVersion(const QString& path);

// Clears read-only permissions, then removes the file; true when no file
// is left at path.
bool removeFile(const QString& path);

// Moves source over target in one step (the old target goes only then);
// false, logged, when the move failed (another volume, say).
bool replaceFile(const QString& source, const QString& target);

// The manager's start: copies the shipped list into the user's storage when
// none is there, and replaces an older one once the copy is complete. A list
// that cannot be read (cut short, no list, no four-number version) is kept
// aside as "<list>.unreadable" and the shipped one installed. False when
// calibration support cannot start: no modules folder, or an unreadable list
// that cannot be moved aside or replaced.
bool copyCafListToUserStorage();

} // namespace CafFiles

// A module fetched for the open image, as reported to the usage statistics.
struct DownloadedModuleData
{
    enum DownloadingMethod
    {
        Unknown = 0,
        AutoDownload = 1,  // the manager asked for the module directly
        WithAmbiguity = 2, // the user chose a lens and no installed module serves it
        Upgrade = 3        // the user chose a lens with an older module installed
    };

    QString cid;
    QString maker;
    QString model;
    QString lens;
    DownloadingMethod method = Unknown;

    static QString methodToString(DownloadingMethod method);
};
Q_DECLARE_METATYPE(DownloadedModuleData)

// One answer of the lens question: the module for that lens, the lens's name
// and an installed module of the same family that could serve instead.
struct CafAmbiguityStructure
{
    QString cid;
    QString lensName;
    QString installedCid;

    // By lens name, ignoring case.
    bool operator<(const CafAmbiguityStructure& other) const;
};
Q_DECLARE_METATYPE(CafAmbiguityStructure)
