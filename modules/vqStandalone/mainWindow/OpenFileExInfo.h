#pragma once

// What an open carries over from the previous image: a preset id, or the
// previous image's parameters (they win over the id), and whether the
// preset information panel may open when the preset is selected.

#include <QHash>
#include <QMetaType>
#include <QString>

using StringsMap = QHash<QString, QString>;

struct OpenFileExInfo
{
    StringsMap presetParams;
    QString presetId;
    bool keepPresetInfo = false;
};

Q_DECLARE_METATYPE(OpenFileExInfo)
