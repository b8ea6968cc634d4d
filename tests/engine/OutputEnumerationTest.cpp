// The output list through the C interface: simulated AJA cards first, then every screen
// but the first; stable identifiers; the C records as the application reads them; the
// AJA card descriptions; and the reference state of an output that is not attached.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "OutputFixtures.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/output/OutputStableId.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::installScreens;
using test::Screen;
using test::useAjaCards;

// Sixteen records are more than the cases using this helper list. The vector is then shrunk to the
// returned count, so its size is the number of outputs written.
std::vector<COutputDeviceInfo> listedOutputs() {
    std::vector<COutputDeviceInfo> records(16);
    records.resize(size_t(zk_get_output_devices(records.data(), int32_t(records.size()))));
    return records;
}

// The fields of a record that the cases compare. The unified index is left out because listed()
// checks it against the position.
struct Listed {
    std::string name;
    int32_t kind;
    int32_t vendorIndex;
    std::string stableID;
};

std::vector<Listed> listed() {
    std::vector<Listed> entries;
    const std::vector<COutputDeviceInfo> records = listedOutputs();
    for (size_t i = 0; i < records.size(); ++i) {
        // The unified index runs through the whole list, while the vendor index starts again for
        // each kind: after two cards, the first display has unified index 2 and vendor index 0.
        EXPECT_EQ(records[i].unifiedIndex, int32_t(i));
        entries.push_back({records[i].name, records[i].kind, records[i].vendorIndex, records[i].stableID});
    }
    return entries;
}

// EXPECT_EQ on two vectors of entries needs this comparison.
bool operator==(const Listed& a, const Listed& b) {
    return a.name == b.name && a.kind == b.kind && a.vendorIndex == b.vendorIndex && a.stableID == b.stableID;
}

// GoogleTest finds this function by its name and argument types and uses it to print entries when
// a comparison fails, in place of raw bytes.
void PrintTo(const Listed& entry, std::ostream* out) {
    *out << "{" << entry.name << ", kind " << entry.kind << ", vendor " << entry.vendorIndex << ", " << entry.stableID
         << "}";
}

TEST(OutputEnumeration, ListsAjaCardsThenEveryScreenButTheFirst) {
    const std::string twoCards = R"({"cards": [{"name": "Kona 5", "serial": "K5000001"}, {"name": ""}]})";
    struct Case {
        const char* name;
        std::string cards;
        std::vector<Screen> screens;
        std::vector<Listed> expected;
    };
    // The number 4000000000 does not fit a signed 32-bit integer, so its identifier shows that it
    // is written unsigned. DP-1 has number 0 and uses up no vendor index, which is why DP-2 gets 0
    // and the nameless screen after it gets 1. A card's substitute name also goes into its
    // identifier: the second card becomes "aja:AJA device:1".
    const std::vector<Case> cases = {
        {"nothing but the operator's screen", "", {{"eDP-1", 11}}, {}},
        {"no screens at all", "", {}, {}},
        {"two screens", "", {{"eDP-1", 11}, {"HDMI-1", 4000000000u}}, {{"HDMI-1", 2, 0, "display:4000000000"}}},
        {"a screen without a number is skipped and not counted",
         "",
         {{"eDP-1", 11}, {"DP-1", 0}, {"DP-2", 22}, {"", 33}},
         {{"DP-2", 2, 0, "display:22"}, {"External Display", 2, 1, "display:33"}}},
        {"cards before screens; a card without a name",
         twoCards,
         {{"eDP-1", 11}, {"HDMI-1", 44}},
         {{"Kona 5", 0, 0, "aja:Kona 5:0"}, {"AJA device", 0, 1, "aja:AJA device:1"}, {"HDMI-1", 2, 0, "display:44"}}},
        {"an unplugged card is not listed",
         R"({"cards": [{"name": "Gone", "faults": {"unplugged": true}}, {"name": "Io 4K"}]})",
         {},
         {{"Io 4K", 0, 0, "aja:Io 4K:0"}}},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives every case a card file of its own, from cards-order-0.json upward.
        useAjaCards("cards-order-" + std::to_string(file++) + ".json", c.cards);
        installScreens(c.screens);
        EXPECT_EQ(listed(), c.expected);
        // The count is asked for separately, and must agree with the number of records the list
        // call writes.
        EXPECT_EQ(zk_output_device_count(), int32_t(c.expected.size()));
    }
    useAjaCards("", "");
    installScreens({});
}

