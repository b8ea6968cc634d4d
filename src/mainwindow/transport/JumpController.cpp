/*
 * Turns a jump given in seconds into a frame and seeks there, with playing or paused state kept by
 * the shuttle controller. Both jumps run the same checks in order: finite number, mirror, current
 * row, target frame. A jump that fails the first or last check is logged; one without a current
 * row ends silently.
 */
#include "mainwindow/transport/JumpController.h"

#include <cmath>

#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/JumpMath.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

// Returns nothing, so callers can log and leave in a single return statement.
void logIgnoredJump(const char* kind, double seconds) {
    log::line("TRANSPORT", log::format("Ignoring %s of %g seconds: no frame of the clip lies there", kind, seconds));
}

}  // namespace

JumpController::JumpController(TransportContext context, ShuttleController& shuttle, QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle) {}

void JumpController::jumpToRemaining(double seconds) {
    // Not relayed either: the Backup would only ignore it too.
    if (!std::isfinite(seconds)) return logIgnoredJump("jump to remaining", seconds);
    // When the mirror intercepts the command, nothing is sought here.
    if (context_.mirror.interceptTransport(OSCCommand::withNumber(OSCCommand::Case::jumpToLast, seconds))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    const std::optional<std::int64_t> target = remainingJumpTarget(*row, seconds);
    if (!target) return logIgnoredJump("jump to remaining", seconds);
    shuttle_.seekPreservingPlayState(*target);
}

void JumpController::jumpByOffset(double seconds) {
    if (!std::isfinite(seconds)) return logIgnoredJump("jump by", seconds);
    if (context_.mirror.interceptTransport(OSCCommand::withNumber(OSCCommand::Case::jump, seconds))) return;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    // Measured from the rounded scrub position, not from a position asked of the engine.
    const std::optional<std::int64_t> target = offsetJumpTarget(*row, context_.state.roundedScrubFrame(), seconds);
    if (!target) return logIgnoredJump("jump by", seconds);
    shuttle_.seekPreservingPlayState(*target);
}

}  // namespace orvelo
