/*
 * Applies settings received from a Primary and tracks which ones this machine keeps for itself. An
 * apply walks the registry's rows, records a baseline value for each row received and leaves
 * overridden settings alone. Later changes reach a debounced check, which on a paired Backup
 * compares settings with that baseline to add or drop overrides, and otherwise calls the
 * local-change callback. Both maps are kept in the store and read back at construction. The report
 * feeds a locked copy that other threads may read.
 */
#include "settings/ProjectSettingsSync.h"

#include "core/UserDefaults.h"
#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/AudioDeviceLists.h"
#include "settings/SettingsRegistry.h"

#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace orvelo {
namespace {

const QString kOverridesKey = QStringLiteral("appSettings.sync.settingOverrides");
const QString kLastAppliedKey = QStringLiteral("appSettings.sync.settingLastApplied");
constexpr std::chrono::milliseconds kWatchDebounce{400};

void logLine(const QString& message) { log::line("SYNC-SETTINGS", message.toStdString()); }

// Absent or undecodable data gives an empty map, not an error.
SettingValueMap readRecord(const UserDefaults& store, const QString& key) {
    const auto data = store.dataValue(key);
    if (!data) return {};
    return settingValueMapFromJson(QJsonDocument::fromJson(*data).object()).value_or(SettingValueMap{});
}

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

}  // namespace

ProjectSettingsSync::ProjectSettingsSync(const SettingsRegistry& registry, AppSettings& settings, UserDefaults& store,
                                         QObject* parent)
    : QObject(parent), registry_(registry), settings_(settings), store_(store) {
    overrides_ = readRecord(store_, kOverridesKey);
    lastApplied_ = readRecord(store_, kLastAppliedKey);
    refreshOverrideLabels();
}

void ProjectSettingsSync::start() {
    lastLocalSnapshot_ = registry_.snapshot();
    // Calling start() again replaces the watcher instead of adding a second one.
    disconnect(&settings_, &SettingsObject::objectWillChange, this, nullptr);
    connect(&settings_, &SettingsObject::objectWillChange, this, [this] {
        // Each change restarts the wait: changes at 0, 100 and 300 ms give one check at about 700
        // ms. The delay also matters because the signal fires before the setting takes its new
        // value.
        if (pendingWatch_) appScheduler().cancel(*pendingWatch_);
        pendingWatch_ = appScheduler().schedule(kWatchDebounce, [self = QPointer(this)] {
            if (!self) return;
            self->pendingWatch_.reset();
            self->localChanged();
        });
    });
}

void ProjectSettingsSync::localChanged() {
    if (applying_) return;
    const ProjectSettings snapshot = registry_.snapshot();
    // An apply retakes this snapshot after its rows, so the delayed check caused by its own
    // assignments ends here and does not count them as local changes.
    if (lastLocalSnapshot_ == snapshot) return;
    lastLocalSnapshot_ = snapshot;

    if (!isPairedBackup_ || !isPairedBackup_()) {
        if (onLocalSettingsChanged) onLocalSettingsChanged();
        return;
    }
    // Without a baseline there is nothing to tell a local change from a received value.
    if (lastApplied_.isEmpty()) return;

    bool changed = false;
    for (const SettingSpec* spec : registry_.syncedSpecs()) {
        const auto applied = lastApplied_.constFind(spec->key);
        if (applied == lastApplied_.constEnd()) continue;
        const SettingValue current = spec->get();
        // With a baseline of 5, setting 8 stores an override of 8, setting 9 replaces it, and
        // going back to 5 removes it.
        if (current == *applied) {
            changed |= overrides_.remove(spec->key) > 0;
        } else if (const auto kept = overrides_.constFind(spec->key);
                   kept == overrides_.constEnd() || !(*kept == current)) {
            overrides_.insert(spec->key, current);
            changed = true;
        }
    }
    if (!changed) return;
    emit overridesChanged();
    persistOverrides();
    // Must come before the log line, which reads the labels from the report.
    refreshOverrideLabels();
    logLine(QStringLiteral("local overrides now: ") + report_.overrides.join(QStringLiteral(", ")));
}

