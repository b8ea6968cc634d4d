#pragma once

// Previous and next clip: the next (or previous) playable row becomes current and is parked
// on its cue frame with all its settings; the previous button first restarts the clip at IN
// when the playhead stands past it. Never starts playback unless auto-play-on-load is set.
// Main thread.

#include <QObject>

#include <cstdint>
#include <optional>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class ClipLoader;
class FollowTargetPreloader;
class PlayPauseController;

class ClipNavigator : public QObject {
    Q_OBJECT
public:
    ClipNavigator(TransportContext context, ClipLoader& loader, FollowTargetPreloader& preloader,
                  PlayPauseController& playPause, QObject* parent = nullptr);

    // Restarts the clip at IN (paused, nothing relayed), or goes to the previous clip when
    // the playhead is at or before IN.
    void handlePreviousButton();
    void goToNextClip();
    void goToPreviousClip();
    // The 0.5 s follow-up of a successful move: the readouts show the clip's time again.
    void endNextClipNavigation();

private:
    struct Direction;
    void navigate(const Direction& direction);
    // The cue's outcome, on the main thread once the engine has the row (or refused it).
    // `start` is the automatic start reserved with the cue, if any.
    void finishNavigation(const Direction& direction, const PlaylistItem& row, bool cued,
                          std::optional<std::uint64_t> start);
    void restartAtIn();

    TransportContext context_;
    ClipLoader& loader_;
    FollowTargetPreloader& preloader_;
    PlayPauseController& playPause_;
};

}  // namespace orvelo
