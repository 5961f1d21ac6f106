#pragma once

// What an open carries over from the previous image: a preset id, or the
// previous image's parameters (they win over the id) with what its
// switched-off palettes held back, and whether the preset information panel
// may open when the preset is selected.

#include <QHash>
#include <QMetaType>
#include <QString>

using StringsMap = QHash<QString, QString>;

struct OpenFileExInfo
{
    StringsMap presetParams;
    // Shown in their switched-off palettes, not rendered; only with presetParams.
    StringsMap heldBackParams;
    QString presetId;
    bool keepPresetInfo = false;
};

Q_DECLARE_METATYPE(OpenFileExInfo)
