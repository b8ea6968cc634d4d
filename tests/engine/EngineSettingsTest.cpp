/*
 * Checks the engine's key-value settings, first in the in-memory store alone, then through the
 * table of C callbacks with which an application lends the engine its own store. In the bridge
 * tests a call on engineSettings() goes through a callback to an ApplicationStore, reached by the
 * context pointer, and the test looks into that store's map to see the effect. The installed
 * settings are shared by the process, so both bridge tests end with the bridge uninstalled or the
 * settings reset.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/EngineSettings.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

TEST(InMemoryEngineSettings, KeepsValuesByKey) {
    InMemoryEngineSettings settings;
    EXPECT_FALSE(settings.readBool("ExtDisplayNoAspectPad"));
    settings.writeBool("ExtDisplayNoAspectPad", true);
    // Numbers and bools share one value per key: this nonzero number reads back as true below,
    // just as the bool above reads back as 1.
    settings.writeInteger("AJATransmitSwitchedOn.00000000DEADBEEF", 0x13);
    EXPECT_EQ(settings.readBool("ExtDisplayNoAspectPad"), true);
    EXPECT_EQ(settings.readInteger("ExtDisplayNoAspectPad"), 1) << "a bool reads back as a number";
    EXPECT_EQ(settings.readInteger("AJATransmitSwitchedOn.00000000DEADBEEF"), 0x13);
    EXPECT_EQ(settings.readBool("AJATransmitSwitchedOn.00000000DEADBEEF"), true);
    settings.remove("ExtDisplayNoAspectPad");
    EXPECT_FALSE(settings.readBool("ExtDisplayNoAspectPad"));
    // Removing a key that was not stored has to pass quietly.
    settings.remove("NeverWritten");
}

// The application's side of the bridge, as a C caller would write it.
struct ApplicationStore {
    std::map<std::string, int64_t> values;
    int writes = 0;
};

// Looks the key up with find(), because operator[] would add a missing key with value 0. On a miss
// it returns false and leaves *value untouched, which the engine's side sees as an empty optional.
bool readValue(void* context, const char* key, int64_t* value) {
    auto& store = *static_cast<ApplicationStore*>(context);
    const auto found = store.values.find(key);
    if (found == store.values.end()) return false;
    *value = found->second;
    return true;
}

// The lambdas capture nothing, so they convert to plain C function pointers and get the store
// through the context argument. The bridge holds the store's address, so the store has to outlive
// the installation.
player_settings_bridge bridgeTo(ApplicationStore& store) {
    player_settings_bridge bridge{};
    bridge.context = &store;
    bridge.read_integer = readValue;
    bridge.read_bool = [](void* context, const char* key, bool* value) {
        int64_t number = 0;
        if (!readValue(context, key, &number)) return false;
        *value = number != 0;
        return true;
    };
    bridge.write_bool = [](void* context, const char* key, bool value) {
        auto& target = *static_cast<ApplicationStore*>(context);
        target.values[key] = value ? 1 : 0;
        // Counts writes apart from the map, so that a test can show that no write came through at
        // all.
        ++target.writes;
    };
    bridge.write_integer = [](void* context, const char* key, int64_t value) {
        auto& target = *static_cast<ApplicationStore*>(context);
        target.values[key] = value;
        ++target.writes;
    };
    bridge.remove_key = [](void* context, const char* key) {
        static_cast<ApplicationStore*>(context)->values.erase(key);
    };
    return bridge;
}

TEST(EngineSettingsBridge, EngineReadsAndWritesTheApplicationsStore) {
    ApplicationStore store;
    store.values["AJAOutputLegacyRouting"] = 1;
    const player_settings_bridge bridge = bridgeTo(store);
    ASSERT_TRUE(player_install_settings_bridge(&bridge));

    const std::shared_ptr<EngineSettings> settings = engineSettings();
    EXPECT_EQ(settings->readBool("AJAOutputLegacyRouting"), true);
    EXPECT_FALSE(settings->readInteger("AJA4KTransportOverride"));
    settings->writeBool("AJAMultiFormatWasOn.0000000000000001", true);
    settings->writeInteger("AJATransmitSwitchedOn.0000000000000001", 3);
    EXPECT_EQ(store.values.at("AJAMultiFormatWasOn.0000000000000001"), 1);
    EXPECT_EQ(store.values.at("AJATransmitSwitchedOn.0000000000000001"), 3);
    settings->remove("AJAOutputLegacyRouting");
    EXPECT_EQ(store.values.count("AJAOutputLegacyRouting"), 0u);

    // The value written above lives in the application's store, so once the bridge is gone the
    // engine no longer finds it. The settings are fetched anew instead of using the pointer taken
    // earlier.
    ASSERT_TRUE(player_install_settings_bridge(nullptr));
    EXPECT_FALSE(engineSettings()->readBool("AJAMultiFormatWasOn.0000000000000001"))
        << "after uninstalling, the engine keeps its values in memory again";
}

TEST(EngineSettingsBridge, IncompleteBridgeIsRefused) {
    ApplicationStore store;
    player_settings_bridge bridge = bridgeTo(store);
    // One missing callback is enough for the whole bridge to be refused, and the write that
    // follows must not reach the store through the callbacks that are set.
    bridge.remove_key = nullptr;
    EXPECT_FALSE(player_install_settings_bridge(&bridge));
    engineSettings()->writeInteger("AJA4KTransportOverride", 5);
    EXPECT_EQ(store.writes, 0);
    installEngineSettings(nullptr);
}

}  // namespace
}  // namespace orvelo::engine
