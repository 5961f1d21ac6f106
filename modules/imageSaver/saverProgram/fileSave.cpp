/*
 * Shared base of the saves: expected memory is worked out once at construction, and only the first
 * result is reported.
 */
#include "fileSave.h"

#include "saveMemory.h"

CFileSave::CFileSave(const SSaveRequest& request, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_pictureBytes(expectedSaveMemory(request).bytes)
{
}

void CFileSave::reportFinished(ApplicationCommand::SaveErrorCode code)
{
    if (m_finished)
        return;
    m_finished = true;
    // Deleting this object first drops the queued call.
    QMetaObject::invokeMethod(
        this, [this, code] { emit finished(code); }, Qt::QueuedConnection);
}
