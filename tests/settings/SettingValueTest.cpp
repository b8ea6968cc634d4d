/*
 * Checks the JSON form of single setting values, of project records and of stand-alone value maps,
 * in both directions. Texts are parsed by one helper and handed to the decoders, whose results are
 * compared as optionals, with nullopt for a refusal. The three levels differ in strictness: a
 * single value reports why it failed, a project record drops the values it cannot read, and a
 * stand-alone map is refused as a whole.
 */
#include "settings/SettingValue.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

namespace orvelo {
namespace {

// The text is wrapped in an array because a QJsonDocument holds only an object or an array at its
// top level, while some cases need a bare number or string.
QJsonValue json(const char* text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); }

// The members are tried as b, i, d, s. A null counts as absent, so a null b lets i decide, but a
// present member of the wrong type ends the decoding: with i as the text "5", a valid s after it
// is not used.
TEST(SettingValue, DecodesByTheFirstPresentMemberInOrderBIDS) {
    struct Case {
        const char* json;
        std::optional<SettingValue> expected;
        const char* error;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that integers keep all
    // 64 bits. 1e20 is whole but beyond the 64-bit range, and 1.5 is not whole; both are refused.
    // A double does accept a whole number such as 5.
    const Case cases[] = {
        {R"({"b": true, "i": 1})", SettingValue::ofBool(true), ""},
        {R"({"i": 1, "s": "x"})", SettingValue::ofInt(1), ""},
        {R"({"b": null, "i": 3})", SettingValue::ofInt(3), ""},
        {R"({"i": 9007199254740993})", SettingValue::ofInt(9007199254740993LL), ""},
        {R"({"i": -9223372036854775808})", SettingValue::ofInt(std::numeric_limits<qint64>::min()), ""},
        {R"({"d": 5})", SettingValue::ofDouble(5.0), ""},
        {R"({"d": -6.5, "s": "x"})", SettingValue::ofDouble(-6.5), ""},
        {R"({"s": "hhmmss", "other": 1})", SettingValue::ofString("hhmmss"), ""},
        {R"({"s": ""})", SettingValue::ofString(""), ""},
        {R"({"i": "5"})", std::nullopt, "\"i\" is not a 64-bit integer"},
        {R"({"i": "5", "s": "5"})", std::nullopt, "\"i\" is not a 64-bit integer"},
        {R"({"i": 1.5})", std::nullopt, "\"i\" is not a 64-bit integer"},
        {R"({"i": 1e20})", std::nullopt, "\"i\" is not a 64-bit integer"},
        {R"({"b": 1})", std::nullopt, "\"b\" is not a Boolean"},
        {R"({"d": "5"})", std::nullopt, "\"d\" is not a number"},
        {R"({"s": 5})", std::nullopt, "\"s\" is not a string"},
        {R"({})", std::nullopt, "empty SettingValue"},
        {R"({"b": null, "x": 1})", std::nullopt, "empty SettingValue"},
        {R"(5)", std::nullopt, "SettingValue is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Has to stay empty when the decoding succeeds, which the rows with an expected value
        // check too.
        QString error;
        const auto decoded = SettingValue::fromJson(json(c.json), &error);
        EXPECT_EQ(decoded, c.expected);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

// Values of different cases are unequal even when their numbers agree, so an integer 5 does not
// match a double 5.0.
TEST(SettingValue, EqualityNeedsTheSameCase) {
    EXPECT_FALSE(SettingValue::ofInt(5) == SettingValue::ofDouble(5.0));
    EXPECT_FALSE(SettingValue::ofString("1") == SettingValue::ofInt(1));
    EXPECT_TRUE(SettingValue::ofDouble(0.5) == SettingValue::ofDouble(0.5));
}

TEST(SettingValue, DisplayTextAndEncoding) {
    EXPECT_EQ(SettingValue::ofBool(false).displayText(), "off");
    EXPECT_EQ(SettingValue::ofBool(true).displayText(), "on");
    EXPECT_EQ(SettingValue::ofInt(-12).displayText(), "-12");
    EXPECT_EQ(SettingValue::ofDouble(-6.0).displayText(), "-6");
    // Doubles are shown with six significant digits, so 1234567 loses its last one.
    EXPECT_EQ(SettingValue::ofDouble(1234567.0).displayText(), "1.23457e+06");
    EXPECT_EQ(QJsonDocument(*SettingValue::ofInt(9000).toJson()).toJson(QJsonDocument::Compact), R"({"i":9000})");
    EXPECT_EQ(QJsonDocument(*SettingValue::ofString("hhmmss").toJson()).toJson(QJsonDocument::Compact),
              R"({"s":"hhmmss"})");
    // JSON has no infinity, so the encoding gives nullopt; that is why the results above are
    // dereferenced.
    EXPECT_EQ(SettingValue::ofDouble(std::numeric_limits<double>::infinity()).toJson(), std::nullopt);
}

// An unreadable value is dropped alone: of a, b and c only b remains. One device name that is not
// a string empties the whole name map, even beside a valid one. A map of the wrong type or null
// reads as empty.
TEST(ProjectSettingsFormat, DecodingIsLenientPerValueButNotPerDeviceName) {
    struct Case {
        const char* json;
        QStringList valueKeys;
        QStringList deviceKeys;
    };
    const Case cases[] = {
        {R"({})", {}, {}},
        {R"({"values": [], "deviceNames": {"k": 3}})", {}, {}},
        {R"({"values": null, "deviceNames": null})", {}, {}},
        {R"({"values": {"appSettings.osc.port": {"i": 9000}, "appSettings.osc.host": 5}})",
         {"appSettings.osc.port"},
         {}},
        {R"({"values": {"a": {"i": "5"}, "b": {"s": "x"}, "c": {}}})", {"b"}, {}},
        {R"({"values": {}, "deviceNames": {"a": "Speakers", "b": "Headphones"}, "extra": 1})", {}, {"a", "b"}},
        {R"({"deviceNames": {"a": "Speakers", "b": null}})", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = ProjectSettings::fromJson(json(c.json));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->values.keys(), c.valueKeys);
        EXPECT_EQ(decoded->deviceNames.keys(), c.deviceKeys);
    }
    // The leniency ends at the outer level: a record that is not an object is refused.
    EXPECT_EQ(ProjectSettings::fromJson(json("[1]")), std::nullopt);
    EXPECT_EQ(ProjectSettings::fromJson(json("\"x\"")), std::nullopt);
}

TEST(ProjectSettingsFormat, WriterAlwaysWritesBothMapsAndRoundTrips) {
    const ProjectSettings empty;
    EXPECT_EQ(QJsonDocument(*empty.toJson()).toJson(QJsonDocument::Compact), R"({"deviceNames":{},"values":{}})");
    EXPECT_EQ(ProjectSettings::fromJson(*empty.toJson()), empty);

    ProjectSettings full;
    // 2^62 + 1 is another integer that a double would round, here taken through writing and
    // reading.
    full.values = {{"i", SettingValue::ofInt((qint64(1) << 62) + 1)},
                   {"d", SettingValue::ofDouble(-6.25)},
                   {"b", SettingValue::ofBool(true)},
                   {"s", SettingValue::ofString("Grüße")}};
    full.deviceNames = {{"s", "Built-in Output"}};
    // Goes through the written bytes, so the non-ASCII text and the large integer are tested as
    // they would be in a file.
    const QByteArray text = QJsonDocument(*full.toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(ProjectSettings::fromJson(QJsonDocument::fromJson(text).object()), full);

    // A single value that cannot be written makes the whole record fail; it is not left out
    // silently.
    full.values.insert("nan", SettingValue::ofDouble(std::nan("")));
    EXPECT_EQ(full.toJson(), std::nullopt);
}

// Unlike the values inside a project record, one bad entry here refuses the map, valid entries
// included.
TEST(SettingValueMapFormat, StandAloneMapsAreReadStrictly) {
    EXPECT_EQ(settingValueMapFromJson(json(R"({"a": {"i": 1}, "b": {"s": "x"}})"))->size(), 2);
    EXPECT_EQ(settingValueMapFromJson(json(R"({"a": {"i": 1}, "b": {"i": "x"}})")), std::nullopt);
    EXPECT_EQ(settingValueMapFromJson(json("[]")), std::nullopt);
}

}  // namespace
}  // namespace orvelo
