/*
 * Asks the kernel, through SO_PEERCRED, for the process behind a connected local socket; a closed
 * socket or failed query gives -1.
 */
#include "localPeer.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>

qint64 localPeerPid(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return -1;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return -1;
    return credentials.pid;
}
