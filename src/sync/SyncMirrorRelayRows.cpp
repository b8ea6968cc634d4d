#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "sync/mirror/RelayCommands.h"

#include <utility>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// A push follows an edit within a second or two; a command held far longer than that would
// act on what the Primary did long ago.
constexpr double kHeldRelayLifetimeSec = 10;

}  // namespace

std::optional<SyncMirror::LocalCommand> SyncMirror::relayInLocalRows(const SyncMessage::Relay& relay) const {
    const OSCCommand& command = relay.cmd;
    if (relay.targetClipId) {
        // A command that loads the same clip here runs as it came; else its clip is loaded by
        // this playlist's number for it.
        if (clipIdLoadedBy(command) == relay.targetClipId) return LocalCommand{command, std::nullopt};
        const std::optional<qint64> index = indexForClipId(*relay.targetClipId);
        if (!index) return std::nullopt;
        return LocalCommand{OSCCommand::withInteger(Case::loadIndex, *index), std::nullopt};
    }
    // A load by number that names no row there, or from an older Primary, goes by its number.
    if (command.kind() == Case::loadIndex) return LocalCommand{command, std::nullopt};
    if (relay.clipId) {
        if (loadedClipId() == relay.clipId) return LocalCommand{command, std::nullopt};
        const std::optional<qint64> index = indexForClipId(*relay.clipId);
        if (!index) return std::nullopt;
        return LocalCommand{command, index};
    }
    // An older Primary names its clip by number only.
    const bool otherClip = relay.clipIndex && loadedClipIndex() != relay.clipIndex;
    return LocalCommand{command, otherClip ? relay.clipIndex : std::nullopt};
}

void SyncMirror::releaseHeldRelay() {
    if (!heldRelay_) return;
    const HeldRelay held = *std::exchange(heldRelay_, std::nullopt);
    SyncMessage::Relay relay = held.relay;
    const std::string text = relayCommandText(relay.cmd);
    if (!isFollowingPrimary()) {
        log::line("SYNC-RELAY", "held " + text + " dropped — no longer following the Primary");
        return;
    }
    if (secondsSince(held.arrivedAt) > kHeldRelayLifetimeSec) {
        log::line("SYNC-RELAY", "held " + text + " dropped — the Primary's project came too late for it");
        return;
    }
    const std::optional<LocalCommand> local = relayInLocalRows(relay);
    if (!local) {
        log::line("SYNC-RELAY", "held " + text + " dropped — the Primary's project does not hold the clip it names");
        return;
    }
    // Its play handshake fired without this machine: the play runs by its deadline, or now.
    relay.handshake.reset();
    const std::optional<RelayTimes> times = usableTimes(relay);
    if (!times) return;
    log::line("SYNC-RELAY", "held " + text + " runs now — the Primary's project landed");
    followRelay(relay, *times, *local);
}

}  // namespace orvelo
