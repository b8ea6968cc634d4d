#pragma once

// The single play/pause action: ends a J/L shuttle, pauses a rolling player, or starts the
// current row from the playhead inside its IN/OUT section (from IN otherwise), re-cueing it
// first when the engine holds another file. On a mirroring Primary the mirror takes the
// command and carries it out at the common deadline. Main thread.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class FollowTargetPreloader;
class ShuttleController;

class PlayPauseController : public QObject {
    Q_OBJECT
public:
    PlayPauseController(TransportContext context, ShuttleController& shuttle, FollowTargetPreloader& preloader,
                        QObject* parent = nullptr);

    void togglePlayPause();
    // Pauses the engine when it is playing; nothing is relayed.
    void pauseIfPlaying();
    // The engine's current file is the row's file (whole canonical paths compared).
    bool playerHasLoaded(const PlaylistItem& row) const;
    // Playing and not paused, as the engine reports it.
    bool isRolling() const;

private:
    void endShuttleForToggle();
    void start(const PlaylistItem& row, bool wasAtEnd);
    bool resumeLoadedClip(const PlaylistItem& row, bool wasAtEnd);
    void recueAndStart(const PlaylistItem& row);

    TransportContext context_;
    ShuttleController& shuttle_;
    FollowTargetPreloader& preloader_;
};

}  // namespace orvelo
