// Where the imaging link's sockets live and whose they are: a folder only the user can use, and sockets
// that belong to the user, so another account can neither receive the patients sent nor stand in the way.
#pragma once

#include <QString>

namespace platform::imaging_sockets {

struct SocketFolder {
    QString path;    // the folder the sockets are in
    QString problem; // why it cannot be used, in the user's terms; empty when it can
};

// The folder of the sockets: chosen when not empty (KLV_IMAGING_SOCKETS, --dir); else $XDG_RUNTIME_DIR;
// else a folder of the user's own in the temporary folder, made 0700 when missing. A folder that is not
// the user's, or others may use, is refused there.
SocketFolder socketFolder(const QString& chosen = {});

// Why the socket file at path must not be used: it belongs to another user. Empty when it is the
// user's or does not exist.
QString foreignOwner(const QString& path);

// Why the server at the other end of a connected local socket must not be sent to: it runs as another
// user. Empty when it is the user's.
QString foreignPeer(qintptr descriptor, const QString& path);

} // namespace platform::imaging_sockets
