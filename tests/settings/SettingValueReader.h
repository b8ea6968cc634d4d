#pragma once

// Reads any setting of AppSettings as a QVariant, so that tables of cases can compare
// settings of different types: enumerations as their raw values, an absent optional text
// as an invalid QVariant, channel maps as lists.

#include "settings/AppSettings.h"

#include <QVariant>

#include <functional>

namespace orvelo::test {

inline QVariant toVariant(bool value) { return value; }
inline QVariant toVariant(qint64 value) { return qlonglong(value); }
inline QVariant toVariant(double value) { return value; }
inline QVariant toVariant(const QString& value) { return value; }
inline QVariant toVariant(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }
inline QVariant toVariant(const ChannelMap& value) {
    QVariantList entries;
    for (qint64 entry : value) entries.append(qlonglong(entry));
    return entries;
}
template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
QVariant toVariant(E value) {
    return rawValue(value);
}

using SettingReader = std::function<QVariant(const AppSettings&)>;

}  // namespace orvelo::test

// A reader for the named setting: READ(oscPort).
#define READ(name) [](const orvelo::AppSettings& s) { return orvelo::test::toVariant(s.name.value()); }
