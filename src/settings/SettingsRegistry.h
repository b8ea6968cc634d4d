#pragma once

// The one table of the settings that can travel with a project and from a Primary to its
// Backup: key, label, Settings panel, how the setting travels, and how it is read and
// written as a SettingValue. Assignments through the table never clamp; a value of the
// wrong kind, or one the row's rules reject, is ignored.

#include "settings/SettingValue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvelo {

class AppSettings;
struct AudioDevice;

enum class DeviceRole { audioOutput, audioInput };

struct SettingScope {
    enum class Kind { deviceByName, portable, machineLocal };
    Kind kind = Kind::portable;
    DeviceRole role = DeviceRole::audioOutput;  // meaningful for deviceByName only

    static SettingScope deviceByName(DeviceRole role) { return {Kind::deviceByName, role}; }
    static SettingScope portable() { return {Kind::portable}; }
    static SettingScope machineLocal() { return {Kind::machineLocal}; }
};

struct SettingSpec {
    QString key;
    QString label;
    QString panel;  // "Countdown", "API", "Timecode" or "Audio"
    SettingScope scope;
    std::function<SettingValue()> get;
    std::function<void(const SettingValue&)> set;
};

class SettingsRegistry {
public:
    // The table over the given settings, which must outlive it.
    explicit SettingsRegistry(AppSettings& settings);

    // All 61 rows in registry order.
    const std::vector<SettingSpec>& specs() const { return specs_; }
    // The rows that travel (not machine-local), in registry order.
    std::vector<const SettingSpec*> syncedSpecs() const;
    const SettingSpec* spec(const QString& key) const;
    // The current values of all synced rows, with the names of the devices they name.
    ProjectSettings snapshot() const;

private:
    std::vector<SettingSpec> specs_;
};

namespace device_resolver {

// This machine's audio devices of the role, read fresh.
QList<AudioDevice> devices(DeviceRole role);
// The same device when its identifier is here, else the first device of that exact name.
std::optional<QString> resolve(const QString& uid, const std::optional<QString>& name, DeviceRole role);

}  // namespace device_resolver

}  // namespace orvelo
