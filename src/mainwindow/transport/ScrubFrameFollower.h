#pragma once

// Moves the transport's playhead (scrubFrame) along with the player's published playback
// state, which is what makes the readouts advance during playback. A seek-bar drag owns the
// playhead while it lasts, and so does the player's own internal seek. After the clip ended
// the playhead stays pinned on the last playable frame; with a trim it does not follow the
// engine to frames before IN. Main thread.

#include <QObject>

#include <cstdint>
#include <optional>

namespace orvelo {

class PlaylistManager;
class PlaylistViewState;
class VideoPlayer;
struct PlaylistItem;

class ScrubFrameFollower : public QObject {
    Q_OBJECT
public:
    ScrubFrameFollower(PlaylistViewState& state, VideoPlayer& player, const PlaylistManager& playlist,
                       QObject* parent = nullptr);

    // Where the playhead goes for an engine frame, or nothing when it stays where it is.
    static std::optional<double> followedFrame(const PlaylistItem& row, std::int64_t engineFrame, bool hasReachedEnd);

private:
    void follow();

    PlaylistViewState& state_;
    VideoPlayer& player_;
    const PlaylistManager& playlist_;
};

}  // namespace orvelo
