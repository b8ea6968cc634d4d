#pragma once

// What the Primary/Backup status capsule shows: whether it shows at all, its colour, its
// upper-case label and its one-sentence tooltip.

#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncPairing.h"
#include "ui/Tone.h"

#include <QString>

#include <optional>

namespace orvelo {

// Only while sync is switched on and a pairing exists.
bool syncStatusPillShown(bool syncEnabled, const std::optional<SyncPairing>& pairing);
// Red for a lost link, green for a connected one, orange otherwise.
Tone syncStatusPillTone(SyncLinkState linkState);
QString syncStatusPillLabel(SyncRole role, SyncLinkState linkState);
QString syncStatusPillHelpText(const SyncPairing& pairing, SyncLinkState linkState);

}  // namespace orvelo
