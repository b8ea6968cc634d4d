/*
 * Gathers both sides of the output comparison and carries out the match. The local side is rebuilt
 * from the current settings on each call, while the peer's side is whatever the engine last
 * published. The role decides the direction of a match: one side applies settings to itself, the
 * other sends a message.
 */
#include "syncui/PeerOutputComparison.h"

#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"

namespace orvelo {

SyncMessage::OutputSettingsSnapshot currentLocalSnapshot(const SyncEngine& engine, const AppSettings& settings,
                                                         const OutputParity::LocalOutputs& outputs) {
    // The screens callback is optional; calling an empty std::function would throw, so an unset
    // one counts as no displays.
    return OutputParity::localSnapshot(engine.localOutputKind(), settings,
                                       outputs.screens ? outputs.screens() : std::vector<OutputParity::LocalDisplay>{});
}

PeerOutputComparison compareWithPeer(const SyncEngine& engine, const AppSettings& settings,
                                     const OutputParity::LocalOutputs& outputs, SyncRole role) {
    PeerOutputComparison comparison;
    comparison.peer = engine.peerOutput();
    // Returning here keeps the defaults, no differences and not matchable, and protects the
    // dereferences below.
    if (!comparison.peer) return comparison;
    comparison.differences =
        OutputParity::differences(currentLocalSnapshot(engine, settings, outputs), *comparison.peer);
    comparison.matchable =
        OutputParity::matchable(comparison.differences, *comparison.peer, role == SyncRole::primary, outputs);
    return comparison;
}

QString differsText(const QStringList& differences) {
    return QStringLiteral("differs: ") + differences.join(QStringLiteral(", "));
}

// Keep this list in step with what the snapshot reads: a setting left out would change without the
// rows being redrawn. The pointers refer into the given settings and are valid only as long as
// those live.
std::vector<SettingBase*> localSnapshotSettings(AppSettings& settings) {
    return {&settings.selectedOutputStableID, &settings.outputMode,
            &settings.defaultOutputFormat,    &settings.idleContent,
            &settings.keyFillEnabled,         &settings.keyFillExternal};
}

void matchOutputSettings(SyncEngine& engine, SyncRole role,
                         const std::optional<SyncMessage::OutputSettingsSnapshot>& drawnPeer,
                         const AppSettings& settings, const OutputParity::ApplyServices& parity) {
    if (role == SyncRole::backup) {
        if (drawnPeer) OutputParity::apply(*drawnPeer, engine.localOutputKind(), parity);
        return;
    }
    // The Primary ignores drawnPeer and changes nothing locally; it takes a fresh snapshot at the
    // click, so the message carries its latest settings.
    engine.send(SyncMessage{currentLocalSnapshot(engine, settings, parity.outputs)});
}

}  // namespace orvelo
