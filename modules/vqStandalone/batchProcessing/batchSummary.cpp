/*
 * Composes the closing message of a batch as rich text. The counts are translated and highlighted
 * first, then failures are listed line by line, each with the reason for its code.
 */
#include "batchSummary.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Failures named one by one at most; the rest are counted.
constexpr int kListedFailures = 10;

const QString kHighlight = QStringLiteral("<span style=\"color:#a13f1b;\">%1</span>");

QString tr(const char* text)
{
    // The context name is part of the translation lookup, so changing it would lose the existing
    // translations of these texts.
    return QCoreApplication::translate("CStandaloneBatchDlg", text);
}

QString imageCount(int count)
{
    // The count is filled in before the text goes into the span, so each step has just one place
    // marker to replace.
    return kHighlight.arg(tr("%1 image(s)").arg(count));
}

} // namespace

QString batchFailureReason(ApplicationCommand::SaveErrorCode code)
{
    using namespace ApplicationCommand;
    switch (code) {
    case NoError:
        return QString();
    case InputFileNotFound:
        return tr("the photo cannot be found or read");
    case OutputFileExists:
        return tr("the output file already exists");
    case NoSpaceOnDestination:
        return tr("there is not enough room on the destination");
    case DestinationWriteProtected:
        return tr("the destination folder is write-protected");
    case DestinationFolderNotFound:
        return tr("the destination folder cannot be found");
    case OperationCanceled:
        return tr("cancelled");
    case InputFileChanged:
        return tr("the photo was changed by another program since it was opened");
    case ProcessingError:
        break;
    }
    // Reached by ProcessingError and by a code that has no case above.
    return tr("the photo could not be rendered or written");
}

QString batchSummaryText(const SBatchSummary& summary)
{
    QString text = tr("%1 were successfully processed").arg(imageCount(summary.processed));
    if (summary.skipped > 0)
        text += QStringLiteral(".<br>")
                + tr("%1 skipped: their output already exists.").arg(imageCount(summary.skipped));
    if (summary.failures.isEmpty())
        return text;
    // The skipped sentence brings its own full stop, so one is added here only when that sentence
    // is absent. Without skips or failures the message ends with no full stop.
    if (summary.skipped == 0)
        text += QLatin1Char('.');
    text += QStringLiteral("<br>") + tr("%1 could not be processed.").arg(imageCount(int(summary.failures.size())));
    // With 13 failures, ten are named and the last line says "and 3 more"; with exactly ten there
    // is no such line.
    const qsizetype listed = std::min<qsizetype>(summary.failures.size(), kListedFailures);
    for (qsizetype i = 0; i < listed; ++i) {
        const SBatchFailure& failure = summary.failures.at(i);
        // Name and reason are escaped because the message is HTML, and joined by + so that a
        // percent sign in a file name is not read as a place marker.
        text += QStringLiteral("<br>") + QFileInfo(failure.input).fileName().toHtmlEscaped() + QStringLiteral(": ")
                + batchFailureReason(failure.code).toHtmlEscaped();
    }
    if (summary.failures.size() > listed)
        text += QStringLiteral("<br>") + tr("and %1 more").arg(summary.failures.size() - listed);
    return text;
}
