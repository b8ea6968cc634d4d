#pragma once

// A user-defaults store in a temporary folder, filled with the given values.

#include "core/UserDefaults.h"

#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace orvelo::test {

class SettingsTestStore {
public:
    SettingsTestStore(std::initializer_list<std::pair<QString, QVariant>> values = {})
        : store_(std::make_unique<UserDefaults>(path())) {
        for (const auto& [key, value] : values) store_->setValue(key, value);
    }
    // Opens the store over what `plant` put at its path, as a start that finds it there.
    explicit SettingsTestStore(const std::function<void(const QString& path)>& plant) {
        if (plant) plant(path());
        store_ = std::make_unique<UserDefaults>(path());
    }

    UserDefaults& store() { return *store_; }
    QString path() const { return dir_.filePath(QStringLiteral("settings.json")); }
    // Writes the file and opens it again, as a new launch would.
    UserDefaults& relaunch() {
        store_.reset();
        store_ = std::make_unique<UserDefaults>(path());
        return *store_;
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<UserDefaults> store_;
};

}  // namespace orvelo::test