TEST(OutputEnumeration, ScreenIdentifiersSurviveReorderingWhileUnifiedIndicesChange) {
    useAjaCards("", "");
    installScreens({{"eDP-1", 1}, {"HDMI-1", 100}, {"DP-1", 200}});
    const std::vector<Listed> before = listed();
    // eDP-1 stays in front, because the first screen is left out of the list; putting another one
    // there would change which outputs exist rather than their order.
    installScreens({{"eDP-1", 1}, {"DP-1", 200}, {"HDMI-1", 100}});
    const std::vector<Listed> after = listed();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(before[0].stableID, "display:100");
    EXPECT_EQ(after[1].stableID, "display:100") << "HDMI-1 moved to unified index 1 under the same identifier";
    EXPECT_EQ(after[1].name, "HDMI-1");
    EXPECT_EQ(after[0].stableID, "display:200");
    installScreens({});
}

TEST(OutputEnumeration, RecordsAreWrittenAtTheirBindingOffsetsAndCutToTheirFields) {
    useAjaCards("", "");
    // Longer than the 256-byte name field, so the copy has to be cut.
    const std::string longName(300, 'n');
    installScreens({{"eDP-1", 1}, {longName, 7}, {"HDMI-2", 8}, {"DP-3", 9}});

    // One record only: the buffer the caller gave holds one.
    std::vector<unsigned char> bytes(2 * sizeof(COutputDeviceInfo), 0xAB);
    // Three displays are available but the capacity is one, so the limit ends the list. The bytes
    // hold room for two records, and the second keeps its 0xAB filling unless the call writes too
    // far.
    ASSERT_EQ(zk_get_output_devices(reinterpret_cast<COutputDeviceInfo*>(bytes.data()), 1), 1);
    EXPECT_EQ(bytes[sizeof(COutputDeviceInfo)], 0xAB) << "nothing written past the first record";

    // Reads at a fixed byte offset instead of through the struct member, so a changed layout shows
    // up here; memcpy avoids reading an int32_t through a byte pointer.
    auto int32At = [&](size_t offset) {
        int32_t value;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    };
    auto textAt = [&](size_t offset) { return std::string(reinterpret_cast<const char*>(bytes.data() + offset)); };
    // The name takes bytes 0 to 255, three 32-bit integers follow at 256, 260 and 264, and the
    // identifier starts at 268. Code that reads the records by offset depends on these numbers, so
    // moving a field breaks it.
    EXPECT_EQ(textAt(0), std::string(255, 'n')) << "the name is cut to 255 bytes and terminated";
    EXPECT_EQ(int32At(256), 2) << "kind: external display";
    EXPECT_EQ(int32At(260), 0) << "vendorIndex";
    EXPECT_EQ(int32At(264), 0) << "unifiedIndex";
    EXPECT_EQ(textAt(268), "display:7");
    // "display:7" has nine characters, so byte 277 is its terminator. Together with the last byte
    // of the record, it shows that the 0xAB filling was overwritten beyond the text.
    EXPECT_EQ(bytes[268 + 9], 0) << "the rest of the record is zeroed";
    EXPECT_EQ(bytes[sizeof(COutputDeviceInfo) - 1], 0);

    // A missing buffer and a capacity of zero or less are answered with a count of 0.
    EXPECT_EQ(zk_get_output_devices(nullptr, 4), 0);
    COutputDeviceInfo one{};
    EXPECT_EQ(zk_get_output_devices(&one, 0), 0);
    EXPECT_EQ(zk_get_output_devices(&one, -1), 0);
    installScreens({});
}

