#pragma once

// Copies the engine's fresh reading of the loaded file into the current row's cached file
// information, so that the row's length, rate and timecode match what plays.

namespace orvelo {

class PlaylistManager;
class VideoPlayer;
struct VideoFileInfo;

// The incoming reading, except that a blank codec, container or pixel-format text (empty,
// "—", "Unknown" or "0" once spaces and tabs are trimmed) keeps the stored one: a probe that
// could not name the codec must not erase a name found before.
VideoFileInfo mergedFileInfo(const VideoFileInfo& keeping, const VideoFileInfo& incoming);

enum class FileInfoRefresh { nothingLoaded, reordering, notFresh, unchanged, updated };

// Merges the player's reading into the current row without an undo step. Skipped without a
// current row or a loaded file, while the playlist is reordered, when the player's information is not about the current
// row's file, or when the row already holds this reading (same version).
FileInfoRefresh refreshCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player);

// The same, with its log lines.
void updateCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player);

}  // namespace orvelo
