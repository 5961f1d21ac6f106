/*
 * Passes the save record folder and the removal of abandoned saves straight to the codecs library.
 */
#include <Qov/SaveRecord.h>

#include <QovCodecs/saveRecord.h>

namespace Qov {

void SetSaveRecordFolder(const std::string& utf8Folder)
{
    Codecs::setSaveRecordFolder(utf8Folder);
}

std::string GetSaveRecordFolder()
{
    return Codecs::saveRecordFolder();
}

int RemoveAbandonedSaves()
{
    return Codecs::removeAbandonedSaves();
}

} // namespace Qov
