#pragma once

// Pre-rolls the row that follows the current one (its follow target) into the engine, so
// that the end of the clip can switch to it seamlessly; keeps the web renderers aimed at the
// current and follow-target web rows. Main thread; the pre-roll itself runs on one serial
// worker with a copy of the row.

#include <QObject>

#include <chrono>
#include <optional>
#include <utility>

#include "mainwindow/transport/PreRollWorker.h"
#include "mainwindow/transport/TransportContext.h"
#include "web/WebRenderCoordinator.h"

namespace orvelo {

struct PlaylistItem;

class FollowTargetPreloader : public QObject {
    Q_OBJECT
public:
    using WebTargets =
        std::pair<std::optional<WebRenderCoordinator::Target>, std::optional<WebRenderCoordinator::Target>>;

    explicit FollowTargetPreloader(TransportContext context, QObject* parent = nullptr);

    // Pre-rolls the current row's follow target on the worker; nothing without one.
    void preloadNextVideoForAutoplay();
    // The same pre-roll as a follow-up on the application's scheduler, after the delay.
    void schedulePreRoll(std::chrono::milliseconds delay);
    // The same pre-roll as the load's follow-up: asked for once the load or cue in flight is
    // published, so that it reads the follow target of the row that load brought.
    void preloadNextVideoAfterLoad();
    // After an edit that changed what follows the current row or how it ends: drops the
    // engine's pre-roll, pushes the current row's transition, pre-rolls the follow target
    // 0.05 s later and re-aims the web renderers at once.
    void refreshAutoNextPreload();

    // The current row and the follow target when they are web-page rows with an address;
    // none while no file is loaded.
    WebTargets webRenderTargets() const;
    void reaimWebRenderers();

    // Blocks until queued pre-rolls have finished (tests and benchmarks).
    void waitForPreRolls() { worker_.waitUntilIdle(); }

private:
    // Hands the row to the engine as its next clip; safe on the worker thread.
    bool preloadIntoEngine(const PlaylistItem& row, const std::optional<QString>& linkedAudio);
    void backgroundPreloadNext(const PlaylistItem& row, const std::optional<QString>& linkedAudio);

    TransportContext context_;
    PreRollWorker worker_;
};

}  // namespace orvelo
