#pragma once

// The transport's world with the column's audio and transition controllers over it, an undo
// stack on the playlist, and a clip whose eight sound channels play sines at falling levels.

#include <QUndoStack>

#include <string>

#include "../transport/TransportWorld.h"
#include "mainwindow/column/ClipVolumeController.h"
#include "mainwindow/column/TransitionController.h"

namespace orvelo::test {

// 2 s, 25 fps, eight channels: channel n (0-based) peaks at 0.9 / (n + 1).
std::string eightChannelClip();

struct AudioColumnWorld : TransportWorld {
    AudioColumnWorld();
    ~AudioColumnWorld();

    // Makes the clip the only row, cues it on its first frame and waits for the engine.
    bool cue(PlaylistItem row);
    // Plays until the meters of the first channels show sound.
    bool playUntilMetered();

    QUndoStack undo;
    ClipVolumeController volume{playlist, *project, *player};
    TransitionController transitions{playlist, *project, *player, settings};
};

}  // namespace orvelo::test
