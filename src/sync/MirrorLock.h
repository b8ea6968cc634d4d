#pragma once

// When a Backup follows its connected Primary, the local transport and playlist controls
// are locked so that the operator cannot fight the mirror; taking local control frees them.

#include <optional>

#include <QString>

namespace orvelo {

class SyncEngine;
class SyncMirror;

// How a locked view is drawn: disabled and at this opacity.
inline constexpr double kMirrorLockOpacity = 0.75;

// Sync on, paired as Backup, link connected and no local control.
bool isMirrorLocked(bool syncEnabled, const SyncEngine& engine, const SyncMirror& mirror);

// The sync status capsule's content; none while sync is off or unpaired.
struct SyncStatusPillModel {
    QString text;
    bool connected = false;
    friend bool operator==(const SyncStatusPillModel&, const SyncStatusPillModel&) = default;
};
std::optional<SyncStatusPillModel> syncStatusPill(bool syncEnabled, const SyncEngine& engine);

}  // namespace orvelo
