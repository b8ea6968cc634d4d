// The simulated cards' file: what each setting gives the card, and the message a
// wrong file gets (where, and what to write instead).

#include <gtest/gtest.h>

#include <cctype>

#include "TestMedia.h"
#include "devices/aja/JsonValue.h"
#include "devices/aja/SimulatedCardConfig.h"

namespace orvelo::devices::aja {
namespace {

// Feeds JSON text to the simulated cards' parser and checks either the settings it yields or the
// exact message it returns. A result carries a config on success and an error text on failure,
// which is why tests assert the config, printing the error, before they look inside. The first
// tests cover defaults and settings, a table of bad inputs covers the messages, and a further test
// goes through real files in a scratch folder. The last ones exercise the JSON reader directly,
// including its limits.
TEST(SimulatedCardConfig, AnEmptyCardIsADefault4KCard) {
    const auto parsed = parseSimulatedCardsConfig(R"({"cards": [{}]})");
    ASSERT_TRUE(parsed.config) << parsed.error;
    ASSERT_EQ(parsed.config->cards.size(), 1u);
    const SimulatedCardConfig& card = parsed.config->cards[0];
    EXPECT_TRUE(card.features.fourK);
    EXPECT_TRUE(card.features.mux425);
    EXPECT_EQ(card.features.sdiOutputs, 4u);
    // Unknown here means that no signal is present at the reference input.
    EXPECT_EQ(card.reference, AjaVideoFormat::Unknown);
    EXPECT_FALSE(card.faults.unplugged);
    EXPECT_FALSE(card.faults.leasedTo);
}

TEST(SimulatedCardConfig, EverySettingReachesTheCard) {
    const auto parsed = parseSimulatedCardsConfig(R"({"cards": [
        {"name": "Kona \u00e9 \"A:B\"", "serial": "00T12345", "deviceId": 268435456, "raster": "HD", "2SI": false,
         "sdiOutputs": 2, "audioSystems": 8, "twelveGSdi": false, "bidirectionalSdi": false, "multiFormatOn": true,
         "reference": "1080i50", "taskMode": "oem", "driverVersion": "16.2.0.4", "firmwareDate": "2024-02-29",
         "firmwareRevision": 7, "driverConnectionType": "KEXT", "virtualRegisters": {"10396": 3}, "registers": {"24": 1},
         "faults": {"unplugged": true, "failingTransfers": "all", "leasedTo": {"owner": "ZKSC", "pid": 4242},
                    "unroutable": [["SDIOut1Input", "425Mux1AYUV"]], "wrongPayloadIdentifier": [3, 4]}},
        {"serial": ""}
    ]})");
    ASSERT_TRUE(parsed.config) << parsed.error;
    ASSERT_EQ(parsed.config->cards.size(), 2u);
    const SimulatedCardConfig& card = parsed.config->cards[0];
    EXPECT_EQ(card.name, "Kona \xC3\xA9 \"A:B\"");
    EXPECT_EQ(card.serial, "00T12345");
    EXPECT_EQ(card.deviceId, 268435456u);
    EXPECT_FALSE(card.features.fourK);
    // The file's 2SI setting controls the mux425 feature, so switching one off must clear the
    // other.
    EXPECT_FALSE(card.features.mux425);
    EXPECT_EQ(card.features.sdiOutputs, 2u);
    EXPECT_EQ(card.features.audioSystems, 8u);
    EXPECT_FALSE(card.features.twelveGSdi);
    EXPECT_FALSE(card.features.bidirectionalSdi);
    EXPECT_TRUE(card.multiFormatOn);
    EXPECT_EQ(card.reference, AjaVideoFormat::F1080i5000);
    EXPECT_EQ(card.taskMode, AjaTaskMode::Oem);
    EXPECT_EQ(card.driverVersion.major, 16u);
    EXPECT_EQ(card.driverVersion.build, 4u);
    EXPECT_EQ(card.firmware.year, 2024u);
    // 29 February exists in 2024, so date checking must accept the leap day.
    EXPECT_EQ(card.firmware.day, 29u);
    EXPECT_EQ(card.firmware.revision, 7u);
    EXPECT_EQ(card.driverConnectionType, "KEXT");
    // JSON member names are text, so the register number "10396" is converted to an integer key.
    // at() throws if the key is absent, which fails the test instead of silently adding a zero.
    EXPECT_EQ(card.virtualRegisters.at(10396), 3u);
    EXPECT_EQ(card.registers.at(24), 1u);
    EXPECT_TRUE(card.faults.unplugged);
    // The word "all" becomes a special constant, while a number in the same place would be a count
    // of transfers.
    EXPECT_EQ(card.faults.failingTransfers, kEveryTransfer);
    ASSERT_TRUE(card.faults.leasedTo);
    // The four-character owner is stored as the code that appCode computes, the same form that the
    // stream calls take.
    EXPECT_EQ(card.faults.leasedTo->code, appCode("ZKSC"));
    EXPECT_EQ(card.faults.leasedTo->processId, 4242);
    ASSERT_EQ(card.faults.unroutable.size(), 1u);
    // The order within a pair matters: the input crosspoint comes first, then the output that
    // would feed it.
    EXPECT_EQ(card.faults.unroutable[0].first, AjaInputCrosspoint::SdiOut1Input);
    EXPECT_EQ(card.faults.unroutable[0].second, AjaOutputCrosspoint::Mux425_1AYuv);
    // The parentheses around the vector keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(card.faults.wrongPayloadIdentifier, (std::vector<int>{3, 4}));
    EXPECT_EQ(parsed.config->cards[1].serial, "");
}

