/*
 * Matches the saver's reports to the files of a run by normalised path. States are kept by output
 * and failure reasons by input; summary joins the two through the parallel lists.
 */
#include "batchRunTally.h"

#include <QDir>
#include <QFileInfo>

using namespace ApplicationCommand;

namespace {

// The saver answers with the paths it was given, normalised its own way.
QString reportKey(const QString& path)
{
    // Works on the text of the path only, so links are not resolved; a relative path is taken from
    // the current folder.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

} // namespace

void CBatchRunTally::start(const QStringList& inputs, const QStringList& outputs)
{
    m_inputs.clear();
    m_outputs.clear();
    m_states.clear();
    m_reasons.clear();
    // Outputs must be distinct: the states are one per key, while fileCount counts list entries.
    // Entries without a partner in the other list are dropped.
    for (qsizetype i = 0; i < inputs.size() && i < outputs.size(); ++i) {
        m_inputs << reportKey(inputs.at(i));
        m_outputs << reportKey(outputs.at(i));
        m_states.insert(m_outputs.last(), EState::Waiting);
    }
}

bool CBatchRunTally::fileProcessed(const QString& output, bool success)
{
    const auto state = m_states.find(reportKey(output));
    // Written is final, while Failed can still become Written. A success after a failure therefore
    // returns true, and a second failure returns false.
    if (state == m_states.end() || *state == EState::Written)
        return false;
    if (!success && *state == EState::Failed)
        return false;
    *state = success ? EState::Written : EState::Failed;
    return true;
}

void CBatchRunTally::fileFailed(const QString& input, SaveErrorCode code)
{
    const QString key = reportKey(input);
    // Only the reason is stored; the file counts as failed once fileProcessed says so.
    if (m_inputs.contains(key) && !m_reasons.contains(key))
        m_reasons.insert(key, code);
}

int CBatchRunTally::reportedCount() const
{
    int count = 0;
    for (const EState state : m_states)
        count += state == EState::Waiting ? 0 : 1;
    return count;
}

SBatchSummary CBatchRunTally::summary(int skipped, SaveErrorCode unreportedCode) const
{
    SBatchSummary summary;
    summary.skipped = skipped;
    for (qsizetype i = 0; i < m_outputs.size(); ++i) {
        const EState state = m_states.value(m_outputs.at(i));
        if (state == EState::Written)
            ++summary.processed;
        else if (state == EState::Failed)
            summary.failures.append({m_inputs.at(i), m_reasons.value(m_inputs.at(i), ProcessingError)});
        else
            summary.failures.append({m_inputs.at(i), unreportedCode});
    }
    return summary;
}
