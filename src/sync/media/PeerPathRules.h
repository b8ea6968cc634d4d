#pragma once

// Names and relative paths that arrive from the peer, checked before they meet this
// machine's disk: a name must stay a name, a relative path must stay below its folder.

#include <QString>

namespace orvelo::media {

// One path component: not empty, not "." or "..", no "/", no NUL or other control character.
bool isBareFileName(const QString& name);

// A relative path of bare file names joined by single "/" ("Clips/a.mov"); no leading or
// trailing "/", no empty, "." or ".." component.
bool isSafeRelativePath(const QString& path);

}  // namespace orvelo::media
