#pragma once

#include <QObject>

namespace orvelo {

class UserDefaults;

// What every stored setting shares with the object that owns it: the store it writes to
// and the object-level "about to change" notification.
class SettingsObject : public QObject {
    Q_OBJECT
public:
    explicit SettingsObject(UserDefaults& store, QObject* parent = nullptr) : QObject(parent), store_(store) {}

    UserDefaults& store() const { return store_; }

signals:
    // Before any setting of this object takes a new value.
    void objectWillChange();

private:
    UserDefaults& store_;
};

}  // namespace orvelo
