#pragma once

// The files of one batch run and what the saver reported for each: a file
// is written, failed (with the saver's reason) or not reported yet. A cancel
// reports the files still waiting as failed at once, while a file being
// written may still end whole afterwards: such a later success counts.

#include "batchSummary.h"

#include <QHash>
#include <QStringList>

class CBatchRunTally
{
public:
    void start(const QStringList& inputs, const QStringList& outputs);

    // The saver's end report for `output`; false when it is not a file of
    // this run or changes nothing.
    bool fileProcessed(const QString& output, bool success);
    // The reason of a failure, by input; the first reason is kept.
    void fileFailed(const QString& input, ApplicationCommand::SaveErrorCode code);

    int fileCount() const { return int(m_outputs.size()); }
    int reportedCount() const;
    bool allReported() const { return reportedCount() == fileCount(); }

    // The written count and the failures in the batch's order; files never
    // reported fail with `unreportedCode`.
    SBatchSummary summary(int skipped, ApplicationCommand::SaveErrorCode unreportedCode) const;

private:
    enum class EState
    {
        Waiting,
        Written,
        Failed,
    };

    QStringList m_inputs;
    QStringList m_outputs;                                       // report keys, parallel to m_inputs
    QHash<QString, EState> m_states;                             // by output
    QHash<QString, ApplicationCommand::SaveErrorCode> m_reasons; // by input
};
