#pragma once

// Saving the open image: to a file by a save task on the output job, to a
// file by another program (the background image saver), or in memory for the
// host application. Every save ends in exactly one fileSaveCompleted. A save
// by another program counts as done only when the program reports it and the
// file is really there, new and readable. Its signal is the document
// engine's. Main thread.
//
// A save renders the picture the user opened, or nothing. The saver reads the
// photo's file again, so it gets the file only with the record of the file as
// it was read, and renders it only while it is still that file. A photo whose
// file changed since it was read is rendered here from the picture in memory
// while it is the open photo; a save that would replace the file with it, now
// that the file is another, does not happen here (the window asks the user
// first) and is left to the saver's refusal, which the user sees, when the
// saver takes it.

#include <processEngine/saveSource.h>

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/FileFormat.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class CExternalImageSaverNotifier;
class CProcessEngineDocument;
class CProcessEngineImageQueries;
class CProcessEngineJobsPool;
class CSaveTargetWatch;
class IExternalImageSaver;

class CProcessEngineSaving final : public QObject
{
    Q_OBJECT
public:
    CProcessEngineSaving(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries);
    ~CProcessEngineSaving() override;

    // What a save of the open photo renders, as it is now (an empty source
    // without an image).
    SSaveSource saveSource() const;
    // The open photo and the record of its file only, without what the saver needs to
    // render it: enough to ask what changed at the file.
    SSaveSource openedFile() const;
    // With an external saver (and a source file to hand it) the saver
    // writes the file; otherwise a save task does, once the image work has
    // ended. The first form saves the open photo as it is now.
    void saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                        Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
    void saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression, bool tiffCompress,
                        bool tiffConvert, Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
    // Saves with a task and waits (at most timeoutMs) for its end; false at
    // once without an image or a path.
    bool saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                            Qov::FileFormat fileFormat, bool bBlockUserInput, int timeoutMs);
    // Renders the open image for the host and waits for the pixels; empty
    // on failure.
    PixelDataPtr processOpenedImageForPS();

    // ---- Save task results, on the main thread ----
    void onSaveFailed(const QovImageProxyWeakPtr& image);
    void onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format);

signals:
    // fileFormat: the format written; kFileFormatUnknown on failure.
    void fileSaveCompleted(bool success, Qov::FileFormat fileFormat);
    // A save to `path` that this process wrote (not another program) failed;
    // just before its fileSaveCompleted.
    void saveWrittenHereFailed(const QString& path);

private:
    CProcessEngineJobsPool* pool() const;
    void startSaveOperation(const SSaveSource& source, const QString& path, int jpgCompression, bool tiffCompress,
                            bool tiffConvert, Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
    // A save to `path` of the photo `image`, and whether it lands on the photo's own file.
    struct SWrite
    {
        QovImageProxyWeakPtr image;
        QString path;
        bool overSource = false;
    };
    // Hands the save to the external saver, which reports its end.
    void saveThroughSaver(const SSaveSource& source, const SWrite& write, int jpgCompression, bool tiffCompress,
                          bool tiffConvert, IExternalImageSaver& saver);
    // Ends a save that nothing will write.
    void refuseSave(const QString& path, const char* reason);
    // A save landed: one over the photo's own file makes that file the photo's own write.
    void noteWritten(const SWrite& write);
    // The oldest write of a save task of `image`, taken off the list.
    std::optional<SWrite> takeTaskWrite(const QovImageProxyWeakPtr& image);
    // The external saver's report of one file.
    void onExternalFileSaved(const QString& outputFile, bool success);

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    // Files handed to an external saver whose end is still to come, by
    // target path: the format written and what was at the path before.
    struct ExternalSave
    {
        Qov::FileFormat format = Qov::kFileFormatUnknown;
        std::shared_ptr<CSaveTargetWatch> watch;
        SWrite write;
    };
    QHash<QString, ExternalSave> m_externalSaves;
    // The saves the save tasks are writing, oldest first.
    QList<SWrite> m_taskWrites;
    // The file the last save of the photo over its own file put there (see SSaveSource::ownWrite).
    QovImageProxyWeakPtr m_ownWriteImage;
    std::optional<Qov::CSourceIdentity> m_ownWrite;
    QList<QPointer<CExternalImageSaverNotifier>> m_externalSaverNotifiers;
};
