#pragma once

// A small file that holds a secret: only its owner may read it, at every moment, and it is
// replaced whole. Its folder is the owner's alone (0700); the file is created 0600 under a
// temporary name and renamed into place, so no reader ever sees a part of it and no group or
// other bit is set on any file at any step. A symbolic link at the temporary's or the
// file's name is replaced or refused, never followed.

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvelo::owner_only_file {

// Creates the folder (its missing parents as usual) with mode 0700, and takes the group and
// other bits off a folder that is already there. `error` gets the system's reason.
bool prepareFolder(const QString& folder, QString* error = nullptr);

// Writes `bytes` to a new temporary in `folder`, syncs it, renames it over `name` and syncs
// the folder. On failure the file that was there stays as it was.
bool replace(const QString& folder, const QString& name, const QByteArray& bytes, QString* error = nullptr);

// The content of the regular file at `path`, when it is one (a link is not followed) and no
// longer than `maxBytes`; nothing otherwise. `problem` gets why a file that is there could
// not be read, and stays empty when there is no file.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes, QString* problem = nullptr);

// Removes the file (a link itself, not what it points to). A missing file is no failure.
bool remove(const QString& path, QString* error = nullptr);

}  // namespace orvelo::owner_only_file