TEST(OutputEnumeration, ScreenNamesWithoutTerminatorAreReadWithinTheirField) {
    useAjaCards("", "");
    COutputScreen screens[2];
    // Fills the name fields to their last byte, leaving no terminator. The numbers are set
    // afterwards because this overwrites them too.
    std::memset(screens, 'x', sizeof screens);
    screens[0].number = 1;
    screens[1].number = 2;
    zk_set_output_screens(screens, 2);
    const std::vector<Listed> entries = listed();
    ASSERT_EQ(entries.size(), 1u);
    // The field holds 256 bytes of x; the listed name keeps 255, as the last byte of the output
    // field is needed for the terminator.
    EXPECT_EQ(entries[0].name, std::string(255, 'x'));
    // A null list counts as empty even with a count of 3, and replaces the screens installed
    // before.
    zk_set_output_screens(nullptr, 3);
    EXPECT_EQ(zk_output_device_count(), 0);
}

TEST(OutputEnumeration, AjaIndexIsTheNumberAfterTheLastColon) {
    struct Case {
        const char* id;
        std::optional<uint32_t> index;
    };
    // Everything after the last colon must be a decimal number that fits 32 bits, so "aja:A:B:1"
    // gives 1 although the name holds a colon. An empty tail, "1a", "-1" and 4294967296, which is
    // one more than the largest uint32_t, give no index. The prefix is matched with its case.
    const Case cases[] = {
        {"aja:Kona 5:0", 0u},
        {"aja:A:B:1", 1u},
        {"aja:AJA device:12", 12u},
        {"aja:Kona:", std::nullopt},
        {"aja:Kona:1a", std::nullopt},
        {"aja:Kona:-1", std::nullopt},
        {"aja:Kona:4294967296", std::nullopt},
        {"bmd:5", std::nullopt},
        {"display:3", std::nullopt},
        {"AJA:Kona:1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ajaIndexOfStableId(c.id), c.index) << c.id;
    // The name is put in unchanged, colon included, which is why the index has to be read from the
    // end.
    EXPECT_EQ(ajaStableId("A:B", 1), "aja:A:B:1");
    EXPECT_EQ(deckLinkStableId(-1), "bmd:-1");
    EXPECT_EQ(displayStableId(4294967295u), "display:4294967295");
}

TEST(AjaDeviceQueries, DescribeEachCardAsTheSettingsShowIt) {
    // The raw string carries the delimiter json because the description "Kona 5 (4K)" contains a
    // closing parenthesis followed by a quote, which would end a plain raw string.
    useAjaCards("cards-describe.json", R"json({"cards": [
        {"name": "Kona 5", "description": "Kona 5 (4K)", "serial": "K5000001", "deviceId": 1234,
         "sdiInputs": 4, "sdiOutputs": 4, "hdmiOutputs": 1, "embeddedAudioOutputChannels": 16},
        {"name": "", "serial": ""},
        {"name": "Io 4K Plus", "serial": "IO000003", "raster": "HD"}]})json");
    // The card without a name is counted, so the cards after it keep their indices.
    EXPECT_EQ(aja_get_device_count(), 3);
    EXPECT_TRUE(aja_has_devices());

    // Left uninitialised, so the fields may be read only after the call has returned true.
    AJADeviceInfoC card;
    ASSERT_TRUE(aja_get_device_at_index(0, &card));
    EXPECT_STREQ(card.name, "Kona 5");
    EXPECT_STREQ(card.description, "Kona 5 (4K)");
    EXPECT_STREQ(card.serialNumber, "K5000001");
    EXPECT_EQ(card.deviceID, 1234u);
    EXPECT_EQ(card.indexNumber, 0u);
    EXPECT_EQ(card.isConnected, 1);
    EXPECT_EQ(card.isReady, 1);
    EXPECT_EQ(card.sdiInputs, 4u);
    EXPECT_EQ(card.sdiOutputs, 4u);
    EXPECT_EQ(card.hdmiOutputs, 1u);
    EXPECT_EQ(card.embeddedAudioOutputChannels, 16u);

    EXPECT_FALSE(aja_get_device_at_index(1, &card)) << "a card without a name is not described";
    EXPECT_FALSE(aja_get_device_at_index(3, &card)) << "no card there";
    EXPECT_FALSE(aja_get_device_at_index(-1, &card));
    EXPECT_FALSE(aja_get_device_at_index(0, nullptr));

    AJADeviceInfoC all[4];
    // The full list does include the nameless card that the query by index refuses. Position 1
    // therefore holds it, and the third card stays at index 2.
    ASSERT_EQ(aja_get_all_devices(all, 4), 3);
    EXPECT_STREQ(all[1].serialNumber, "Unknown") << "a card without a serial";
    EXPECT_EQ(all[2].indexNumber, 2u);
    EXPECT_STREQ(all[2].name, "Io 4K Plus");
    // The capacity bounds the result: one record out of three cards, then none for zero.
    EXPECT_EQ(aja_get_all_devices(all, 1), 1);
    EXPECT_EQ(aja_get_all_devices(all, 0), 0);
    EXPECT_EQ(aja_get_all_devices(nullptr, 4), 0);

    useAjaCards("", "");
    EXPECT_EQ(aja_get_device_count(), 0);
    EXPECT_FALSE(aja_has_devices());
}

