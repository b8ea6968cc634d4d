#pragma once

// The window's controllers that sit outside the transport chain: the seek bar's scrub and
// trims, the centre timecode entry, the quick jumps, bookmarks, playhead jumps, frame steps,
// the clip volume, the transition row and the web row's re-cue. Made once per window over its transport; the
// panels and the key router only borrow them.

#include "mainwindow/TransportControllers.h"
#include "mainwindow/column/ClipVolumeController.h"
#include "mainwindow/column/TransitionController.h"
#include "mainwindow/transport/BookmarkController.h"
#include "mainwindow/transport/CenterReadoutHooks.h"
#include "mainwindow/transport/DebugLogger.h"
#include "mainwindow/transport/FrameStepper.h"
#include "mainwindow/transport/JumpController.h"
#include "mainwindow/transport/PlayheadJumps.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/TimecodeEntryController.h"
#include "mainwindow/transport/TrimController.h"
#include "mainwindow/transport/WebRowRecue.h"

#include <memory>

namespace orvelo {

struct WindowPanelControllers {
    WindowPanelControllers(TransportContext context, TransportControllers& transport, DebugLogger debugLog);

    // The centre readout as the trims, bookmarks and timecode entry read it.
    static CenterReadoutHooks centerReadoutHooks(TransportContext context);

    std::unique_ptr<ScrubController> scrub;
    std::unique_ptr<TrimController> trim;
    std::unique_ptr<TimecodeEntryController> timecodeEntry;
    std::unique_ptr<JumpController> jumps;
    std::unique_ptr<BookmarkController> bookmarks;
    std::unique_ptr<PlayheadJumps> playheadJumps;
    std::unique_ptr<FrameStepper> stepper;
    std::unique_ptr<ClipVolumeController> clipVolume;
    std::unique_ptr<TransitionController> transition;
    std::unique_ptr<WebRowRecue> webRecue;
};

}  // namespace orvelo
