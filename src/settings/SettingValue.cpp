/*
 * Turns tagged setting values into JSON and back, singly, as a key-to-value map and as the
 * settings of a project. Both container encoders build on SettingValue::toJson, and one value it
 * cannot write makes the enclosing object fail as well. Both container decoders build on
 * SettingValue::fromJson but treat a refused entry differently: settingValueMapFromJson gives up
 * the whole map, while ProjectSettings::fromJson leaves the entry out and goes on.
 */
#include "settings/SettingValue.h"

#include <cmath>

namespace orvelo {
namespace {

// An integral JSON number within 64 bits, or nothing.
std::optional<qint64> exactInteger(const QJsonValue& json) {
    if (!json.isDouble()) return std::nullopt;
    // toInteger answers its default for anything that is not an integral int64.
    const qint64 first = json.toInteger(0);
    // Two different defaults tell a failed conversion from a real 0 or 1: 2.5 answers 0 and then
    // 1, which differ, so the result is nothing, while a stored 1 answers 1 both times.
    return first == json.toInteger(1) ? std::optional<qint64>(first) : std::nullopt;
}

// Lets a branch of fromJson record its reason and return in one statement. A caller may pass null
// for error, and a successful decode leaves *error untouched.
std::optional<SettingValue> fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
}

}  // namespace

// kind() is the variant's index cast to Kind, so the accessor used in each case is non-null only
// while Kind lists its cases in the order of the variant's types. "%g" keeps six significant
// digits (1234567.0 shows as 1.23457e+06), so this text is no substitute for toJson.
QString SettingValue::displayText() const {
    switch (kind()) {
    case Kind::boolValue: return *asBool() ? QStringLiteral("on") : QStringLiteral("off");
    case Kind::intValue: return QString::number(*asInt());
    case Kind::doubleValue: return QString::asprintf("%g", *asDouble());
    case Kind::stringValue: return *asString();
    }
    return {};
}

std::optional<QJsonObject> SettingValue::toJson() const {
    switch (kind()) {
    case Kind::boolValue: return QJsonObject{{QStringLiteral("b"), *asBool()}};
    case Kind::intValue: return QJsonObject{{QStringLiteral("i"), *asInt()}};
    case Kind::doubleValue:
        if (!std::isfinite(*asDouble())) return std::nullopt;
        return QJsonObject{{QStringLiteral("d"), *asDouble()}};
    case Kind::stringValue: return QJsonObject{{QStringLiteral("s"), *asString()}};
    }
    return std::nullopt;
}

std::optional<SettingValue> SettingValue::fromJson(const QJsonValue& json, QString* error) {
    if (!json.isObject()) return fail(error, QStringLiteral("SettingValue is not an object"));
    const QJsonObject object = json.toObject();
    const auto member = [&](const char* key) { return object.value(QLatin1String(key)); };

    // A null member counts as absent: {"b": null, "i": 5} reads as the integer 5. A member of the
    // wrong type is not passed over: {"b": 1, "i": 5} fails at "b".
    if (const QJsonValue b = member("b"); !b.isUndefined() && !b.isNull()) {
        if (!b.isBool()) return fail(error, QStringLiteral("\"b\" is not a Boolean"));
        return ofBool(b.toBool());
    }
    if (const QJsonValue i = member("i"); !i.isUndefined() && !i.isNull()) {
        const auto integer = exactInteger(i);
        if (!integer) return fail(error, QStringLiteral("\"i\" is not a 64-bit integer"));
        return ofInt(*integer);
    }
    if (const QJsonValue d = member("d"); !d.isUndefined() && !d.isNull()) {
        // A whole number passes too: {"d": -6} becomes the double -6.0, because the tag decides
        // the kind and not the way the number is written.
        if (!d.isDouble()) return fail(error, QStringLiteral("\"d\" is not a number"));
        return ofDouble(d.toDouble());
    }
    if (const QJsonValue s = member("s"); !s.isUndefined() && !s.isNull()) {
        if (!s.isString()) return fail(error, QStringLiteral("\"s\" is not a string"));
        return ofString(s.toString());
    }
    return fail(error, QStringLiteral("empty SettingValue"));
}

std::optional<QJsonObject> settingValueMapToJson(const SettingValueMap& map) {
    QJsonObject object;
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        const auto value = entry.value().toJson();
        if (!value) return std::nullopt;
        object.insert(entry.key(), *value);
    }
    return object;
}

std::optional<SettingValueMap> settingValueMapFromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    SettingValueMap map;
    const QJsonObject object = json.toObject();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // No error pointer is passed, so the caller learns that the map failed but not which entry
        // or why.
        const auto value = SettingValue::fromJson(entry.value());
        if (!value) return std::nullopt;
        map.insert(entry.key(), *value);
    }
    return map;
}

std::optional<QJsonObject> ProjectSettings::toJson() const {
    const auto encodedValues = settingValueMapToJson(values);
    if (!encodedValues) return std::nullopt;
    QJsonObject names;
    for (auto name = deviceNames.begin(); name != deviceNames.end(); ++name) names.insert(name.key(), name.value());
    return QJsonObject{{QStringLiteral("values"), *encodedValues}, {QStringLiteral("deviceNames"), names}};
}

std::optional<ProjectSettings> ProjectSettings::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    ProjectSettings settings;

    // toObject gives an empty object for a missing or mistyped member, so a document without
    // "values" still loads, with an empty map.
    const QJsonObject values = object.value(QLatin1String("values")).toObject();
    for (auto entry = values.begin(); entry != values.end(); ++entry)
        if (const auto value = SettingValue::fromJson(entry.value())) settings.values.insert(entry.key(), *value);

    const QJsonObject names = object.value(QLatin1String("deviceNames")).toObject();
    for (auto entry = names.begin(); entry != names.end(); ++entry) {
        // The names stand or fall together: {"a": "X", "b": 3} ends empty, since the clear also
        // drops the "X" already inserted. The values read above are kept.
        if (!entry.value().isString()) {
            settings.deviceNames.clear();
            break;
        }
        settings.deviceNames.insert(entry.key(), entry.value().toString());
    }
    return settings;
}

}  // namespace orvelo
