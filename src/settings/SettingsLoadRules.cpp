/*
 * Builds the functions that turn a settings key into its starting value. A factory only fixes the
 * bounds and the fallback; the store is read when the returned function is called with a key. The
 * returned functions capture this and reach the store through its reference, so the
 * SettingsLoadRules object and the UserDefaults must both outlive them. Rules that need to tell a
 * missing or mistyped value from a zero look at the stored object and its type, while the others
 * work on the converted value.
 */
#include "settings/SettingsLoadRules.h"

#include "settings/ChannelMaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvelo {
namespace {

// Expects lo to be no greater than hi. A NaN fails both comparisons and would come back unchanged,
// so the callers that pass doubles deal with it first.
template <typename N>
N clampedTo(N value, N lo, N hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace

LoadRule<bool> SettingsLoadRules::flag() const {
    return [this](const QString& key) { return store_.boolValue(key); };
}

LoadRule<bool> SettingsLoadRules::flagWithDefault(bool fallback) const {
    return [this, fallback](const QString& key) {
        // Reading the raw object tells a stored false from nothing stored. An integer 1 is not
        // taken as true; it gives the fallback.
        const auto stored = store_.object(key);
        return stored && stored->typeId() == QMetaType::Bool ? stored->toBool() : fallback;
    };
}

LoadRule<qint64> SettingsLoadRules::integer() const {
    return [this](const QString& key) { return store_.integerValue(key); };
}

LoadRule<qint64> SettingsLoadRules::integerInRange(qint64 lo, qint64 hi, qint64 fallback) const {
    return [this, lo, hi, fallback](const QString& key) {
        const qint64 value = store_.integerValue(key);
        // A missing key has been read as 0 by now, so if lo…hi contains 0 the setting starts at 0
        // and not at the fallback.
        return value >= lo && value <= hi ? value : fallback;
    };
}

LoadRule<qint64> SettingsLoadRules::integerAtLeastOne(qint64 fallback) const {
    return [this, fallback](const QString& key) {
        const qint64 value = store_.integerValue(key);
        return value >= 1 ? value : fallback;
    };
}

// The 0 read for a missing key is clamped too: with 5…60 an unset setting starts at 5.
LoadRule<qint64> SettingsLoadRules::integerClamped(qint64 lo, qint64 hi) const {
    return [this, lo, hi](const QString& key) { return clampedTo(store_.integerValue(key), lo, hi); };
}

LoadRule<qint64> SettingsLoadRules::integerFromList(std::initializer_list<qint64> allowed, qint64 fallback) const {
    // An initializer_list does not own its elements, and they may be gone once the factory has
    // returned, so the function keeps its own vector.
    return [this, allowed = std::vector<qint64>(allowed), fallback](const QString& key) {
        const auto stored = store_.object(key);
        // Without the type test a missing value would read as 0 and be accepted wherever 0 is
        // allowed. A stored double is refused even when it is whole.
        if (!stored || stored->typeId() != QMetaType::LongLong) return fallback;
        const qint64 value = stored->toLongLong();
        return std::find(allowed.begin(), allowed.end(), value) != allowed.end() ? value : fallback;
    };
}

LoadRule<double> SettingsLoadRules::realInRange(double lo, double hi, double fallback) const {
    return [this, lo, hi, fallback](const QString& key) {
        const double value = store_.doubleValue(key);
        // A NaN fails both comparisons and so gives the fallback.
        return value >= lo && value <= hi ? value : fallback;
    };
}

LoadRule<double> SettingsLoadRules::realClamped(double lo, double hi) const {
    return [this, lo, hi](const QString& key) {
        const double value = store_.doubleValue(key);
        // A NaN has no nearer bound: read it as 0, kept inside the range.
        return clampedTo(std::isnan(value) ? 0.0 : value, lo, hi);
    };
}

LoadRule<double> SettingsLoadRules::realNotNegative() const {
    return [this](const QString& key) {
        const double value = store_.doubleValue(key);
        // Testing for >= 0 sends a NaN to 0 along with the negatives; positive infinity passes
        // through.
        return value >= 0 ? value : 0.0;
    };
}

LoadRule<double> SettingsLoadRules::realWithDefault(double lo, double hi, double fallback) const {
    return [this, lo, hi, fallback](const QString& key) {
        const auto stored = store_.object(key);
        if (!stored) return fallback;
        double value = 0;
        // Whole numbers stored as integers count as numbers, so 3 becomes 3.0; a flag or a text
        // gives the fallback.
        if (stored->typeId() == QMetaType::Double)
            value = stored->toDouble();
        else if (stored->typeId() == QMetaType::LongLong)
            value = double(stored->toLongLong());
        else
            return fallback;
        return std::isnan(value) ? fallback : clampedTo(value, lo, hi);
    };
}

LoadRule<QString> SettingsLoadRules::text(const QString& fallback) const {
    return [this, fallback](const QString& key) { return store_.stringValue(key).value_or(fallback); };
}

LoadRule<std::optional<QString>> SettingsLoadRules::optionalText() const {
    return [this](const QString& key) { return store_.stringValue(key); };
}

LoadRule<ChannelMap> SettingsLoadRules::channelMap(const ChannelMap& fallback) const {
    return [this, fallback](const QString& key) {
        const auto stored = store_.arrayValue(key);
        if (!stored) return fallback;
        ChannelMap map;
        for (const QVariant& element : *stored) {
            // One element that is not an integer rejects the whole array, so a map is never partly
            // stored and partly default.
            if (element.typeId() != QMetaType::LongLong) return fallback;
            map.append(element.toLongLong());
        }
        // The fallback also sets the expected length: against 16 entries, a stored array of 8 is
        // refused.
        if (map.size() != fallback.size()) return fallback;
        if (std::any_of(map.begin(), map.end(), [](qint64 entry) { return entry < -1 || entry > 15; })) return fallback;
        // Earlier builds stored eight channels through and eight muted as the SDI default.
        if (map == channel_maps::legacySDI() && fallback == channel_maps::defaultSDI())
            return channel_maps::defaultSDI();
        // A map equal to the legacy one also arrives here unchanged when this rule's fallback is
        // not the SDI default.
        return map;
    };
}

}  // namespace orvelo
