#pragma once

// The rules by which stored settings are read once at start-up. Each rule is a function
// from a key to the value the setting starts with. A value that fails its rule is replaced
// in memory only; the stored value stays until the setting is next assigned.

#include "core/UserDefaults.h"
#include "settings/Setting.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

namespace orvelo {

template <typename T>
using LoadRule = std::function<T(const QString& key)>;

class SettingsLoadRules {
public:
    explicit SettingsLoadRules(const UserDefaults& store) : store_(store) {}

    // The stored flag; false when nothing is stored.
    LoadRule<bool> flag() const;
    // The stored value when it is a flag; otherwise the default.
    LoadRule<bool> flagWithDefault(bool fallback) const;

    // The stored integer (0 when nothing is stored)…
    LoadRule<qint64> integer() const;
    // …kept when inside lo…hi, otherwise the default (not the nearer bound).
    LoadRule<qint64> integerInRange(qint64 lo, qint64 hi, qint64 fallback) const;
    // …kept when 1 or more, otherwise the default.
    LoadRule<qint64> integerAtLeastOne(qint64 fallback) const;
    // …moved to the nearer bound when outside lo…hi.
    LoadRule<qint64> integerClamped(qint64 lo, qint64 hi) const;
    // The stored value when it is an integer and one of the allowed values; else the default.
    LoadRule<qint64> integerFromList(std::initializer_list<qint64> allowed, qint64 fallback) const;

    // The stored number (0.0 when nothing is stored), kept inside lo…hi, otherwise the default.
    LoadRule<double> realInRange(double lo, double hi, double fallback) const;
    // The stored number (0.0 when nothing is stored), moved to the nearer bound.
    LoadRule<double> realClamped(double lo, double hi) const;
    // The stored number (0.0 when nothing is stored); a negative value gives 0.
    LoadRule<double> realNotNegative() const;
    // The stored value clamped to lo…hi when it is a number; otherwise the default.
    LoadRule<double> realWithDefault(double lo, double hi, double fallback) const;

    LoadRule<QString> text(const QString& fallback = {}) const;
    LoadRule<std::optional<QString>> optionalText() const;

    // The case whose raw value equals the stored text exactly, after the legacy readings.
    template <typename E>
    LoadRule<E> enumeration(E fallback, std::map<QString, E> legacy = {}) const {
        return [this, fallback, legacy = std::move(legacy)](const QString& key) {
            const auto stored = store_.stringValue(key);
            if (!stored) return fallback;
            if (const auto old = legacy.find(*stored); old != legacy.end()) return old->second;
            return fromRawValue<E>(*stored).value_or(fallback);
        };
    }

    // 16 entries, each -1…15, else the fallback; the legacy SDI map upgrades to the default.
    LoadRule<ChannelMap> channelMap(const ChannelMap& fallback) const;

private:
    const UserDefaults& store_;
};

}  // namespace orvelo
