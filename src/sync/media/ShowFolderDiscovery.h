#pragma once

// The Backup's show folder found by itself: a folder under which the manifest's files lie at
// their show-relative paths.

#include "sync/media/FileNameSearch.h"
#include "sync/model/SyncMessage.h"

#include <QString>

#include <optional>

namespace orvelo::media {

// For each file with a show-relative path, in manifest order, and each search hit for its
// name ending in "/<showRel>" that matches it: the folder above that path, accepted at once
// when no other file has a show-relative path, else only when another such file matches under
// it too. Nothing when no hit is confirmed. Blocking.
std::optional<QString> discoverLocalShowFolder(const SyncMessage::MediaManifest& manifest,
                                               const FileNameSearch& search);

}  // namespace orvelo::media
