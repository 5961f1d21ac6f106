#pragma once

// One file written in this process: opens the source with the document
// engine, applies the edit and saves it through the engine's own save task
// (which writes a temporary file beside the target and renames it when
// complete).

#include "fileSave.h"

#include <caf/CalibrationModuleRef.h>

#include <memory>

class CDocumentEngine;

class CSaveJob final : public CFileSave
{
    Q_OBJECT
public:
    explicit CSaveJob(const SSaveRequest& request, QObject* parent = nullptr);
    ~CSaveJob() override;

    void start() override;
    void cancel() override;

private:
    void onSaveCompleted(bool success);
    void finish(ApplicationCommand::SaveErrorCode code);
    // NoError while the input is the file the window read (for a request that checks its source);
    // else why it is not.
    ApplicationCommand::SaveErrorCode checkSource() const;
    // Puts the request's calibration module on the opened photo (for a
    // batch file, the installed module that fits it); false when the named
    // one is not an installed module or does not fit the photo.
    bool applyCalibrationModule();

    // Declared before the engine, so it outlives the engine's use of it.
    CalibrationModuleRef m_module;
    std::unique_ptr<CDocumentEngine> m_engine;
    bool m_canceled = false;
};
