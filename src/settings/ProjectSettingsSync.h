#pragma once

// Applies the settings that arrive with a project or from the Primary, row by row through
// the settings registry, and tracks the settings a paired Backup keeps local.

#include "core/AppTime.h"
#include "settings/SettingValue.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace orvelo {

class AppSettings;
class SettingsRegistry;
struct SettingSpec;
class UserDefaults;

struct SettingsSyncReport {
    QStringList overrides;  // labels of the kept-local settings, sorted
    QStringList attention;  // one message per setting of the last apply that did not take
    int appliedCount = 0;
    bool hasRemote = false;

    bool operator==(const SettingsSyncReport&) const = default;
};

// What the link's heartbeat carries to the Primary.
struct SettingsWireStatus {
    QStringList overrides;
    QStringList attention;
};

class ProjectSettingsSync : public QObject {
    Q_OBJECT
public:
    // Reads the two stored records from the store; both start empty when unreadable.
    ProjectSettingsSync(const SettingsRegistry& registry, AppSettings& settings, UserDefaults& store,
                        QObject* parent = nullptr);

    // Takes the first snapshot and watches settings changes, debounced by 400 ms.
    void start();
    // Applies the record; nothing at all happens without one. Main thread.
    void applyRemote(const std::optional<ProjectSettings>& remote);
    // Drops overrides, the applied baseline, the last record and the report.
    void forgetPairing();

    void persistOverrides();
    void refreshOverrideLabels();
    void persistLastApplied();
    void publishWireStatus();
    // The debounced watcher's step.
    void localChanged();

    const SettingsSyncReport& report() const { return report_; }
    const SettingValueMap& overrides() const { return overrides_; }
    void setOverrides(SettingValueMap overrides);
    const SettingValueMap& lastApplied() const { return lastApplied_; }
    const std::optional<ProjectSettings>& lastRemote() const { return lastRemote_; }
    // Safe from any thread.
    SettingsWireStatus statusForWire() const;

    // Tells whether this machine is a paired Backup; installed by the application from
    // the sync link. Without one, the machine counts as not paired.
    void setPairedBackupCheck(std::function<bool()> check) { isPairedBackup_ = std::move(check); }

    std::function<void()> onLocalSettingsChanged;
    std::function<void(const QStringList& keys)> onAppliedKeys;

signals:
    void reportChanged();
    void overridesChanged();

private:
    void setReport(SettingsSyncReport report);
    bool applyRow(const SettingSpec& spec, const SettingValue& received, const ProjectSettings& remote,
                  QStringList& attention, bool& overridesChanged);
    std::optional<QString> sampleRateMessage() const;
    QStringList overrideLabels() const;
    void persist(const QString& key, const SettingValueMap& map);

    const SettingsRegistry& registry_;
    AppSettings& settings_;
    UserDefaults& store_;
    SettingsSyncReport report_;
    SettingValueMap overrides_;
    SettingValueMap lastApplied_;
    std::optional<ProjectSettings> lastRemote_;
    std::optional<ProjectSettings> lastLocalSnapshot_;
    bool applying_ = false;
    std::optional<Scheduler::TaskId> pendingWatch_;
    std::function<bool()> isPairedBackup_;

    mutable std::mutex statusLock_;
    SettingsWireStatus statusForWire_;
};

}  // namespace orvelo