void ProjectSettingsSync::applyRemote(const std::optional<ProjectSettings>& remote) {
    if (!remote) return;
    lastRemote_ = remote;
    applying_ = true;
    QStringList attention;
    QStringList appliedKeys;
    bool overridesTouched = false;

    for (const SettingSpec* spec : registry_.syncedSpecs()) {
        const auto received = remote->values.constFind(spec->key);
        // A setting the record doesn't carry keeps its value and its baseline.
        if (received == remote->values.constEnd()) continue;
        if (applyRow(*spec, *received, *remote, attention, overridesTouched)) appliedKeys << spec->key;
    }

    persistLastApplied();
    if (overridesTouched) {
        emit overridesChanged();
        persistOverrides();
    }
    // Checked after all rows, because the rate, the device and the monitor switch may each have
    // just changed.
    if (const auto message = sampleRateMessage()) attention << *message;
    lastLocalSnapshot_ = registry_.snapshot();

    setReport({overrideLabels(), attention, int(appliedKeys.size()), true});
    publishWireStatus();

    if (!appliedKeys.isEmpty()) {
        logLine(QStringLiteral("applied %1 setting(s) from the primary (%2 kept local, %3 need attention)")
                    .arg(appliedKeys.size())
                    .arg(overrides_.size())
                    .arg(attention.size()));
        // Runs with applying_ still set, so a direct localChanged() call from the callback returns
        // at once. Settings the callback itself assigns come after the snapshot and count as local
        // at the next delayed check.
        if (onAppliedKeys) onAppliedKeys(appliedKeys);
    }
    applying_ = false;
}

// One row of an apply; true when the row's setting changed.
bool ProjectSettingsSync::applyRow(const SettingSpec& spec, const SettingValue& receivedValue,
                                   const ProjectSettings& remote, QStringList& attention, bool& overridesTouched) {
    SettingValue received = receivedValue;
    const QString* receivedText = received.asString();
    if (spec.scope.kind == SettingScope::Kind::deviceByName && receivedText && !receivedText->isEmpty()) {
        const auto name =
            remote.deviceNames.contains(spec.key) ? std::optional(remote.deviceNames.value(spec.key)) : std::nullopt;
        if (const auto uid = device_resolver::resolve(*receivedText, name, spec.scope.role)) {
            // From here on the local device's identifier replaces the received one, so the
            // baseline holds a value that this machine's setting can match.
            received = SettingValue::ofString(*uid);
        } else {
            // The Primary's device is not here: keep this machine's own device if it has one.
            const SettingValue current = spec.get();
            const QString* currentUID = current.asString();
            const auto devices = device_resolver::devices(spec.scope.role);
            const bool ownDevicePresent = currentUID && !currentUID->isEmpty() &&
                                          std::any_of(devices.begin(), devices.end(), [&](const AudioDevice& device) {
                                              return device.uid == *currentUID;
                                          });
            // An override already held stays as it is. Otherwise a device present here is recorded
            // as the override, and the user is asked to pick one only when the current device is
            // missing too.
            if (!overrides_.contains(spec.key)) {
                if (ownDevicePresent) {
                    overrides_.insert(spec.key, current);
                    overridesTouched = true;
                } else {
                    attention << spec.label + QStringLiteral(": ") + quoted(name.value_or(*receivedText)) +
                                     QStringLiteral(" isn't on this machine — pick one in Settings → ") + spec.panel;
                }
            }
            lastApplied_.insert(spec.key, current);
            return false;
        }
    }

    // The baseline follows the Primary even for an overridden row: with a local 8 over a baseline
    // of 5, receiving 8 moves the baseline to 8, and the next check that sees a local change drops
    // the override.
    lastApplied_.insert(spec.key, received);
    if (overrides_.contains(spec.key)) return false;
    const SettingValue before = spec.get();
    if (!(before == received)) spec.set(received);
    // Read back because the setting may not end up with the received value. Using the real value
    // as baseline keeps the next check from taking that difference for a local change.
    const SettingValue after = spec.get();
    lastApplied_.insert(spec.key, after);
    if (!(after == received)) {
        attention << spec.label + QStringLiteral(": ") + quoted(received.displayText()) +
                         QStringLiteral(" isn't understood by this build — update ORVELO or set it in Settings → ") +
                         spec.panel;
        return false;
    }
    // A value that was already equal is not counted as applied.
    return !(before == received);
}

