// Matching a DeckLink Primary on a Backup whose engine lists a simulated AJA card and
// simulated DeckLink devices (the simulated DeckLink library loaded in place of the
// vendor's): the application's own output list leads the switch to the first DeckLink that
// can output. A process of its own, as the DeckLink library is looked for once per process.
#include "app/LocalOutputDevices.h"
#include "app/SyncProviders.h"
#include "sync/parity/OutputParity.h"

#include "core/ThreadHandOff.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"

#include "../../settings/SettingsTestStore.h"
#include "OutputSettingsValues.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvelo {
namespace {

using test::OutputSettings;

// A capture-only device comes first: it is never an output.
const std::string kDeckLinks = R"json({"apiVersion": "16.1.2", "devices": [
  {"modelName": "DeckLink Mini Recorder", "output": false, "attributes": {"peid": 1003}},
  {"modelName": "DeckLink 8K Pro", "attributes": {"peid": 42, "keyi": true, "keye": true}},
  {"modelName": "DeckLink Duo 2", "attributes": {"peid": 1001, "subi": 0, "nsbd": 2}}
]})json";

TEST(OutputParityOnSimulatedDevices, ADeckLinkPrimarysSnapshotSelectsTheFirstDeckLinkOutput) {
    setenv("ORVELO_DECKLINK_LIBRARY", ORVELO_SIMULATED_DECKLINK_LIBRARY, 1);
    setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", engine::test::writeScratchFile("parity-bmd.json", kDeckLinks).c_str(),
           1);
    setenv(devices::aja::kSimulatedCardsVariable,
           engine::test::writeScratchFile("parity-aja.json", R"({"cards": [{"name": "Kona 5"}]})").c_str(), 1);

    test::SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    const OutputSettings onAja{.format = AJAOutputFormat::uhd2160p2997, .selectedOutput = "aja:Kona 5:0"};
    onAja.writeTo(settings);
    SettingsNavigation navigation;
    int reEngaged = 0;
    navigation.reEngageDeviceHandler = [&reEngaged] {
        ++reEngaged;
        return true;
    };
    ThreadHandOff mainThread;
    const OutputParity::ApplyServices services{.settings = &settings,
                                               .navigation = &navigation,
                                               .outputs = {.screens = {}, .devices = localOutputDevices},
                                               .mainThread = &mainThread};

    EXPECT_EQ(OutputParity::localTarget(test::snapshot("aja", "fixed", "hd1080p25", "black"), services.outputs),
              QStringLiteral("aja:Kona 5:0"));
    OutputParity::apply(test::snapshot("bmd", "fixed", "uhd4320p5994", "black", true, false),
                        localOutputKind(settings.selectedOutputStableID.value()), services);

    EXPECT_EQ(OutputSettings::readFrom(settings),
              (OutputSettings{.format = AJAOutputFormat::uhd4320p5994, .keyFill = true, .selectedOutput = "bmd:42"}));
    EXPECT_EQ(reEngaged, 1);
    unsetenv(devices::aja::kSimulatedCardsVariable);
    unsetenv("ORVELO_SIMULATED_DECKLINK_DEVICES");
}

}  // namespace
}  // namespace orvelo
