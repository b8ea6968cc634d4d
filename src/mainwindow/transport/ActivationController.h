#pragma once

// Cueing a row by activation (double click, Return, remote load commands, LTC triggers):
// the row becomes current and is parked on its cue frame with all its settings, ready to
// start at once. Folders open or close; an attached audio row cues its still; a missing
// file is offered for relocation. Main thread.

#include <QObject>

#include <cstdint>
#include <optional>

#include "mainwindow/playlist/RelocationDialog.h"
#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

struct PlaylistItem;
class FollowTargetPreloader;

class ActivationController : public QObject {
    Q_OBJECT
public:
    ActivationController(TransportContext context, FollowTargetPreloader& preloader, RelocationPresenter relocation,
                         QObject* parent = nullptr);

    void handleDoubleClick(int index);
    // The selected row, when the selection names one (Return key, remote command load).
    void activateSelectedClip();

private:
    // True when the activation is done with (folder, attached audio, missing file, relayed).
    bool divertedBeforeCue(int index);
    // The cue's outcome, on the main thread once the engine has the row: its settings, the
    // follow target's pre-roll and the automatic start.
    // `start` is the automatic start reserved with the cue, if any.
    void finishCue(const PlaylistItem& row, bool cued, std::optional<std::uint64_t> start);

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    RelocationPresenter relocation_;
};

}  // namespace orvelo
