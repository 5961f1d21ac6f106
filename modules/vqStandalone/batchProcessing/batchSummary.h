#pragma once

// What a batch run tells the user at its end: how many photos were written,
// how many were skipped because their output existed and the user chose to
// keep it, and which could not be processed and why.

#include <interprocessApi/applicationCommands.h>

#include <QList>
#include <QString>

struct SBatchFailure
{
    QString input;
    ApplicationCommand::SaveErrorCode code = ApplicationCommand::ProcessingError;
};

struct SBatchSummary
{
    int processed = 0;
    int skipped = 0;
    QList<SBatchFailure> failures; // in the batch's order; cancelled files too
};

// The reason of one failure, for the user.
QString batchFailureReason(ApplicationCommand::SaveErrorCode code);

// The message (rich text; file names escaped): the processed count, then the
// skipped count and the failures with their reasons when there are any.
QString batchSummaryText(const SBatchSummary& summary);
