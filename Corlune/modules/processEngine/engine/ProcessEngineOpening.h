#pragma once

// Opening an image: reading the file (at least 32 pixels a side, loaded in
// full with its sidecar while user input waits), building its jobs pool, and
// starting the document with its orientation and, through the views
// (IDocumentViews), its first previews. Before an open, everything of the
// previous image is let go and the snapshots start over with the fixed ones.
// Main thread.

#include "ImageFilePrefetch.h"

#include <correctionEngine/qovimageproxy.h>

#include <Qov/Dictionary.h>
#include <Qov/FileFormat.h>

#include <QString>

class CProcessEngineDocument;
class CProcessEngineImageQueries;
class IDocumentViews;

// What an opened image is for: editing starts its first previews; an image opened only to be
// saved renders nothing before the save.
enum class EOpenPurpose
{
    Editing,
    SavingOnly,
};

class CProcessEngineOpening final
{
public:
    // views: the editing side, or null for an engine that only saves; it
    // outlives the opening.
    CProcessEngineOpening(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries,
                          IDocumentViews* views);

    // A save-only open keeps no snapshots: they show only in the window, and a process that only
    // saves (the background saver) has no preset library to take the fixed ones from.
    void resetBeforeOpen(EOpenPurpose purpose = EOpenPurpose::Editing);
    // Waits for the previous image's work first. False when the file is no
    // image the engine takes; strError (may be null) then holds the user's
    // message. An image opened for editing is read on a worker thread while
    // the window keeps painting (user input is swallowed meanwhile); an open
    // asked for during that wait is refused (false, nothing in strError).
    bool openFile(const QString& path, bool pluginMode, const Qov::Dictionary& initialAfterParams, QString* strError,
                  EOpenPurpose purpose = EOpenPurpose::Editing);
    // Reads path in full now, as openFile would, without touching the open
    // image: false (strError holding the user's message) when it is no image
    // the engine takes; otherwise the next openFile of path takes the read.
    bool readFile(const QString& path, QString* strError);
    // Starts reading path on a worker thread; the next openFile of path
    // takes the read instead of reading the file again.
    void prefetchFile(const QString& path, EOpenPurpose purpose = EOpenPurpose::Editing);
    // An open is waiting for its file's read.
    bool isOpening() const { return m_opening; }
    // The host's image, with orientation 1 and no description flags.
    bool openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat);

private:
    // The new image's pool replaces the open one; the image starts turned
    // to its metadata orientation (useMetadataOrientation) or with its first
    // previews (neither rendered for an image opened only to be saved).
    void startDocument(int fileFormat, const QovImageProxyPtr& image, bool useMetadataOrientation, int flags,
                       const Qov::Dictionary& initialAfterParams, EOpenPurpose purpose = EOpenPurpose::Editing);

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    IDocumentViews* const m_views;
    CImageFilePrefetch m_prefetch;
    bool m_opening = false;
};
