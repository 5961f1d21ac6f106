#pragma once

// The start of a look-at tool that shows the editor window: the program
// session (tests/common/programSession) over an empty data folder of its own
// (no user presets take part), the engine with the data engineDataFolder()
// finds, and the program's fonts and style.

#include "toolPaths.h"

#include <programSession.h>

#include <QTemporaryDir>
#include <QTextStream>

namespace QovTools {

// False, with the reason on the error output under `program`'s name, when
// the engine data is missing.
inline bool startDemoSession(QovTest::CProgramSession& session, const QTemporaryDir& userData, const char* program)
{
    QString tried;
    const QString dataDir = engineDataFolder(&tried);
    if (dataDir.isEmpty() || !session.startProgram(userData.path(), dataDir)) {
        QTextStream(stderr) << program << ": no engine data in " << tried << "\n";
        return false;
    }
    QovTest::CProgramSession::startLook();
    // The window as the program composes it: Qt's file dialogs, saves in the background.
    session.scriptedDialogs = false;
    session.saveInBackground = true;
    return true;
}

} // namespace QovTools
