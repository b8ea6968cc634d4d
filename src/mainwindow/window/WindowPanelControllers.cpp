/*
 * Creates the window's panel controllers over one shared context and an existing transport, and
 * supplies the callbacks through which some of them reach the centre readout. The controllers
 * borrow the transport's shuttle, play/pause and preloader, so the transport must be complete
 * before construction and must outlive them.
 */
#include "mainwindow/window/WindowPanelControllers.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/TCCenterMode.h"
#include "model/PlaylistManager.h"

namespace orvelo {
namespace {
// Without the application's logger the lines go nowhere.
DebugLogger withFallback(DebugLogger debugLog) {
    // An empty logger is replaced by one that does nothing, so the timecode entry always receives
    // something it can call.
    if (debugLog) return debugLog;
    return [](const QString&, const char*, int) {};
}
}  // namespace

// The timecode entry and the bookmarks get separate hook sets from centerReadoutHooks(), yet both
// read and change the same view state, so a mode set through one is seen by the other.
WindowPanelControllers::WindowPanelControllers(TransportContext context, TransportControllers& transport,
                                               DebugLogger debugLog)
    : scrub(std::make_unique<ScrubController>(context, *transport.shuttle)),
      trim(std::make_unique<TrimController>(context, *transport.preloader, *transport.playPause)),
      timecodeEntry(std::make_unique<TimecodeEntryController>(context, centerReadoutHooks(context),
                                                              withFallback(std::move(debugLog)))),
      jumps(std::make_unique<JumpController>(context, *transport.shuttle)),
      bookmarks(std::make_unique<BookmarkController>(context, *transport.shuttle, centerReadoutHooks(context))),
      playheadJumps(std::make_unique<PlayheadJumps>(context, *transport.shuttle, *transport.playPause)),
      stepper(std::make_unique<FrameStepper>(context, *transport.shuttle, *transport.playPause)),
      clipVolume(std::make_unique<ClipVolumeController>(context.playlist, context.project, context.player)),
      transition(
          std::make_unique<TransitionController>(context.playlist, context.project, context.player, context.settings)),
      webRecue(std::make_unique<WebRowRecue>(context, *transport.playPause, *transport.preloader)) {}

// The context is a by-value parameter and ends with this call, so the hooks capture the state and
// playlist it refers to, not the context itself. The mode is worked out anew at each query for the
// item current at that time: relative gives true, and any other mode gives false.
CenterReadoutHooks WindowPanelControllers::centerReadoutHooks(TransportContext context) {
    PlaylistViewState& state = context.state;
    PlaylistManager& playlist = context.playlist;
    return CenterReadoutHooks{
        .isRelativeMode =
            [&state, &playlist] { return effectiveTCMode(state, playlist.currentItem()) == TCCenterMode::relative; },
        .showNextBookmarkCountdown = [&state] { state.setTCCenterMode(TCCenterMode::nextBookmark); },
    };
}

}  // namespace orvelo
