#pragma once

// Saving the open image: to a file by a save task on the output job, to a
// file by another program (the background image saver), or in memory for the
// host application. Every save ends in exactly one fileSaveCompleted. A save
// by another program counts as done only when the program reports it and the
// file is really there, new and readable. Its signal is the document
// engine's. Main thread.

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/FileFormat.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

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

    // With an external saver (and a source file to hand it) the saver
    // writes the file; otherwise a save task does, once the image work has
    // ended.
    void saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                        Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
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
    void startSaveOperation(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                            Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver);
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
    };
    QHash<QString, ExternalSave> m_externalSaves;
    QList<QPointer<CExternalImageSaverNotifier>> m_externalSaverNotifiers;
};
