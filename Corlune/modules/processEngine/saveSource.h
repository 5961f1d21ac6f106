#pragma once

// What a save of the open photo renders, taken when the user asks for the save: the photo it was
// asked of, its file with the record of the file as it was read, and what the background saver
// needs to render that file again. A save that starts later (behind another, with the next photo
// open by then) still renders this photo, or nothing: it never takes the photo open when it
// starts.

#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>
#include <Qov/SourceIdentity.h>

#include <QString>

#include <optional>

struct SSaveSource
{
    // The photo in memory; the engine renders it only while it is still the open one.
    QovImageProxyWeakPtr image;
    // Its file; empty for a picture that came without one (the photo host's).
    QString path;
    // The file as it was read; none when it could not be described.
    std::optional<Qov::CSourceIdentity> identity;
    // The file a save of this photo over its own file put there last: a save may replace it
    // again, but it is not the photo that was read.
    std::optional<Qov::CSourceIdentity> ownWrite;
    // For the background saver: the parameters made ready to render the file, and the
    // calibration module's file (empty: none).
    Qov::Dictionary saverDictionary;
    QString cafPath;

    // What changed at the file since it was read; FileGone without a file or a record.
    Qov::ESourceChange change() const;
    // True when a save to `target` lands on the photo's own file (the same path, or a link to it).
    bool isFileOf(const QString& target) const;
    // What a save to `target` finds changed at the photo's own file: FileChanged when another file
    // is there than the photo that was read or the one this photo's last save put there (another
    // program replaced or wrote it), FileGone when none is; None for another target.
    Qov::ESourceChange changeAt(const QString& target) const;
    // The same for a save to the photo's own file, given its change() already taken.
    Qov::ESourceChange changeOfOwnFile(Qov::ESourceChange read) const;
};
