#pragma once

// What the mirror-mode bar shows, decided from the sync services' published values: which
// bar, the state colour, the title and the mirror-state buttons, the Backup's attention
// text, the media copy's texts and the notice bar's text. Plain values, no widgets.

#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"
#include "sync/model/SyncRole.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelo {

enum class MirrorBar { nothing, banner, notice };

MirrorBar whichMirrorBar(bool syncEnabled, bool hasPairing, bool hasLostNotice);

enum class BannerTone { red, gray, orange, green };

// The mirror-state buttons, each with its one action.
enum class MirrorButton {
    mirrorFromPrimaryDisabled,
    mirrorFromPrimary,
    mirrorFromPrimaryProminent,
    stayIndependent,
    unpair,
    takeLocalControl,
    mirrorToBackup,
    stopMirroring,
};

struct MirrorBannerInputs {
    SyncRole role = SyncRole::primary;
    bool connected = false;
    bool localControl = false;
    bool rejoinPending = false;
    bool peerMirroring = false;
    std::optional<QString> followBlocked;
    QString peerName;
};

struct MirrorBannerState {
    BannerTone tone = BannerTone::red;
    QString title;
    std::vector<MirrorButton> buttons;
    bool operator==(const MirrorBannerState&) const = default;
};

BannerTone bannerTone(const MirrorBannerInputs& inputs);
MirrorBannerState mirrorBannerState(const MirrorBannerInputs& inputs);

struct MirrorButtonFace {
    QString label;
    bool prominent = false;
    bool enabled = true;
    // Drawn as a hold-to-confirm button.
    bool hold = false;
};
MirrorButtonFace mirrorButtonFace(MirrorButton button);

// The Backup's "⚠ N setting(s) need attention — Settings → Backup"; none on the Primary or
// with nothing to attend to.
std::optional<QString> attentionText(SyncRole role, const QStringList& attention);
QString attentionTooltip(const QStringList& attention);

// "media 3/5": the file being copied, counted from 1, never past the total.
QString mediaCountText(int doneFiles, int totalFiles);
// "clip.mov 40%", the percentage truncated toward zero.
QString currentFileText(const QString& fileName, double fileProgress);

// The notice bar's text for a kept pairing that ended: the peer's role word, its name in
// quotes and whether it is advertised again.
QString lostPeerText(const SyncPairing& lostPeer, const QList<SyncPeerCandidate>& candidates);

// A hold button's label when hold-to-confirm is off.
QString withoutHoldSuffix(const QString& label);

}  // namespace orvelo
