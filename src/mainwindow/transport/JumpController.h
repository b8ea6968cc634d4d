#pragma once

// The jumps inside the current clip: to a number of seconds before OUT (quick jumps, the
// remote jumpToLast) and by signed seconds from the playhead (review jog, the remote jump).
// Both are offered to the mirror first and land through the play-state-preserving seek.
// Seconds that have no frame count (not finite, or beyond a 64-bit frame) are ignored with
// a log line. Main thread.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class ShuttleController;

class JumpController : public QObject {
    Q_OBJECT
public:
    JumpController(TransportContext context, ShuttleController& shuttle, QObject* parent = nullptr);

    void jumpToRemaining(double seconds);
    void jumpByOffset(double seconds);

private:
    TransportContext context_;
    ShuttleController& shuttle_;
};

}  // namespace orvelo
