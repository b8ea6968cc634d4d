/*
 * Turns the state of settings sync into short texts, tones and yes/no answers. The functions hold
 * no state and depend on their arguments alone, so they can be called in any order. Both status
 * functions test their cases in turn and return at the first match, so the order of the tests
 * decides what is shown. When something is kept or needs attention, both take their counts from
 * one helper, so the two machines word them alike.
 */
#include "syncui/BackupSettingsSyncRules.h"

#include "settings/SettingsRegistry.h"

namespace orvelo {
namespace {

// The first Backup build whose heartbeats carry its settings state.
constexpr qint64 kSettingsSyncBuild = 278;

QString settingsCountsText(qsizetype kept, qsizetype attention) {
    return QString::number(kept) + QStringLiteral(" kept local · ") + QString::number(attention) +
           QStringLiteral(" need attention");
}

}  // namespace

// The missing remote is tested first, so kept settings stay unmentioned until there is something
// to compare with. After that, 2 overrides and 1 attention message give "2 kept local · 1 need
// attention" in orange.
TonedText backupSettingsStatus(const SettingsSyncReport& report) {
    if (!report.hasRemote) return {QStringLiteral("Waiting for the Primary's project"), Tone::gray};
    if (!report.overrides.isEmpty() || !report.attention.isEmpty())
        return {settingsCountsText(report.overrides.size(), report.attention.size()), Tone::orange};
    return {QStringLiteral("Identical to the Primary"), Tone::green};
}

bool predatesSettingsSync(qint64 peerBuild) { return peerBuild >= 1 && peerBuild < kSettingsSyncBuild; }

TonedText primarySettingsStatus(SyncLinkState linkState, qint64 peerBuild, const QStringList& peerOverrides,
                                const QStringList& peerAttention) {
    if (linkState != SyncLinkState::connected) return {QStringLiteral("Backup not connected"), Tone::gray};
    // Tested before the lists: a build such as 277 sends no settings, and its empty lists would
    // otherwise read as green.
    if (predatesSettingsSync(peerBuild))
        return {QStringLiteral("Backup build ") + QString::number(peerBuild) +
                    QStringLiteral(" predates settings sync — update it"),
                Tone::gray};
    if (peerOverrides.isEmpty() && peerAttention.isEmpty())
        return {QStringLiteral("Backup uses this project's settings"), Tone::green};
    return {QStringLiteral("Backup: ") + settingsCountsText(peerOverrides.size(), peerAttention.size()), Tone::orange};
}

// An empty list leaves the bare prefix, so the caller hides the line then.
QString keptLocalLine(const QStringList& peerOverrides) {
    return QStringLiteral("Kept local on the backup: ") + peerOverrides.join(QStringLiteral(", "));
}

QString settingsSyncExplanation(SyncRole role) {
    if (role == SyncRole::backup)
        return QStringLiteral(
            "Audio, Timecode, Countdown and API settings arrive with the Primary's project. Anything you change "
            "here stays yours — across syncs and restarts — until you reset it. Interfaces, IPs and display or "
            "sub-device choices are never synced.");
    return QStringLiteral(
        "Audio, Timecode, Countdown and API settings are saved in the project and follow it to the backup. "
        "Interfaces, IPs and display or sub-device choices stay per machine.");
}

std::optional<QString> settingKeyOfLabel(const SettingsRegistry& registry, const QString& label) {
    for (const SettingSpec& spec : registry.specs())
        if (spec.label == label) return spec.key;
    return std::nullopt;
}

// Attention messages alone do not enable the reset, since it only empties the overrides.
bool resetAllEnabled(const SettingsSyncReport& report) { return report.hasRemote && !report.overrides.isEmpty(); }

}  // namespace orvelo
