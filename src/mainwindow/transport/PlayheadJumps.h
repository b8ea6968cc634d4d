#pragma once

// The Q and E keys: the playhead jumps to the start of the current row's played range (its
// IN) or to the last frame before its OUT, paused and with the shuttle stopped. On a
// mirroring Primary the mirror takes the jump and carries it out at the common deadline.
// Main thread.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class PlayPauseController;
class ShuttleController;

class PlayheadJumps : public QObject {
    Q_OBJECT
public:
    PlayheadJumps(TransportContext context, ShuttleController& shuttle, PlayPauseController& playPause,
                  QObject* parent = nullptr);

    // Without a row the engine still goes to frame 0; a start-in-black row stands on black.
    void jumpToStart();
    // Marks the end reached; nothing but the pause without a row.
    void jumpToEnd();

private:
    void stopAndPause();

    TransportContext context_;
    ShuttleController& shuttle_;
    PlayPauseController& playPause_;
};

}  // namespace orvelo
