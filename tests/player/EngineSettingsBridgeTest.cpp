/*
 * Installs a bridge over a UserDefaults store and checks that the engine's reads, writes and
 * removals land in that store under the same keys. A value of the wrong type reads as absent, not
 * as false.
 */
#include "player/EngineSettingsBridge.h"

#include "core/UserDefaults.h"
#include "engine/base/EngineSettings.h"
#include "engine/player_api.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace orvelo {
namespace {

TEST(EngineSettingsBridge, TheEngineReadsAndWritesTheApplicationsStore) {
    QTemporaryDir folder;
    UserDefaults store(folder.filePath("settings.json"));
    store.setBool("ExtDisplayNoAspectPad", true);
    store.setString("AJAOutputLegacyRouting", "yes");  // not a flag: the engine sees nothing
    installEngineSettingsBridge(store);

    const auto settings = engine::engineSettings();
    EXPECT_EQ(settings->readBool("ExtDisplayNoAspectPad"), true);
    EXPECT_EQ(settings->readBool("AJAOutputLegacyRouting"), std::nullopt);
    settings->writeInteger("AJA4KTransportOverride", 2);
    settings->writeBool("AJAMultiFormatWasOn.00000000000000AB", true);
    EXPECT_EQ(store.integerValue("AJA4KTransportOverride"), 2);
    EXPECT_TRUE(store.boolValue("AJAMultiFormatWasOn.00000000000000AB"));
    settings->remove("ExtDisplayNoAspectPad");
    EXPECT_FALSE(store.contains("ExtDisplayNoAspectPad"));

    // The bridge was installed over the local `store`, so it is taken out before the end of the
    // test destroys that store.
    player_install_settings_bridge(nullptr);
}

}  // namespace
}  // namespace orvelo
