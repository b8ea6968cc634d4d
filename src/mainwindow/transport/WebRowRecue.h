#pragma once

// After the output format changed, and with it the raster web pages are rendered at, the
// loaded web row is cued again at its start so that the engine takes up the new raster; a
// row that was playing plays on shortly after. Main thread.

#include <QObject>

#include <chrono>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class FollowTargetPreloader;
class PlayPauseController;

class WebRowRecue : public QObject {
    Q_OBJECT
public:
    WebRowRecue(TransportContext context, PlayPauseController& playPause, FollowTargetPreloader& preloader,
                QObject* parent = nullptr);

    // True when it handed the row's cue to the player, which carries it out off the main
    // thread; the row's settings and the follow target's pre-roll follow its outcome (after a
    // failed cue only the device readiness is refreshed and the pre-roll re-aimed). False
    // leaves the engine as it was; the caller then re-aims the pre-roll itself when a file is
    // loaded.
    bool recueLoadedWebRowForNewRaster();

    static constexpr std::chrono::milliseconds kResumeDelay{100};

private:
    void finishRecue(const PlaylistItem& row, bool cued, bool wasPlaying);

    TransportContext context_;
    PlayPauseController& playPause_;
    FollowTargetPreloader& preloader_;
};

}  // namespace orvelo
