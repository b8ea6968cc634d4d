#pragma once

// The J/K/L shuttle: the ladders of reverse and forward speeds the two keys step through,
// applying a speed to the engine with the watch that ends a reverse shuttle at the clip's
// start, stopping a shuttle, what a mirrored Backup is told so that it stays on this
// Primary's frame, and the seek that keeps the play or pause state. Main thread.

#include <QObject>

#include <cstdint>
#include <optional>

#include "core/AppTime.h"
#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class ShuttleController : public QObject {
    Q_OBJECT
public:
    explicit ShuttleController(TransportContext context, QObject* parent = nullptr);
    ~ShuttleController() override;

    // The next speed of each ladder from the current one: J goes −2, −4, −8, −16, −32 and
    // round again; L goes 2, 4, 8, 16, 32 and back to normal speed (1).
    static int nextReverseSpeed(int current);
    static int nextForwardSpeed(int current);

    void pressJ();
    void pressL();

    // 0 pauses, a negative speed plays in reverse at that many frames per emitted frame
    // (a reverse play running goes on at it from the picture on air), above 1
    // fast-forwards, 1 is normal play; stores the speed as jklSpeed. A shuttle that starts
    // tells the Backup to pause; one that ends tells it the position.
    void applyShuttleSpeed(int speed);
    // Back to normal forward rate with no speed set; neither pauses nor relays.
    void stopJKLShuttle();
    // After a shuttle resumed normal play on a paired Primary whose Backup mirrors: puts the
    // Backup on this frame and plays both on a common deadline.
    void shuttleResyncToLockedPlayback();

    // The reverse watch (every 1/30 s) runs.
    bool hasReverseWatch() const { return reverseWatch_.has_value(); }
    // A speed is set, the reverse watch runs, the engine reverses or its rate is not 1.
    bool isShuttleActive() const;
    // A speed is set or reverse play runs (what the play/pause toggle cancels).
    bool isShuttleEngaged() const;
    // Stops reverse play and forgets the speed; the rate is the caller's to reset.
    void cancelShuttle();
    // The end of a clip: forgets the speed and the reverse watch, leaving the engine as it is.
    void forgetShuttle();
    // On a paired Primary with an active shuttle: stops it, notes that it was ended for a
    // play relay and sends the Backup the position; otherwise nothing.
    void endShuttleBeforePlayRelay();

    // Seeks the current row to the frame (clamped into the file) and plays on 0.08 s later
    // when it was playing (or a resume of an earlier such seek is pending). The resume is
    // dropped when anything else takes the playhead first: a shuttle, its stop, the
    // play/pause toggle or a scrub.
    void seekPreservingPlayState(std::int64_t frame);

    // Something else now decides the playhead: a pending preserving-seek resume is dropped,
    // and playheadClaimed tells the other owners of a pending resume (the scrub) to drop theirs.
    void claimPlayhead();

    // The playhead in seconds, as the Backup is told it.
    double currentSeconds() const;

    // Every 1/30 s while a reverse shuttle runs.
    static constexpr std::chrono::milliseconds kReverseWatchInterval{33};
    static constexpr std::chrono::milliseconds kPreservingResumeDelay{80};

signals:
    void playheadClaimed();

private:
    void relayPosition();
    void startReverseWatch();
    void stopReverseWatch();
    void reverseWatchTick();
    void endReverseShuttle();
    void setNormalRate();
    void pauseIfPlaying();
    bool isRolling() const;

    TransportContext context_;
    std::optional<Scheduler::TaskId> reverseWatch_;
    std::optional<Scheduler::TaskId> pendingResume_;
};

}  // namespace orvelo
