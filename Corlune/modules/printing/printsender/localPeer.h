#pragma once

#include <QtGlobal>

class QLocalSocket;

// The process id at the other end of an accepted local connection, as the
// kernel saw it connect; -1 when it cannot be told.
qint64 localPeerPid(const QLocalSocket& socket);
