#pragma once

// Whether the Primary may write into the Backup's shared show folder: a read-only or stale
// share fails a real write, whatever its permission bits say.

#include <QString>

namespace orvelo::media {

// Creates ".orvelo-write-probe-" and 8 upper-case hex digits (from a new random UUID) holding
// the one byte 0x54 directly inside `folder`, without following a link at that name, then
// removes it (a failed removal is ignored). True when the creation and write succeeded.
bool isWritableFolder(const QString& folder);

}  // namespace orvelo::media
