#pragma once

// Loads the playlist's current row into the engine with its cue-in-black, loop and start
// settings, installs the end-of-clip handler and schedules the load's follow-ups (the
// pre-roll after the load, the seek to the start, the automatic start). Main thread.

#include <QObject>

#include <cstdint>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class EndOfClipHandler;
class FollowTargetPreloader;

class ClipLoader : public QObject {
    Q_OBJECT
public:
    ClipLoader(TransportContext context, FollowTargetPreloader& preloader, EndOfClipHandler& endOfClip,
               QObject* parent = nullptr);

    // isAutoNextArrival: the row is loaded because the clip before it ended and auto-follow
    // chose it; a start-in-black row then always arrives black.
    void loadCurrentItem(bool isAutoNextArrival);

    // The player's counts as a load left them: refused loads before it, and seeks asked
    // for up to it.
    struct LoadMark {
        std::uint64_t refusals = 0;
        std::uint64_t seeks = 0;
    };
    // The load's 0.1 s follow-up: back to time 0 when the player is ready for it, unless a
    // load was refused or the playhead was moved since `load`.
    void delayedSeekToStart(LoadMark load);

private:
    // The loaded row's loop flag and range, once the engine has it on air.
    void applyLoopModeOnAir(const PlaylistItem& loaded);
    // The pre-roll after the load and the seek to 0 at +0.1 s, the automatic start at +0.2 s.
    void scheduleFollowUps(const PlaylistItem& row, bool cueBlack, LoadMark load);
    bool readyForInitialSeek() const;
    void setupVideoEndedCallback();

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    EndOfClipHandler& endOfClip_;
};

}  // namespace orvelo
