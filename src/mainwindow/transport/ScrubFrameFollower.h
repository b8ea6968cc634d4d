#pragma once

// Moves the transport's playhead (scrubFrame) along with the player's published playback
// state, which is what makes the readouts advance during playback. A seek-bar drag owns the
// playhead while it lasts. Main thread.

#include <QObject>

namespace orvelo {

class PlaylistViewState;
class VideoPlayer;

class ScrubFrameFollower : public QObject {
    Q_OBJECT
public:
    ScrubFrameFollower(PlaylistViewState& state, VideoPlayer& player, QObject* parent = nullptr);

private:
    void follow();

    PlaylistViewState& state_;
    VideoPlayer& player_;
};

}  // namespace orvelo
