/*
 * Keeps a ready-made snapshot so that other threads need not touch settings or screens. A change
 * of a watched setting, or a call of `refreshScreens`, leads to `remake`, which replaces
 * `displaySnapshot_` under the mutex; `snapshot` copies it under the same mutex and restates it
 * for the kind asked.
 */
#include "sync/parity/OutputSnapshotSource.h"

#include "settings/AppSettings.h"

namespace orvelo {

OutputSnapshotSource::OutputSnapshotSource(const AppSettings& settings, ScreenList screens, QObject* parent)
    : QObject(parent), settings_(settings), screens_(std::move(screens)) {
    for (const SettingBase* setting : std::initializer_list<const SettingBase*>{
             &settings_.outputMode, &settings_.defaultOutputFormat, &settings_.idleContent, &settings_.keyFillEnabled,
             &settings_.keyFillExternal, &settings_.selectedOutputStableID})
        connect(setting, &SettingBase::changed, this, &OutputSnapshotSource::remake);
    // Also makes the first snapshot, so `snapshot` has real values as soon as the constructor is
    // done.
    refreshScreens();
}

void OutputSnapshotSource::refreshScreens() {
    currentScreens_ = screens_();
    remake();
}

void OutputSnapshotSource::remake() {
    // Made before locking, so a reader waits for no more than the move.
    SyncMessage::OutputSettingsSnapshot made =
        OutputParity::localSnapshot(QStringLiteral("display"), settings_, currentScreens_);
    std::lock_guard lock(mutex_);
    displaySnapshot_ = std::move(made);
}

SyncMessage::OutputSettingsSnapshot OutputSnapshotSource::snapshot(const QString& kind) const {
    SyncMessage::OutputSettingsSnapshot copy;
    {
        std::lock_guard lock(mutex_);
        copy = displaySnapshot_;
    }
    return OutputParity::forKind(std::move(copy), kind);
}

}  // namespace orvelo
