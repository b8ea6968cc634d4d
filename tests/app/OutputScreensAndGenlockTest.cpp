// The application's side of the output list and of the reference state: screens reach
// the engine under identifiers made from their connector and serial, and the sync link's
// genlock text for the selected output comes from the engine.

#include "app/EngineHooks.h"
#include "app/OutputScreenPublisher.h"
#include "app/SyncProviders.h"
#include "engine/player_api.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"

#include "../settings/SettingsTestStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvelo {
namespace {

// Holds the screens a test wants to be connected. The publisher keeps using this object, so
// assigning a new list and calling publish() again stands for plugging and unplugging.
class SettableScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override { return screens; }
    QList<ScreenInfo> screens;
};

// Connector and serial are the parts that vary, and the number is made from them by
// stableDisplayNumber. The geometry is the same for every screen, so it cannot be what tells two
// of them apart.
ScreenInfo screenOn(const QString& connector, const QString& serial) {
    return {connector, stableDisplayNumber(connector, serial), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
}

std::vector<std::string> listedIdentifiers() {
    // Room for eight records, more than the two screens these tests expect at most. Each
    // identifier is copied into a string, because the records end with this function.
    COutputDeviceInfo records[8];
    std::vector<std::string> identifiers;
    const int32_t count = zk_get_output_devices(records, 8);
    for (int32_t i = 0; i < count; ++i) identifiers.emplace_back(records[i].stableID);
    return identifiers;
}

TEST(OutputScreens, DisplayIdentifiersComeFromConnectorAndSerialAndStayWithTheScreen) {
    // Fixed numbers: a setting written by an earlier release must find the same screen.
    const struct {
        // The rows differ in one part at a time: HDMI-1 and HDMI-2 share a serial, and DP-1
        // appears with and without one. Each still gets its own number, so both parts count, and
        // an empty serial is accepted.
        const char* connector;
        const char* serial;
        const char* identifier;
    } cases[] = {
        {"HDMI-1", "ABC123", "display:518653563"},
        {"HDMI-2", "ABC123", "display:2896970240"},
        {"DP-1", "", "display:3626010193"},
        {"DP-1", "7X9K2", "display:1076620328"},
    };
    SettableScreens screens;
    OutputScreenPublisher publisher(screens);
    for (const auto& c : cases) {
        // Two screens go in and one identifier is expected: the first, eDP-1, is never listed as
        // an output.
        screens.screens = {screenOn("eDP-1", "MAIN"), screenOn(c.connector, c.serial)};
        publisher.publish();
        EXPECT_EQ(listedIdentifiers(), std::vector<std::string>{c.identifier}) << c.connector << " " << c.serial;
    }

    // The same screens in another order, and one re-plugged on its connector: each keeps its identifier.
    screens.screens = {screenOn("eDP-1", "MAIN"), screenOn("HDMI-1", "ABC123"), screenOn("DP-1", "7X9K2")};
    publisher.publish();
    EXPECT_EQ(listedIdentifiers(), (std::vector<std::string>{"display:518653563", "display:1076620328"}));
    screens.screens = {screenOn("eDP-1", "MAIN"), screenOn("DP-1", "7X9K2"), screenOn("HDMI-1", "ABC123")};
    publisher.publish();
    // The list follows the order in which the screens were given, so the positions swap while each
    // identifier stays with its connector and serial.
    EXPECT_EQ(listedIdentifiers(), (std::vector<std::string>{"display:1076620328", "display:518653563"}));
    screens.screens.clear();
    publisher.publish();
    EXPECT_TRUE(listedIdentifiers().empty()) << "unplugged, no screen is listed";
}

TEST(OutputScreens, TheOnlyScreenOfThisMachineIsTheOperatorsAndNoOutput) {
    QtScreenProvider screens;
    // Needs a machine or display platform with exactly one screen; with any other number the test
    // stops here.
    ASSERT_EQ(screens.connectedScreens().size(), 1);
    OutputScreenPublisher publisher(screens);
    EXPECT_TRUE(listedIdentifiers().empty());
}

TEST(SyncProviders, GenlockOfTheSelectedOutputComesFromTheEngine) {
    QTemporaryDir folder;
    QFile cards(folder.filePath(QStringLiteral("cards.json")));
    ASSERT_TRUE(cards.open(QIODevice::WriteOnly));
    cards.write(R"({"cards": [{"name": "Kona 5", "reference": "1080i50"}, {"name": "Io 4K"}]})");
    // Closing flushes the buffered JSON to disk, so the engine finds the complete file when it
    // follows the variable set below.
    cards.close();
    qputenv("ORVELO_SIMULATED_AJA_CARDS", cards.fileName().toUtf8());

    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    EngineHooks hooks;
    hooks.genlockStatus = engineGenlockStatus;
    SyncEngine engine;
    installSyncProviders(engine, settings, hooks);
    // The last number matches the card's position in the file: Kona 5 is 0 and has a reference, Io
    // 4K is 1 and has none. "aja:Kona 5:4" has a known name but a number neither card has, so it
    // gives "n/a", like a display or an empty selection.
    const std::pair<const char*, const char*> cases[] = {
        {"aja:Kona 5:0", "locked:1080i50"},
        {"aja:Io 4K:1", "unlocked"},
        {"aja:Kona 5:4", "n/a"},
        {"display:518653563", "n/a"},
        {"", "n/a"},
    };
    for (const auto& [selected, text] : cases) {
        // The selection changes after the providers were installed, so the setting has to be read
        // at each localGenlock call, not once at installation.
        settings.selectedOutputStableID.set(QString::fromUtf8(selected));
        EXPECT_EQ(engine.localGenlock(), QString::fromUtf8(text)) << selected;
    }
    // The variable belongs to the whole process; left set, it would give later tests these
    // simulated cards.
    qunsetenv("ORVELO_SIMULATED_AJA_CARDS");
}

}  // namespace
}  // namespace orvelo
