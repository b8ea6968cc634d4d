#pragma once

// The single play/pause action: ends a J/L shuttle, pauses a rolling player, or starts the
// current row from the playhead inside its IN/OUT section (from IN otherwise), re-cueing it
// first when the engine holds another file. On a mirroring Primary the mirror takes the
// command and carries it out at the common deadline. Main thread.

#include <QObject>

#include <cstdint>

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
    // Playing and not paused, as the engine reports it, or a start on its way to the engine
    // (a second play must not pause it, a pause must follow it).
    bool isRolling() const;

private:
    void endShuttleForToggle();
    void start(const PlaylistItem& row, bool wasAtEnd);
    // The start runs on the player's worker; a refusal is retried once from IN.
    void resumeLoadedClip(const PlaylistItem& row, bool wasAtEnd);
    void retryRefusedStart(const PlaylistItem& row, bool started);
    static void logPlayResult(bool started);
    void recueAndStart(const PlaylistItem& row);
    void startAfterRecue(const PlaylistItem& row, std::uint64_t reservation);

    TransportContext context_;
    ShuttleController& shuttle_;
    FollowTargetPreloader& preloader_;
};

}  // namespace orvelo
