#pragma once

// What the sync link tells its peer about this machine's output and its Backup delay, from
// start-up until the main window installs its own providers. Called on the link's thread:
// they read copies of the settings that the main thread keeps current.

#include <QString>

namespace orvelo {

class AppSettings;
class SyncEngine;
struct EngineHooks;

// "display", "bmd", "none" or "aja" from a stored output identifier (case-sensitive).
QString localOutputKind(const QString& outputStableId);
// "locked", "locked:<reference>", "unlocked" or "n/a" from an engine genlock answer.
QString localGenlock(int status, const QString& referenceText);

void installSyncProviders(SyncEngine& engine, const AppSettings& settings, const EngineHooks& hooks);

}  // namespace orvelo
