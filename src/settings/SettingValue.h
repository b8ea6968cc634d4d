#pragma once

// The settings that travel with a project and from a Primary to its Backup, as plain
// tagged values: {"b": true}, {"i": 9000}, {"d": -6.0} or {"s": "hhmmss"}.

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace orvelo {

class SettingValue {
public:
    enum class Kind { boolValue, intValue, doubleValue, stringValue };

    static SettingValue ofBool(bool value) { return SettingValue(value); }
    static SettingValue ofInt(qint64 value) { return SettingValue(value); }
    static SettingValue ofDouble(double value) { return SettingValue(value); }
    static SettingValue ofString(QString value) { return SettingValue(std::move(value)); }

    Kind kind() const { return Kind(payload_.index()); }
    const bool* asBool() const { return std::get_if<bool>(&payload_); }
    const qint64* asInt() const { return std::get_if<qint64>(&payload_); }
    const double* asDouble() const { return std::get_if<double>(&payload_); }
    const QString* asString() const { return std::get_if<QString>(&payload_); }

    // Same case and equal payload: an int 5 is not a double 5.0.
    bool operator==(const SettingValue& other) const { return payload_ == other.payload_; }

    // How messages show a value: "on"/"off", the integer, "%g", or the text itself.
    QString displayText() const;

    // The one-member object; nothing for a non-finite double, which JSON cannot hold.
    std::optional<QJsonObject> toJson() const;
    // Tries "b", "i", "d", "s" in that order; the first present, non-null member decides.
    // On failure the reason is put in *error ("empty SettingValue" when none is present).
    static std::optional<SettingValue> fromJson(const QJsonValue& json, QString* error = nullptr);

private:
    template <typename T>
    explicit SettingValue(T value) : payload_(std::move(value)) {}
    std::variant<bool, qint64, double, QString> payload_;
};

// Settings key → value.
using SettingValueMap = QMap<QString, SettingValue>;

// A map stored on its own is read strictly: one bad value fails the whole map.
std::optional<QJsonObject> settingValueMapToJson(const SettingValueMap& map);
std::optional<SettingValueMap> settingValueMapFromJson(const QJsonValue& json);

struct ProjectSettings {
    SettingValueMap values;
    // Settings key of a device setting → that device's display name on the writing machine.
    QMap<QString, QString> deviceNames;

    bool operator==(const ProjectSettings&) const = default;

    // Both members, always, as objects; nothing when a value cannot be written.
    std::optional<QJsonObject> toJson() const;
    // Lenient: bad values are dropped one by one, a bad "deviceNames" empties that map;
    // only a JSON value that is not an object fails.
    static std::optional<ProjectSettings> fromJson(const QJsonValue& json);
};

}  // namespace orvelo
