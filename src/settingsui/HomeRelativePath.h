#pragma once

// How a settings page shows a stored path.

#include <QString>

#include <optional>

namespace orvelo {

// "~" for the home folder itself and "~/…" below it; any other path, a sibling folder whose
// name merely starts with the home folder's included, stands as it is. No path, or an
// empty one, shows `noPathText`.
QString homeRelativePath(const std::optional<QString>& path, const QString& homeFolder, const QString& noPathText);

}  // namespace orvelo
