#pragma once

// The IN/OUT trim edits at the playhead and the cue-in-black flag of the current row. Each
// edit is one undo step and marks the project modified; the trims reach the engine at once
// as the loop range, and the follow target's pre-roll is re-aimed. A trim never seeks and
// never starts or stops playback. Main thread.

#include <QObject>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class FollowTargetPreloader;
class PlayPauseController;

class TrimController : public QObject {
    Q_OBJECT
public:
    TrimController(TransportContext context, FollowTargetPreloader& preloader, PlayPauseController& playPause,
                   QObject* parent = nullptr);

    // I, O and X: on a mirroring Primary the mirror takes the command and runs it here at the
    // common deadline.
    void setInAtPlayhead();
    void setOutAtPlayhead();
    // Removes IN and OUT; a row with neither is left alone (no undo step).
    void clearTrim();

    // Not relayed. A paused clip parked on its IN shows black at once when turned on and its
    // IN frame again when turned off; elsewhere, or while playing, it takes effect at the next cue.
    void toggleStartInBlack();

private:
    void commitTrim(const PlaylistItem& row, const QString& undoLabel);
    void applyCueBlackToEngine(const PlaylistItem& row, bool wasOn);

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    PlayPauseController& playPause_;
};

}  // namespace orvelo
