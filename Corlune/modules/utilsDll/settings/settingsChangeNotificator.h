#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QObject>

namespace QOV_ztnv7 {

// Announces every settings write, always on the main thread.
class UTILSDLL_EXPORT SettingsChangeNotificator final : public QObject
{
    Q_OBJECT
public:
    SettingsChangeNotificator() = default;

signals:
    void settingsValueChanged(const QString& key);
};

} // namespace QOV_ztnv7
