#pragma once

// This machine's output settings set against the peer's, as every parity row on the
// Primary/Backup views draws them, and the match such a row offers: the Backup takes over
// the Primary's settings, the Primary asks the Backup to take over its own.

#include "sync/model/SyncMessage.h"
#include "sync/model/SyncRole.h"
#include "sync/parity/OutputParity.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace orvelo {

class AppSettings;
class SettingBase;
class SyncEngine;

struct PeerOutputComparison {
    // The peer's output from its last heartbeat; what the Backup's match applies.
    std::optional<SyncMessage::OutputSettingsSnapshot> peer;
    // Empty without a peer output.
    QStringList differences;
    // False without a peer output.
    bool matchable = false;
};

// This machine's snapshot now, of the kind the link reports for it.
SyncMessage::OutputSettingsSnapshot currentLocalSnapshot(const SyncEngine& engine, const AppSettings& settings,
                                                         const OutputParity::LocalOutputs& outputs);

// The engine's peer output against this machine's current settings, matched from the
// given role.
PeerOutputComparison compareWithPeer(const SyncEngine& engine, const AppSettings& settings,
                                     const OutputParity::LocalOutputs& outputs, SyncRole role);

// "differs: mode, format".
QString differsText(const QStringList& differences);

// The settings this machine's snapshot is made of: a row redraws when one changes.
std::vector<SettingBase*> localSnapshotSettings(AppSettings& settings);

// "Match output settings": on the Backup applies the peer output as drawn (nothing without
// one); on the Primary sends this machine's snapshot now for the Backup to apply.
void matchOutputSettings(SyncEngine& engine, SyncRole role,
                         const std::optional<SyncMessage::OutputSettingsSnapshot>& drawnPeer,
                         const AppSettings& settings, const OutputParity::ApplyServices& parity);

}  // namespace orvelo