// Gives a message only when the selected device is listed and its known rates lack the chosen one:
// 96000 against 44100 and 48000 is reported, an empty rate list is not.
std::optional<QString> ProjectSettingsSync::sampleRateMessage() const {
    const double rate = settings_.monitorSampleRate.value();
    const QString uid = settings_.monitorDeviceUID.value();
    if (!settings_.monitorAudioEnabled.value() || !(rate > 0) || uid.isEmpty()) return std::nullopt;
    const AudioDeviceLists& lists = AudioDeviceLists::installed();
    for (const AudioDevice& device : lists.outputDevices()) {
        if (device.uid != uid) continue;
        const QList<double> rates = lists.availableSampleRates(uid);
        if (rates.isEmpty() || rates.contains(rate)) return std::nullopt;
        return QStringLiteral("Monitor sample rate: ") + quoted(device.name) +
               QStringLiteral(" here doesn't support ") + QString::number(qint64(rate)) +
               QStringLiteral(" Hz — pick one in Settings → Audio");
    }
    return std::nullopt;
}

// Clears only the records; the settings keep the values they have now.
void ProjectSettingsSync::forgetPairing() {
    overrides_.clear();
    lastApplied_.clear();
    lastRemote_.reset();
    emit overridesChanged();
    persistOverrides();
    // Also the baseline: a stale one would turn the next local changes into overrides
    // against a Primary this machine no longer follows.
    persistLastApplied();
    setReport({});
    publishWireStatus();
    logLine(QStringLiteral("pairing forgotten — overrides cleared"));
}

// Changes memory only: persistOverrides() and refreshOverrideLabels() must follow for the store
// and the report to match.
void ProjectSettingsSync::setOverrides(SettingValueMap overrides) {
    overrides_ = std::move(overrides);
    emit overridesChanged();
}

void ProjectSettingsSync::persistOverrides() { persist(kOverridesKey, overrides_); }
void ProjectSettingsSync::persistLastApplied() { persist(kLastAppliedKey, lastApplied_); }

void ProjectSettingsSync::persist(const QString& key, const SettingValueMap& map) {
    const auto json = settingValueMapToJson(map);
    if (!json) return;  // an unwritable value leaves the stored record as it was
    store_.setData(key, QJsonDocument(*json).toJson(QJsonDocument::Compact));
}

QStringList ProjectSettingsSync::overrideLabels() const {
    QStringList labels;
    // An override whose key the registry doesn't know gets no label but stays in the map.
    for (auto entry = overrides_.constBegin(); entry != overrides_.constEnd(); ++entry)
        if (const SettingSpec* spec = registry_.spec(entry.key())) labels << spec->label;
    labels.sort();
    return labels;
}

void ProjectSettingsSync::refreshOverrideLabels() {
    // Edited as a copy, since setReport() compares with report_ and would see no change if that
    // were edited directly.
    SettingsSyncReport report = report_;
    report.overrides = overrideLabels();
    setReport(report);
    publishWireStatus();
}

// Copies from report_, so it has to run after setReport() for other threads to see the new lists.
void ProjectSettingsSync::publishWireStatus() {
    std::lock_guard lock(statusLock_);
    statusForWire_ = {report_.overrides, report_.attention};
}

SettingsWireStatus ProjectSettingsSync::statusForWire() const {
    std::lock_guard lock(statusLock_);
    return statusForWire_;
}

void ProjectSettingsSync::setReport(SettingsSyncReport report) {
    // An equal report sends no signal, so repeated refreshes don't disturb observers.
    if (report == report_) return;
    report_ = std::move(report);
    emit reportChanged();
}

}  // namespace orvelo
