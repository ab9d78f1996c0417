// Patient records kept to their user: new files and folders private, and the folders others can read named.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// From now on files this process creates are readable and writable by its user alone (0600) and its
// folders usable by that user alone (0700), whatever umask it was started with. A folder whose default
// access list says otherwise (a place the user chose to share) keeps that say.
void keepNewFilesPrivate();

// Makes folder with the parents it lacks; a folder made here is 0700. False when it cannot be made.
bool makePrivateFolder(const QString& folder);

// Gives an existing folder to its user alone (0700). False when its mode cannot be changed.
bool makeFolderPrivate(const QString& folder);

// The files directly in folder that users other than its owner may read or write through it.
QStringList openToOthers(const QString& folder);

// What the user is told when a practice folder is open to others, with the command that closes it;
// empty when nothing in it is.
QString openToOthersWarning(const QString& folder);

} // namespace platform