struct BadFile {
    // Becomes the last part of the test's name, so it must stay unique even after spaces have
    // turned into underscores.
    const char* what;
    const char* json;
    // The complete expected text, not a fragment: rewording a message in the parser, or adding a
    // known setting, means changing the row here as well.
    const char* message;
};

class SimulatedCardConfigErrors : public testing::TestWithParam<BadFile> {};

TEST_P(SimulatedCardConfigErrors, SayWhereAndWhatToWrite) {
    const auto parsed = parseSimulatedCardsConfig(GetParam().json);
    EXPECT_FALSE(parsed.config);
    EXPECT_EQ(parsed.error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedCardConfigErrors,
    testing::Values(
        BadFile{"broken JSON", "{\"cards\": [\n  {\"name\": \"A\",}\n]}",
                "not valid JSON: line 2, column 16: expected a member name in double quotes"},
        BadFile{"empty file", "", "not valid JSON: line 1, column 1: the document ends where a value was expected"},
        BadFile{"trailing text", "{\"cards\": []} x",
                "not valid JSON: line 1, column 15: unexpected text after the end of the document"},
        BadFile{"unclosed string", "{\"cards", "not valid JSON: line 1, column 8: a string is not closed"},
        BadFile{"bad escape", R"({"cards": [{"name": "a\q"}]})",
                "not valid JSON: line 1, column 24: unknown escape '\\q'"},
        BadFile{"no object", "[]", "the file must hold one object with a \"cards\" list"},
        BadFile{"no cards", "{}", "cards: is missing: list the simulated cards, e.g. {\"cards\": [{}]}"},
        BadFile{"cards not a list", R"({"cards": {}})", "cards: must be a list in [ ]"},
        BadFile{"card not an object", R"({"cards": [3]})", "cards[0]: must be an object in { }"},
        BadFile{"misspelt setting", R"({"cards": [{"sdiOutput": 2}]})",
                "cards[0].sdiOutput: is not a setting of the simulated card (known here: name, description, serial, "
                "deviceId, raster, 2SI, sdiInputs, sdiOutputs, hdmiInputs, hdmiOutputs, analogInputs, analogOutputs, "
                "embeddedAudioInputChannels, embeddedAudioOutputChannels, frameStores, audioSystems, crosspointTable, "
                "twelveGRouting, twelveGSdi, bidirectionalSdi, multiFormat, multiFormatOn, reference, taskMode, "
                "driverVersion, firmwareDate, firmwareRevision, driverConnectionType, virtualRegisters, registers, "
                "faults)"},
        BadFile{"twice", R"({"cards": [{"name": "A", "sdiOutputs": 2, "name": "B"}]})",
                "cards[0].name: is given twice; keep one"},
        BadFile{"text for a number", R"({"cards": [{"sdiOutputs": "four"}]})", "cards[0].sdiOutputs: must be a number"},
        BadFile{"too many outputs", R"({"cards": [{"sdiOutputs": 5}]})",
                "cards[0].sdiOutputs: must be a whole number from 0 to 4"},
        BadFile{"fraction", R"({"cards": [{"audioSystems": 1.5}]})",
                "cards[0].audioSystems: must be a whole number from 0 to 8"},
        BadFile{"raster", R"({"cards": [{"raster": "8K"}]})", "cards[0].raster: must be \"HD\" (HD only) or \"4K\""},
        BadFile{"long serial", R"({"cards": [{"serial": "123456789"}]})",
                "cards[0].serial: must be at most eight characters"},
        BadFile{"reference", R"({"cards": [{"reference": "1080i49"}]})",
                "cards[0].reference: \"1080i49\" is not a format name such as \"1080i50\" or \"1080p25\""},
        BadFile{"task mode", R"({"cards": [{"taskMode": "OEM"}]})",
                "cards[0].taskMode: must be \"disabled\", \"standard\" or \"oem\""},
        BadFile{"driver version", R"({"cards": [{"driverVersion": "17.1"}]})",
                "cards[0].driverVersion: must be four numbers such as \"17.1.0.3\""},
        BadFile{"firmware date", R"({"cards": [{"firmwareDate": "2024-13-01"}]})",
                "cards[0].firmwareDate: must be a date such as \"2025-06-02\""},
        BadFile{"register name", R"({"cards": [{"virtualRegisters": {"0x289C": 1}}]})",
                "cards[0].virtualRegisters: register names are decimal numbers, not \"0x289C\""},
        BadFile{"failing transfers", R"({"cards": [{"faults": {"failingTransfers": "some"}}]})",
                "cards[0].faults.failingTransfers: must be a number of transfers or \"all\""},
        BadFile{"lease owner", R"({"cards": [{"faults": {"leasedTo": {"owner": "ZK", "pid": 1}}}]})",
                "cards[0].faults.leasedTo.owner: must be four characters, e.g. \"ZKSC\""},
        BadFile{"lease pid", R"({"cards": [{"faults": {"leasedTo": {"owner": "ZKSC", "pid": -1}}}]})",
                "cards[0].faults.leasedTo.pid: must be a whole number from 0 to 2147483647"},
        BadFile{"crosspoint", R"({"cards": [{"faults": {"unroutable": [["SDIOut9Input", "Black"]]}}]})",
                "cards[0].faults.unroutable[0]: \"SDIOut9Input\" is not an input crosspoint"},
        BadFile{"route shape", R"({"cards": [{"faults": {"unroutable": ["SDIOut1Input"]}}]})",
                "cards[0].faults.unroutable[0]: must be a pair of crosspoint names, e.g. [\"SDIOut1Input\", "
                "\"425Mux1AYUV\"]"},
        BadFile{"connector", R"({"cards": [{"faults": {"wrongPayloadIdentifier": [0]}}]})",
                "cards[0].faults.wrongPayloadIdentifier[0]: must be an SDI connector from 1 to 4"}),
    [](const testing::TestParamInfo<BadFile>& info) {
        // Test names may hold only letters, digits and underscores, so "broken JSON" is registered
        // as broken_JSON.
        std::string name;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // may hold.
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
        return name;
    });

TEST(SimulatedCardConfig, AFileIsNamedInItsMessage) {
    // This file is never written, so the loader must report that it cannot read the path rather
    // than a parsing error.
    const std::string missing = engine::test::scratchFolder() + "/no-such-cards.json";
    EXPECT_EQ(loadSimulatedCardsConfig(missing).error, "cannot read \"" + missing + "\"");
    // The file is readable JSON with a number where text belongs. The parser's own message must
    // come through unchanged behind the quoted path, so that a user can find both the file and the
    // setting.
    const std::string broken = engine::test::writeScratchFile("broken-cards.json", R"({"cards": [{"raster": 4}]})");
    EXPECT_EQ(loadSimulatedCardsConfig(broken).error,
              "\"" + broken + "\": cards[0].raster: must be a text in double quotes");
    const std::string good = engine::test::writeScratchFile("good-cards.json", R"({"cards": [{}, {}]})");
    const auto loaded = loadSimulatedCardsConfig(good);
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(loaded.config->cards.size(), 2u);
}

TEST(JsonValue, ReadsEscapesNumbersAndNesting) {
    const auto parsed = JsonValue::parse(R"({"a": [1, -2.5e2, true, false, null], "b": "x\n\u00e9\ud83d\ude00\/"})");
    ASSERT_TRUE(parsed.value) << parsed.error;
    // Refers into the parsed document, so the parse result has to outlive it.
    const JsonValue& a = *parsed.value->member("a");
    // Stops the test if the count is wrong, because the lines below index the list directly.
    ASSERT_EQ(a.items().size(), 5u);
    // Exact comparison is fine here, since -250 has an exact floating-point form.
    EXPECT_EQ(a.items()[1].asNumber(), -250.0);
    EXPECT_TRUE(a.items()[2].asBool());
    EXPECT_FALSE(a.items()[3].asBool());
    EXPECT_EQ(a.items()[4].kind(), JsonValue::Kind::Null);
    // The surrogate pair must become one four-byte UTF-8 sequence, F0 9F 98 80, not two separate
    // three-byte ones. The escaped slash becomes a plain slash.
    EXPECT_EQ(parsed.value->member("b")->asString(), "x\n\xC3\xA9\xF0\x9F\x98\x80/");
}

// Some editors put the bytes EF BB BF at the start of UTF-8 files; without skipping them, the
// reader would find no value at the first character.
TEST(JsonValue, SkipsAByteOrderMark) {
    const auto parsed = JsonValue::parse("\xEF\xBB\xBF{\"cards\": []}");
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_TRUE(parsed.value->isObject());
}

TEST(JsonValue, RefusesNestingThatWouldExhaustTheStack) {
    // The brackets are balanced, so depth is the only thing wrong with this text.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto parsed = JsonValue::parse(deep);
    EXPECT_FALSE(parsed.value);
    // The refusal comes at column 66 of 200000 characters, so the reader stops while still
    // descending. Changing its depth limit moves this column.
    EXPECT_EQ(parsed.error, "line 1, column 66: nested too deeply");
}

}  // namespace
}  // namespace orvelo::devices::aja
