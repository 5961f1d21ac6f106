#include "errorCollection.h"

#include <loggerSupport/qovLog.h>

using namespace ApplicationCommand;

namespace {

// By path: QFileInfo's own equality calls files that do not exist (any more) equal.
bool sameFile(const QFileInfo& a, const QFileInfo& b)
{
    return a.absoluteFilePath() == b.absoluteFilePath();
}

} // namespace

bool ErrorCollection::addError(SaveErrorCode code, const QFileInfo& file)
{
    ASSERT_X(code != NoError, "a saved file is not an error");
    if (code == OperationCanceled) {
        m_canceledFiles.append(file);
        return false;
    }
    // Canceled first, failed later (a new save of it, or the saver's own
    // report): the failure is what the user must see.
    m_canceledFiles.removeIf([&file](const QFileInfo& canceled) { return sameFile(canceled, file); });
    const auto firstOfCodeOrLater = std::find_if(m_errors.begin(), m_errors.end(),
                                                 [code](const SEntry& entry) { return entry.code >= code; });
    m_errors.insert(firstOfCodeOrLater, SEntry{code, file});
    emit errorsChanged();
    return true;
}

void ErrorCollection::removeFile(const QFileInfo& file)
{
    m_errors.removeIf(
        [&file](const SEntry& entry) { return entry.code != DestinationFolderNotFound && sameFile(entry.file, file); });
    emit errorsChanged();
}

void ErrorCollection::clear()
{
    m_errors.clear();
    m_canceledFiles.clear();
    emit errorsChanged();
}

int ErrorCollection::countOf(SaveErrorCode code) const
{
    return static_cast<int>(
        std::count_if(m_errors.cbegin(), m_errors.cend(), [code](const SEntry& entry) { return entry.code == code; }));
}
