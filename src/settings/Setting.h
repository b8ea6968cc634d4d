#pragma once

// One persisted setting: holds its value in memory, and on every assignment announces the
// change, takes the new value, notifies its observers and writes its key to the store at
// once, also when the value is unchanged. Assignment never validates: checks happen only
// when the settings are loaded.

#include "core/UserDefaults.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsObject.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

namespace orvelo {

// Entry i is the source channel (0…15) feeding output channel i, or -1 for silence.
using ChannelMap = QList<qint64>;

class SettingBase : public QObject {
    Q_OBJECT
public:
    const QString& key() const { return key_; }

signals:
    // After the setting took a new value, before the store is written.
    void changed();

protected:
    // A child of its owner, so that the owner's settings can be listed in declaration order.
    SettingBase(SettingsObject& owner, QString key) : QObject(&owner), owner_(owner), key_(std::move(key)) {}
    void announceChange() { emit owner_.objectWillChange(); }
    UserDefaults& store() const { return owner_.store(); }

private:
    SettingsObject& owner_;
    const QString key_;
};

namespace setting_storage {
void write(UserDefaults& store, const QString& key, bool value);
void write(UserDefaults& store, const QString& key, qint64 value);
void write(UserDefaults& store, const QString& key, double value);
void write(UserDefaults& store, const QString& key, const QString& value);
void write(UserDefaults& store, const QString& key, const std::optional<QString>& value);
void write(UserDefaults& store, const QString& key, const ChannelMap& value);
template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
void write(UserDefaults& store, const QString& key, E value) {
    store.setString(key, rawValue(value));
}
}  // namespace setting_storage

template <typename T>
class Setting final : public SettingBase {
public:
    // Runs after the store was written, with the value held before the assignment.
    using AfterAssign = std::function<void(const T& previous)>;

    // Takes its starting value from the load rule, read with its own key.
    Setting(SettingsObject& owner, const QString& key, const std::function<T(const QString&)>& load)
        : SettingBase(owner, key), value_(load(key)) {}

    // A copy, so that a worker thread may read while the main thread assigns.
    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T newValue) {
        announceChange();
        T previous;
        {
            std::lock_guard lock(mutex_);
            previous = std::exchange(value_, std::move(newValue));
        }
        emit changed();
        setting_storage::write(store(), key(), value());
        if (afterAssign_) afterAssign_(previous);
    }

    void setAfterAssign(AfterAssign hook) { afterAssign_ = std::move(hook); }

private:
    mutable std::mutex mutex_;
    T value_;
    AfterAssign afterAssign_;
};

}  // namespace orvelo
