/*
 * Routes a message from the peer to the code that acts on it, chosen by the payload's type in one
 * visitor whose branches are picked at compile time. For several messages the role is tested here
 * and not in the handler, so receivePlayReady, receivePlayFire and receiveMirrorControl depend on
 * these guards. A message that does not suit this machine's role is mostly passed over without a
 * log line. Relays go on untested because receiveRelay does its own checks and logs the reason for
 * a drop.
 */
#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "sync/media/SyncMedia.h"

#include <type_traits>

namespace orvelo {

namespace {

// Depends on a template parameter so that the static_assert below is judged only when its branch
// is instantiated; a plain false could be rejected even with every case routed.
template <class>
inline constexpr bool kAlwaysFalse = false;

}  // namespace

void SyncMirror::handle(const SyncMessage& message) {
    std::visit(
        [this](const auto& payload) {
            using Case = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Case, SyncMessage::ProjectPush>) {
                // A repeated or late push is skipped: with revision 5 applied, another 5 is
                // ignored and 6 goes through.
                if (isBackup() && payload.rev > lastAppliedRev_) apply(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::ProjectAck>) {
                // The acknowledged revision only rises here. After an ack for 7, a late one for 6
                // changes nothing and emits nothing.
                if (payload.ok && payload.rev > peerAckedRev_) {
                    peerAckedRev_ = payload.rev;
                    emit revisionsChanged();
                }
            } else if constexpr (std::is_same_v<Case, SyncMessage::Relay>) {
                // Every other state drops it with a line that says why.
                receiveRelay(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::PlayReady>) {
                if (isPrimary()) receivePlayReady(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::PlayFire>) {
                if (isBackup()) receivePlayFire(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::FrameMark>) {
                if (isBackup()) verifyMark(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::MediaManifest>) {
                if (isBackup() && services_.media) services_.media->handleManifest(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::MediaNeed> ||
                                 std::is_same_v<Case, SyncMessage::MissingReport>) {
                log::line("SYNC-MEDIA", "ignoring legacy media frame from peer");
            } else if constexpr (std::is_same_v<Case, SyncMessage::MediaApprove>) {
                log::line("SYNC-MEDIA", "ignoring legacy mediaApprove from peer");
            } else if constexpr (std::is_same_v<Case, SyncMessage::MirrorControl>) {
                // receiveMirrorControl sets local control without asking for the role, so this
                // test keeps a Primary from being switched by its peer.
                if (isBackup()) receiveMirrorControl(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::ResolvedReport>) {
                if (isPrimary() && services_.media) services_.media->handleResolvedReport(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::OutputSettingsSnapshot>) {
                if (!isBackup()) return;
                log::line("SYNC", "primary asked to match output settings");
                if (services_.applyOutputSettings) services_.applyOutputSettings(payload);
            } else if constexpr (std::is_same_v<Case, SyncMessage::CheckUpdates>) {
                if (!isBackup()) return;
                log::line("SYNC", "remote update check requested");
                emit orveloRemoteUpdateCheck();
            } else if constexpr (std::is_same_v<Case, SyncMessage::Hello> ||
                                 std::is_same_v<Case, SyncMessage::Heartbeat> ||
                                 std::is_same_v<Case, SyncMessage::PairRequest> ||
                                 std::is_same_v<Case, SyncMessage::PairResponse> ||
                                 std::is_same_v<Case, SyncMessage::PairConfirm> ||
                                 std::is_same_v<Case, SyncMessage::PairWait> ||
                                 std::is_same_v<Case, SyncMessage::VerifyMedia> ||
                                 std::is_same_v<Case, SyncMessage::VerifyResult> ||
                                 std::is_same_v<Case, SyncMessage::Unpair>) {
                // The link handles these itself; a legacy verification result is dropped.
            } else {
                // A payload type added to the variant without a branch stops the build here
                // instead of being lost at run time.
                static_assert(kAlwaysFalse<Case>, "every message case is routed");
            }
        },
        message.payload);
}

}  // namespace orvelo
