#pragma once

// Where a file of the Primary lies relative to its show folder, as the Backup's shared show
// folder of the same name should hold it.

#include <QString>

#include <optional>

namespace orvelo::media {

// With the remote show folder /Volumes/Share/ShowA: the part of `path` after the last
// "/ShowA/" (case-sensitive), else the file name alone. Nothing when `remoteShowFolder` is
// empty. "/Users/op1/ShowA/Clips/a.mov" gives "Clips/a.mov", "/Users/op1/Desktop/b.mov"
// gives "b.mov".
std::optional<QString> showRelative(const QString& path, const QString& remoteShowFolder);

}  // namespace orvelo::media
