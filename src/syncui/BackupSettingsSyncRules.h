#pragma once

// What the Backup page's "Project settings" section shows, decided from the published state
// of settings sync: the status on the Backup (from its own report) and on the Primary (from
// the Backup's heartbeats), the Primary's line of kept-local labels, the explanation under
// the rows, which setting a kept-local label stands for, and when "Reset all to Primary"
// can act. Plain values, no widgets.

#include "settings/ProjectSettingsSync.h"
#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncRole.h"
#include "syncui/BackupPairingRules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

class SettingsRegistry;

// The Backup's own state: waiting for the Primary's settings, keeping some local or missing
// some, or identical.
TonedText backupSettingsStatus(const SettingsSyncReport& report);

// Builds 1 to 277 carry no settings in their heartbeats; 0 is a peer not heard from yet.
bool predatesSettingsSync(qint64 peerBuild);
// The Backup's state as its heartbeats report it to the Primary.
TonedText primarySettingsStatus(SyncLinkState linkState, qint64 peerBuild, const QStringList& peerOverrides,
                                const QStringList& peerAttention);
// The Primary's line naming what the Backup keeps local.
QString keptLocalLine(const QStringList& peerOverrides);

// The explanation under the rows, which says a different thing on each machine.
QString settingsSyncExplanation(SyncRole role);

// The key of the first registry row shown under this label; none when no row has it.
std::optional<QString> settingKeyOfLabel(const SettingsRegistry& registry, const QString& label);

// Handing everything back needs the Primary's settings to hand back to, and something kept.
bool resetAllEnabled(const SettingsSyncReport& report);

}  // namespace orvelo
