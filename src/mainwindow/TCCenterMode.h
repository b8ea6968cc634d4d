#pragma once

// What the transport's centre timecode readout shows, stored by its text under
// "ui.tcCenterMode"; and how the elapsed and remaining readouts are written.

#include <QString>

#include <optional>

namespace orvelo {

struct PlaylistItem;

enum class TCCenterMode { embedded, relative, nextBookmark };
enum class TimeDisplayMode { minutesSeconds, hoursMinutesSeconds };

QString rawValue(TCCenterMode mode);
// A text that names no mode reads as embedded.
TCCenterMode tcCenterModeFromRaw(const QString& text);

// The stored mode, except that "next bookmark" reads as embedded while the current row
// has no bookmarks (or there is no current row). The stored value stays.
TCCenterMode effectiveTCMode(TCCenterMode stored, const std::optional<PlaylistItem>& currentRow);

}  // namespace orvelo
