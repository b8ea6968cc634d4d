#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"
#include "sync/engine/SyncLinkRules.h"

#include <QPointer>

#include <utility>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// A parked Primary marks every fourth tick (every 2 s).
constexpr int kParkedMarkEvery = 4;

}  // namespace

void SyncMirror::frameMarkStep() {
    if (!relayIsOpen()) {
        markPeerWasMirroring_ = false;
        return;
    }
    const bool wasMirroring = std::exchange(markPeerWasMirroring_, true);
    if (!window_.markSample) return;
    const MirrorMarkSample sample = window_.markSample();
    if (!(sample.fps > 1)) return;
    ++markTickCount_;
    // A parked Primary marks once as soon as the Backup mirrors, then every 2 s.
    const bool due = sample.playing || (sample.parked && (!wasMirroring || markTickCount_ % kParkedMarkEvery == 0));
    if (!due || !services_.send) return;
    services_.send(
        SyncMessage{SyncMessage::FrameMark{sample.frame, services_.time.wallNowNs(), sample.fps, sample.playing,
                                           loadedClipIndex(), sample.parked, loadedClipId()}});
}

std::optional<SyncMessage::FrameMark> SyncMirror::markInLocalRows(const SyncMessage::FrameMark& mark) {
    // A mark of an older Primary names its clip by index only.
    if (!mark.clipId) return mark;
    SyncMessage::FrameMark local = mark;
    if (loadedClipId() == mark.clipId) {
        local.clipIndex = loadedClipIndex();
    } else {
        local.clipIndex = indexForClipId(*mark.clipId);
    }
    if (local.clipIndex) {
        markClipMissing_.reset();
        return local;
    }
    // After a reorder or an edit the Primary's rows reach this playlist with the next push;
    // until then its index may name another row here, and nothing is loaded from it.
    if (markClipMissing_ != mark.clipId) {
        markClipMissing_ = mark.clipId;
        log::line("SYNC-RELAY",
                  "frame mark names a clip this playlist does not hold (yet) — waiting for the Primary's project");
    }
    return std::nullopt;
}

void SyncMirror::verifyMark(const SyncMessage::FrameMark& mark) {
    if (!isBackup() || localControl_ || effectiveBehindSec_ != 0 || !linkIsConnected() || !window_.markSample) {
        markJudge_.forgetMisses();
        return;
    }
    const std::optional<SyncMessage::FrameMark> local = markInLocalRows(mark);
    if (!local) {
        markJudge_.forgetMisses();
        return;
    }
    const MarkScene scene{window_.markSample(),       loadedClipIndex(),           uptimeSec(),
                          lastRelayDeliveredAt_,      services_.time.localNowNs(), services_.time.wallNowNs(),
                          window_.alignedPlayDeadline};
    const std::optional<MarkCorrection> correction = markJudge_.judge(*local, scene);
    if (!correction) return;
    const OSCCommand seek = OSCCommand::withNumber(Case::gotoSeconds, correction->seconds);
    switch (correction->kind) {
    case MarkCorrection::Kind::park:
        if (correction->pauseFirst) deliverScheduled(OSCCommand::plain(Case::pause));
        deliverRelayed(seek, correction->loadFirst);
        break;
    case MarkCorrection::Kind::cut: startCut(seek, correction->seekAtNs, correction->gateNs); break;
    case MarkCorrection::Kind::join:
        deliverRelayed(seek, correction->loadFirst);
        // The Backup starts there through its gate at the instant.
        pendingPlayGateNs_ = correction->gateNs;
        deliverScheduled(OSCCommand::plain(Case::play));
        break;
    }
}

void SyncMirror::startCut(const OSCCommand& seek, std::int64_t seekAtNs, std::int64_t gateNs) {
    if (seekAtNs <= services_.time.localNowNs() || !services_.time.scheduleAt) {
        // Playback goes on; the frame after the seek waits for the grid instant.
        pendingSeekGateNs_ = gateNs;
        deliverScheduled(seek);
        return;
    }
    // From the seek's start the player lives on the frames it had decoded ahead: until then
    // it plays on as usual.
    services_.time.scheduleAt(seekAtNs, [self = QPointer<SyncMirror>(this), seek, gateNs, deliveries = deliveryCount_] {
        if (!self) return;
        // A command that ran meanwhile moved the playhead the cut was aimed from, and one
        // that stopped following leaves nothing to cut.
        if (self->deliveryCount_ != deliveries || !self->isBackup() || self->localControl_ ||
            !self->linkIsConnected()) {
            self->markJudge_.correctionMadeElsewhere(self->uptimeSec());
            return;
        }
        self->pendingSeekGateNs_ = gateNs;
        self->deliverScheduled(seek);
    });
}

void SyncMirror::requestMirrorFromPrimary() { requestMirrorControl(true); }

void SyncMirror::requestStopMirroring() { requestMirrorControl(false); }

void SyncMirror::requestMirrorControl(bool follow) {
    if (!isPrimary()) return;
    if (!SyncLinkRules::peerTakesMirrorControl(services_.engine->peerBuild())) {
        log::line("SYNC-RELAY", "peer build too old for mirrorControl — update it");
        return;
    }
    log::line("SYNC-RELAY", follow ? "requesting backup to mirror" : "requesting backup to STOP mirroring");
    if (services_.send) services_.send(SyncMessage{SyncMessage::MirrorControl{follow}});
}

void SyncMirror::receiveMirrorControl(const SyncMessage::MirrorControl& control) {
    log::line("SYNC-RELAY", log::format("primary asked mirrorControl(%d)", control.follow ? 1 : 0));
    setLocalControl(!control.follow);
    setRejoinPending(false);
}

}  // namespace orvelo
