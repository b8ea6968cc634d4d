#pragma once

// A path on the Primary moved under this machine's home folder: the same place relative to
// the other user's home, for files and projects kept in the operator's own folders.

#include <QString>

#include <optional>

namespace orvelo {

// "/Users/<name>/rest" or "/home/<name>/rest" becomes <this home>/rest. Nothing when the path
// is under neither, has no part after the user's name, when <name>'s home is this home
// already, or when the result would lead out of this home ("/Users/a/../../etc").
std::optional<QString> homeSubstituted(const QString& path);
// The same with `home` as this home.
std::optional<QString> homeSubstituted(const QString& path, const QString& home);

}  // namespace orvelo
