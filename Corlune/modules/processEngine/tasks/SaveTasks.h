#pragma once

// Saving the open image. A save renders the open image at full resolution
// with the after dictionary on an engine agent of its own (with the current
// calibration module), so it never disturbs the preview targets, and writes
// the pixels with the image's EXIF (orientation 1), ICC profile and the
// software tag. Saves go to the output job; type 602, id "SaveTaskId".
//
// CProcessEngineSaveTask (provider, eightBit): the abstract base. Emits
//   saveProgressed(image, percent) while it renders, each time a whole
//   percent more is done (from the processing thread; queued to the
//   receiver's onSaveProgressed), and
//   saveFailed(image), connected to the receiver's onSaveFailed, exactly once
//   for every save that does not deliver: render failure, cancellation, no
//   pixels, a refused write, and also a task dropped unrun (replaced, removed
//   or refused by a stopped pool) or ended by an exception.
//
// CProcessEngineSaveToFileTask (provider, path, jpegQuality, tiffCompression,
//   eightBit, fileFormat): writes the file (8-bit samples when eightBit, else
//   16-bit; the format follows the extension). A JPEG or TIFF is decoded,
//   rendered and encoded in bands at once (StreamingSave.h), with the same
//   file as a whole render saved; the log tells, for each save, whether it
//   was written in bands or rendered whole first. Emits
//   saveImageToFileCompleted(image, format written), connected to the
//   receiver's onSaveImageToFileCompleted, or saveFailed.
//
// CSaveTargetWatch: for saves made by another program (the background image
//   saver), whose word alone does not prove the file was written. Made on the
//   target path before the save is handed over; writtenSince() answers, once
//   the saver reported success, whether the file is really there, written
//   since (not the file that was there before) and readable as an image.

#include "ProcessEngineOutputTask.h"

#include <processEngine/job/AgentProviders.h>

#include <Qov/FileFormat.h>
#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>

namespace Qov {
class Agent;
}

class CProcessEngineSaveTask : public CProcessEngineOutputTask
{
    Q_OBJECT
public:
    // The private provider: one engine agent over the open image; every
    // target gets the identity filter and is discarded after its render.
    class AgentProvider : public CSequentialAgentProvider
    {
    public:
        // No agent for an image without pixels.
        explicit AgentProvider(const QovImageProxyPtr& image);

        // Sets the module as it is, without the image's own Exif.
        bool setCafModule(const Qov::CalibrationModule* module) override;
        Qov::Target* addTarget(const std::string& name, int mode, const Qov::Dictionary& parameters) override;
        Qov::Target* addTarget(int mode, const Qov::Dictionary& parameters) override;
        using CSequentialAgentProvider::addTarget;
        // Saves never schedule: always false.
        bool scheduleThreadGraphProcess(const std::string& name, unsigned scale, const Qov::Rect* region,
                                        Qov::Progress* progress) override;
    };

    // An image must be open.
    CProcessEngineSaveTask(IImageProcessingDataProvider* provider, bool eightBit);
    ~CProcessEngineSaveTask() override;

    bool eightBit() const { return m_eightBit; }

    int type() const override;
    IQovAgentProvider* agentProvider() const override;
    void connectResultSignals(QObject* receiver) override;
    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    // The after dictionary keeping the image's own colour profile.
    Qov::Dictionary getDictionaryParameters() override;
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override;
    void onProcessingFailed(bool cancelled) override;
    void onEndedWithoutResult(ETaskEnd reason) override;

signals:
    void saveProgressed(const QovImageProxyWeakPtr& pInitialImagePtr, int percent);
    void saveFailed(const QovImageProxyWeakPtr& pInitialImagePtr);

protected:
    // Emits saveFailed unless the end was already reported.
    void reportFailure();
    // Marks the end as reported (by a completion signal).
    void markEndReported() { m_endReported = true; }
    bool endReported() const { return m_endReported; }

private:
    // Called on the render's threads.
    void reportProgress(double fraction);

    bool m_eightBit;
    std::unique_ptr<AgentProvider> m_agentProvider;
    bool m_endReported = false;
    std::atomic<int> m_reportedPercent{0};
};

class CProcessEngineSaveToFileTask : public CProcessEngineSaveTask
{
    Q_OBJECT
public:
    // fileFormat -1: taken from the path's extension.
    CProcessEngineSaveToFileTask(IImageProcessingDataProvider* provider, const QString& path, int jpegQuality,
                                 bool tiffCompression, bool eightBit, int fileFormat);

    const QString& path() const { return m_path; }

    void connectResultSignals(QObject* receiver) override;
    Qov::Dictionary getDictionaryParameters() override;
    int outputSampleType() const override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;

protected:
    // A JPEG or TIFF of the whole picture is rendered in bands straight into the encoder; any
    // other save renders the whole picture first.
    bool runProcessing(IQovAgentProvider* agents, Qov::Target* target, Qov::Progress* progress) override;

signals:
    void saveImageToFileCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, Qov::FileFormat fileFormat);

private:
    // The format the file is written in; a given format that disagrees with
    // the extension is logged.
    Qov::FileFormat writtenFormat() const;

    QString m_path;
    int m_jpegQuality;
    bool m_tiffCompression;
    int m_fileFormat;
};

class CSaveTargetWatch
{
public:
    // Notes what is at path now.
    explicit CSaveTargetWatch(const QString& path);

    const QString& path() const { return m_path; }
    // The file exists, is not the one noted at construction (it is new, or
    // its time or size changed) and is a JPEG or TIFF by its content.
    bool writtenSince() const;

private:
    QString m_path;
    bool m_existed = false;
    QDateTime m_modified;
    qint64 m_size = -1;
};

// Writes the pixels to path (JPEG or TIFF by its extension) with the
// metadata's EXIF (orientation set to 1) and ICC profile, the software tag
// "Qov Tintora 7" and the save options. The framework writes a temporary file
// and renames it, so a failed write leaves an existing file untouched. True
// when the file was written; status holds the framework's answer.
bool savePixelDataToDisk(const QString& path, const PixelDataPtr& pixels, int jpegQuality, bool tiffCompression,
                         bool force8Bits, Qov::ImageStatus* status,
                         const std::shared_ptr<const Qov::Metadata::Metadata>& metadata);
