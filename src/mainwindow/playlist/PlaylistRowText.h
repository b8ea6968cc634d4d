#pragma once

// The texts of the playlist rows and the list: durations, format labels, member counts,
// badges and the transition badge's help.

#include "model/PlaylistItem.h"

#include <QString>

namespace orvelo {

// Minutes and seconds, minutes never wrapped into hours ("62:05"); 0:00 for a value that is
// not finite or negative, at most 5999:59.
QString formatDuration(double seconds);
// Hours only from one hour on ("1:00:00", "0:59"); 0:00 for a value that is not finite
// or negative, at most 99:59:59.
QString formatTime(double seconds);
// "AUDIO" without channels, else "2 ch · 48.0k" (the rate only when known).
QString audioFormatLabel(const VideoFileInfo& info);
// "1 clip", else "<n> clips".
QString folderMemberCountText(int count);
// The clip row's format text: the audio label, the picture size "%dx%d", or "Web" for a
// web row whose picture size is unknown.
QString clipFormatText(const PlaylistItem& item);
// "@%.2f" of the rate for movies; empty for stills, web pages and audio files.
QString clipRateText(const PlaylistItem& item);
// A fraction as a whole percentage, halves away from zero ("43%").
QString transcodePercentText(double fraction);
// Type, target and length of the outgoing transition, then the fades, joined by "; ".
QString transitionBadgeHelp(const PlaylistItem& item);
// Whether the row carries a transition or a fade at all.
bool hasTransitionBadge(const PlaylistItem& item);
// The name line's state badges in their order: "[Loop]", "[Next]", "[Jump]".
QStringList stateBadges(const PlaylistItem& item);

}  // namespace orvelo
