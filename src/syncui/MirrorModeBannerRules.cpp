/*
 * Pure functions that reduce the link's flags to a tone, a title and a list of buttons, and then
 * give each button its label and look. The state is built by one of two role-specific helpers,
 * whose checks run in priority order, and the tone they leave unset is filled in afterwards. The
 * text helpers stand apart from that path and can be called in any order.
 */
#include "syncui/MirrorModeBannerRules.h"

#include <algorithm>

namespace orvelo {

// Sync being off hides both bars, and a live pairing outranks a lost one, so a leftover notice
// never covers the banner.
MirrorBar whichMirrorBar(bool syncEnabled, bool hasPairing, bool hasLostNotice) {
    if (!syncEnabled) return MirrorBar::nothing;
    if (hasPairing) return MirrorBar::banner;
    return hasLostNotice ? MirrorBar::notice : MirrorBar::nothing;
}

// A lost link is red for both roles, whatever the other flags say. Neither rejoinPending nor
// followBlocked changes the tone: a Backup that cannot follow its peer stays orange.
BannerTone bannerTone(const MirrorBannerInputs& inputs) {
    if (!inputs.connected) return BannerTone::red;
    if (inputs.role == SyncRole::backup) return inputs.localControl ? BannerTone::gray : BannerTone::orange;
    return inputs.peerMirroring ? BannerTone::green : BannerTone::gray;
}

namespace {

// The first matching check wins, so the order is the priority. The leading {} leaves the tone at
// its zero value, red, until mirrorBannerState overwrites it.
MirrorBannerState backupState(const MirrorBannerInputs& in) {
    if (!in.connected)
        return {{},
                QStringLiteral("PRIMARY LINK LOST — running independently. Controls are unlocked."),
                {MirrorButton::mirrorFromPrimaryDisabled, MirrorButton::unpair}};
    // Tested before localControl, so that a Backup with both flags set gets the question instead
    // of the plain LOCAL CONTROL title.
    if (in.rejoinPending)
        return {{},
                QStringLiteral("Primary is back — follow it again?"),
                {MirrorButton::mirrorFromPrimaryProminent, MirrorButton::stayIndependent}};
    if (in.localControl) return {{}, QStringLiteral("LOCAL CONTROL"), {MirrorButton::mirrorFromPrimary}};
    QString title = QStringLiteral("MIRRORING FROM ") + in.peerName;
    // Reached only while following: with peer "A" and blocked output "X" the title reads
    // "MIRRORING FROM A — ⚠ can't follow: X is offline".
    if (in.followBlocked)
        title += QStringLiteral(" — ⚠ can't follow: ") + *in.followBlocked + QStringLiteral(" is offline");
    return {{}, title, {MirrorButton::takeLocalControl}};
}

MirrorBannerState primaryState(const MirrorBannerInputs& in) {
    // The Primary gets no buttons here, unlike the Backup, which can still unpair when the link is
    // lost.
    if (!in.connected) return {{}, QStringLiteral("BACKUP LINK LOST — commands are not mirrored"), {}};
    if (in.peerMirroring) return {{}, QStringLiteral("MIRRORING TO ") + in.peerName, {MirrorButton::stopMirroring}};
    return {{}, QStringLiteral("LOCAL CONTROL"), {MirrorButton::mirrorToBackup}};
}

}  // namespace

MirrorBannerState mirrorBannerState(const MirrorBannerInputs& inputs) {
    MirrorBannerState state = inputs.role == SyncRole::backup ? backupState(inputs) : primaryState(inputs);
    state.tone = bannerTone(inputs);
    return state;
}

// The values after the label are prominent, enabled and hold, in that order. The switch has no
// default, so a compiler can warn when a new button lacks a face; the empty face at the end only
// serves values outside the enum.
MirrorButtonFace mirrorButtonFace(MirrorButton button) {
    const QString mirrorFromPrimary = QStringLiteral("Mirror from Primary");
    switch (button) {
    case MirrorButton::mirrorFromPrimaryDisabled: return {mirrorFromPrimary, false, false, false};
    case MirrorButton::mirrorFromPrimary: return {mirrorFromPrimary, false, true, false};
    case MirrorButton::mirrorFromPrimaryProminent: return {mirrorFromPrimary, true, true, false};
    case MirrorButton::stayIndependent: return {QStringLiteral("Stay independent"), false, true, false};
    case MirrorButton::unpair: return {QStringLiteral("Unpair"), false, true, false};
    case MirrorButton::takeLocalControl: return {QStringLiteral("Take Local Control (hold)"), false, true, true};
    case MirrorButton::mirrorToBackup: return {QStringLiteral("Mirror to Backup"), true, true, false};
    case MirrorButton::stopMirroring: return {QStringLiteral("Stop Mirroring (hold)"), false, true, true};
    }
    return {};
}

std::optional<QString> attentionText(SyncRole role, const QStringList& attention) {
    if (role != SyncRole::backup || attention.isEmpty()) return std::nullopt;
    return QStringLiteral("⚠ %1 setting(s) need attention — Settings → Backup").arg(attention.size());
}

QString attentionTooltip(const QStringList& attention) { return attention.join(QLatin1Char('\n')); }

// With 2 of 5 files done, the third is being copied: min(3, 5) gives "media 3/5". With all 5 done,
// min(6, 5) keeps it at "media 5/5", and a total of 0 gives "media 0/0".
QString mediaCountText(int doneFiles, int totalFiles) {
    return QStringLiteral("media %1/%2").arg(std::min(doneFiles + 1, totalFiles)).arg(totalFiles);
}

// Expects a fraction, not a percentage, and does not clamp it: 0.409 shows as 40% and 0.999 as
// 99%.
QString currentFileText(const QString& fileName, double fileProgress) {
    // A cast truncates toward zero, as the whole percentage asks.
    return fileName + QLatin1Char(' ') + QString::number(static_cast<long long>(fileProgress * 100)) + QLatin1Char('%');
}

// The stored role is this machine's own, so the word for the peer is the opposite one. The peer
// counts as advertised on an exact, case-sensitive name match; an empty candidate list gives the
// "disconnected" text.
QString lostPeerText(const SyncPairing& lostPeer, const QList<SyncPeerCandidate>& candidates) {
    const QString roleWord = lostPeer.role == SyncRole::primary ? QStringLiteral("Backup") : QStringLiteral("Primary");
    const bool advertised = std::any_of(candidates.begin(), candidates.end(),
                                        [&](const SyncPeerCandidate& c) { return c.name == lostPeer.peerName; });
    const QString tail =
        advertised ? QStringLiteral("” is back — reconnect?") : QStringLiteral("” disconnected — Re-Pair to reconnect");
    return roleWord + QStringLiteral(" “") + lostPeer.peerName + tail;
}

// QString::remove edits in place, hence the copy. The text removed must stay identical to the
// suffix in mirrorButtonFace's labels, or the hint would remain; labels without it come back
// unchanged.
QString withoutHoldSuffix(const QString& label) {
    QString text = label;
    return text.remove(QStringLiteral(" (hold)"));
}

}  // namespace orvelo