TEST(GenlockStatus, ReadsTheReferenceOfAnOutputThatIsNotAttached) {
    // The card without a reference comes first, so an answer that ignored the index would be
    // noticed.
    useAjaCards("cards-genlock.json", R"({"cards": [
        {"name": "Corvid 44"},
        {"name": "Kona 5", "reference": "1080p25"}]})");
    struct Case {
        const char* name;
        const char* id;
        int32_t len;
        int32_t status;
        const char* text;
    };
    // The status is 1 with a reference, 0 for a card without one and -1 where no reference can be
    // read. A buffer of 5 bytes holds "1080" and the terminator, and the status stays 1 although
    // the text is cut.
    const Case cases[] = {
        {"reference present", "aja:Kona 5:1", 64, 1, "1080p25"},
        {"the name does not matter, the index does", "aja:Other:Name:1", 64, 1, "1080p25"},
        {"reference text cut to the buffer", "aja:Kona 5:1", 5, 1, "1080"},
        {"no reference", "aja:Corvid 44:0", 64, 0, ""},
        {"no card at that index", "aja:Kona 5:7", 64, -1, ""},
        {"an index that is no number", "aja:Kona 5:x", 64, -1, ""},
        {"a DeckLink output without the DeckLink driver", "bmd:-1", 64, -1, ""},
        {"a display has no reference", "display:5", 64, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[64];
        // Filled with z so that an empty text proves the call wrote a terminator, also when it
        // answers 0 or -1.
        std::memset(text, 'z', sizeof text);
        EXPECT_EQ(zk_get_genlock_status(c.id, text, c.len), c.status);
        EXPECT_STREQ(text, c.text);
    }
    char text[8] = "zzzzzzz";
    EXPECT_EQ(zk_get_genlock_status(nullptr, text, 8), -1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(zk_get_genlock_status("aja:Kona 5:1", nullptr, 0), 1) << "no buffer: the answer alone";

    // The card kept open for the polls is unplugged: the next poll cannot reopen it, and
    // once it is back the poll after that finds it again.
    EXPECT_EQ(zk_get_genlock_status("aja:Kona 5:1", text, 8), 1);
    // Unplugs the card at index 1 in the same simulated driver that the polls go through, so the
    // change shows in the next answer.
    devices::aja::SimulatedAjaDriver::fromEnvironment()->card(1)->setPluggedIn(false);
    EXPECT_EQ(zk_get_genlock_status("aja:Kona 5:1", text, 8), -1);
    devices::aja::SimulatedAjaDriver::fromEnvironment()->card(1)->setPluggedIn(true);
    EXPECT_EQ(zk_get_genlock_status("aja:Kona 5:1", text, 8), 1);
    useAjaCards("", "");
}

}  // namespace
}  // namespace orvelo::engine
