// The C interface: the application's settings store behind the engine's settings.

#include <memory>
#include <string>

#include "engine/base/EngineSettings.h"
#include "engine/player_api.h"

using namespace orvelo::engine;

namespace {

// Lets the engine keep its settings in the application's store, reached through a table of C
// callbacks. player_install_settings_bridge checks the table, wraps a copy of it in this class and
// installs the object; reads and writes then go to the callbacks together with the table's
// context. The caller's table may go away after the call, but the context and functions must
// outlive the installed object. Nothing is cached or locked here.
class BridgedEngineSettings final : public EngineSettings {
public:
    explicit BridgedEngineSettings(const player_settings_bridge& bridge) : bridge_(bridge) {}

    std::optional<bool> readBool(std::string_view key) const override {
        bool value = false;
        // A string_view need not end in a zero, so the key is copied into a string first. That
        // copy is gone after the call, so the callback must not keep the pointer.
        if (!bridge_.read_bool(bridge_.context, std::string(key).c_str(), &value)) return std::nullopt;
        return value;
    }
    std::optional<int64_t> readInteger(std::string_view key) const override {
        int64_t value = 0;
        if (!bridge_.read_integer(bridge_.context, std::string(key).c_str(), &value)) return std::nullopt;
        return value;
    }
    void writeBool(std::string_view key, bool value) override {
        bridge_.write_bool(bridge_.context, std::string(key).c_str(), value);
    }
    void writeInteger(std::string_view key, int64_t value) override {
        bridge_.write_integer(bridge_.context, std::string(key).c_str(), value);
    }
    void remove(std::string_view key) override { bridge_.remove_key(bridge_.context, std::string(key).c_str()); }

private:
    const player_settings_bridge bridge_;
};

// The methods call these pointers without a check of their own, so one missing function rejects
// the whole table. The context may be null.
bool isComplete(const player_settings_bridge& bridge) {
    return bridge.read_bool != nullptr && bridge.read_integer != nullptr && bridge.write_bool != nullptr &&
           bridge.write_integer != nullptr && bridge.remove_key != nullptr;
}

}  // namespace

extern "C" {

bool player_install_settings_bridge(const player_settings_bridge* bridge) {
    // Null is a valid request and passes a null store to the engine, whereas an incomplete table
    // returns false and leaves the installed settings alone.
    if (bridge == nullptr) {
        installEngineSettings(nullptr);
        return true;
    }
    if (!isComplete(*bridge)) return false;
    installEngineSettings(std::make_shared<BridgedEngineSettings>(*bridge));
    return true;
}

}  // extern "C"
