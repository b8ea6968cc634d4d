/*
 * Writes a setting's value under its key, with the overload chosen by the value's type; enums take
 * the header's template and are stored as text.
 */
#include "settings/Setting.h"

namespace orvelo::setting_storage {

void write(UserDefaults& store, const QString& key, bool value) { store.setBool(key, value); }
void write(UserDefaults& store, const QString& key, qint64 value) { store.setInteger(key, value); }
void write(UserDefaults& store, const QString& key, double value) { store.setDouble(key, value); }
void write(UserDefaults& store, const QString& key, const QString& value) { store.setString(key, value); }

// No value removes the key, while an empty string is still stored.
void write(UserDefaults& store, const QString& key, const std::optional<QString>& value) {
    if (value)
        store.setString(key, *value);
    else
        store.remove(key);
}

// List position is the output channel, so order and -1 entries are kept.
void write(UserDefaults& store, const QString& key, const ChannelMap& value) {
    QVariantList entries;
    for (qint64 entry : value) entries.append(qlonglong(entry));
    store.setArray(key, entries);
}

}  // namespace orvelo::setting_storage
