#pragma once

// Small file helpers of the stand-alone shell.

#include <QRegularExpression>
#include <QString>

class QObject;
class QRegularExpressionValidator;

// A whole-line match of 0 to maxLength characters, none of them \ / : * ? "
// < > | bell, line feed, carriage return, tab or vertical tab.
QRegularExpression fileNameRegularExpression(unsigned maxLength);
// A validator on fileNameRegularExpression(10), owned by the parent.
QRegularExpressionValidator* fileNameValidator(QObject* parent);

// The path's suffix ("tif"), with a leading dot when asked (".tif"); empty
// for an empty path or a name without suffix.
QString fileSuffix(const QString& path, bool withLeadingDot);

// Moves the presets and crash reports of the old documents folder
// (~/Documents/Qov Tintora 7) into the data folder. Only what was copied is
// removed from the old folder, which goes once it is empty; the settings
// remember the move only when everything was copied, so a failed move is
// tried again at the next start. True when the old folder's content was
// moved by this call.
bool moveDocumentsProductFolderToStorageLocation();
