#pragma once

// What happens when the engine reports the end of the current clip: the seamless switch to
// the pre-rolled follow target or the fallback load, the index advance, the new row's
// settings and file information, its start-in-black arrival and the pre-roll of the next
// hop, so that auto-follow rows play through one after another. The switch itself runs on
// the player's worker and the advance follows its answer. Every load installs it as the
// player's end handler. Main thread.

#include <QObject>
#include <QUuid>

#include <cstdint>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class ClipLoader;
class FollowTargetPreloader;
class ShuttleController;

class EndOfClipHandler : public QObject {
    Q_OBJECT
public:
    EndOfClipHandler(TransportContext context, FollowTargetPreloader& preloader, ShuttleController& shuttle,
                     QObject* parent = nullptr);

    // The loader that takes over when a switch fails; the loader itself installs this
    // handler, so it is handed in after both exist.
    void setFallbackLoader(ClipLoader& loader) { loader_ = &loader; }

    void handleVideoEnded();

private:
    void scheduleEndMarker(const QUuid& endedRowID);
    void advance(const PlaylistItem& endedRow, bool engineSwitched);
    // The engine's answer to the switch, on the main thread.
    void finishSwitch(const PlaylistItem& endedRow, const QUuid& targetID, bool switched);
    // Moves to the target row, now the engine's clip, and sets it up.
    void completeAdvance(const PlaylistItem& endedRow, int target);
    // Moves the current index to the target, with the handshake telling the index observer
    // that the engine already has (or will be given) that row. False while reordering.
    bool moveIndexTo(int target);
    void applyNewRowSettings(const PlaylistItem& row);
    void refreshFileInfo();
    void preRollNextHop();
    void arriveInBlack(std::int64_t frame);

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    ShuttleController& shuttle_;
    ClipLoader* loader_ = nullptr;
};

}  // namespace orvelo
