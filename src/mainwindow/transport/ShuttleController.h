#pragma once

// The J/L shuttle: the ladders of reverse and forward speeds the two keys step through,
// applying a speed to the engine, and ending a shuttle before play. Main thread.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class ShuttleController : public QObject {
    Q_OBJECT
public:
    explicit ShuttleController(TransportContext context, QObject* parent = nullptr);

    // The next speed of each ladder from the current one: J goes −2, −4, −8, −16, −32 and
    // round again; L goes 2, 4, 8, 16, 32 and back to normal speed (1).
    static int nextReverseSpeed(int current);
    static int nextForwardSpeed(int current);

    void pressJ();
    void pressL();

    // 0 pauses, a negative speed plays in reverse at that many frames per emitted frame,
    // above 1 fast-forwards, 1 is normal play; stores the speed as jklSpeed.
    // Not built yet: reverse play runs without its watch timer, and the speed reaches a
    // mirroring Backup only as a pause and a position.
    void applyShuttleSpeed(int speed);

    // A shuttle runs: a speed is set, reverse play runs, or the engine's rate is not 1.
    bool isShuttleActive() const;
    // A speed is set or reverse play runs (what the play/pause toggle cancels).
    bool isShuttleEngaged() const;
    // Stops reverse play and forgets the speed; the rate is the caller's to reset.
    void cancelShuttle();
    // On a paired Primary with an active shuttle: stops it at normal rate, notes that it was
    // ended for a play relay and sends the Backup the position; otherwise nothing.
    void endShuttleBeforePlayRelay();

    // The playhead in seconds, as the Backup is told it.
    double currentSeconds() const;

private:
    void relayPosition();

    TransportContext context_;
};

}  // namespace orvelo
