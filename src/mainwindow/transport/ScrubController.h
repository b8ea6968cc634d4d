#pragma once

// Turns a drag on the seek bar into engine seeks: the drag pauses a rolling clip and ends a
// running shuttle (reverse play included), seeks live at most every 0.06 s and never twice to
// one frame, seeks to the release frame, tells a mirroring Backup where the drag ended, and
// resumes play 0.08 s after the release when the clip was rolling before. The resume never
// cuts into a drag: a drag that begins meanwhile takes it over to its own release. Anything
// else that takes the playhead in between (the play/pause toggle, a shuttle, a jump)
// withdraws it. Main thread.

#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/AppTime.h"
#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class ShuttleController;

class ScrubController : public QObject {
    Q_OBJECT
public:
    ScrubController(TransportContext context, ShuttleController& shuttle, QObject* parent = nullptr);
    ~ScrubController() override;

    // The least time between two live seeks of a drag.
    static constexpr std::chrono::milliseconds kLiveScrubMinInterval{60};
    static constexpr std::chrono::milliseconds kResumeDelay{80};

    // The scrub bar's three callbacks; frames arrive whole.
    void scrubBegan();
    void scrubChanged(double frame);
    void scrubEnded(double frame);

    bool wasPlayingBeforeScrub() const { return wasPlayingBeforeScrub_; }
    // The frame of the last seek issued for the drag, or −1 before the first.
    std::int64_t lastScrubSeekFrame() const { return lastScrubSeekFrame_; }

private:
    std::int64_t targetFrame(double frame) const;
    void seek(std::int64_t frame);
    void withdrawResume();
    void resume();
    bool isRolling() const;

    TransportContext context_;
    ShuttleController& shuttle_;
    bool wasPlayingBeforeScrub_ = false;
    std::optional<std::chrono::nanoseconds> lastLiveScrubAt_;
    std::int64_t lastScrubSeekFrame_ = -1;
    std::optional<Scheduler::TaskId> pendingResume_;
};

}  // namespace orvelo
