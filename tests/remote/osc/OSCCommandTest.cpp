/*
 * Checks how an OSC message becomes a command, and how a command travels as JSON.
 * OSCCommand::from() is tested in two steps: first that address and prefix select the case, then
 * that the first argument is read by that case's payload rule. The JSON tests cover the round
 * trip, the exact text written and the forms that are refused. oneOfEachCase() and argsFor()
 * supply a command for each case and the arguments that should produce it, so the tables here must
 * keep the order in which the cases are declared.
 */
#include "NonFiniteDoubles.h"
#include "remote/osc/OSCCommand.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Case = OSCCommand::Case;
using Payload = OSCCommand::Payload;

// Lets a row give just an address and arguments; the prefix defaults to the one that most rows
// use.
std::optional<OSCCommand> match(const char* address, std::vector<OSCArg> args = {},
                                const QString& prefix = QStringLiteral("orvelo")) {
    return OSCCommand::from(OSCMessage{QString::fromUtf8(address), std::move(args)}, prefix);
}

// One command of every case with a typical payload, in declaration order.
std::vector<OSCCommand> oneOfEachCase() {
    std::vector<OSCCommand> commands;
    for (int i = 0; i < OSCCommand::kCaseCount; ++i) {
        const auto c = static_cast<Case>(i);
        // Each payload kind adds exactly one command, so position i in the result is case i, and
        // the address test pairs its table with the result on that basis. Choosing by payloadOf()
        // brings a new case of a known kind in without a change here.
        switch (OSCCommand::payloadOf(c)) {
        case Payload::none: commands.push_back(OSCCommand::plain(c)); break;
        case Payload::optionalFlag: commands.push_back(OSCCommand::withFlag(c, true)); break;
        case Payload::text: commands.push_back(OSCCommand::withText(c, QStringLiteral("Intro"))); break;
        case Payload::integer: commands.push_back(OSCCommand::withInteger(c, 3)); break;
        case Payload::number: commands.push_back(OSCCommand::withNumber(c, 2.5)); break;
        }
    }
    return commands;
}

// The first argument that gives `command` from its address.
std::vector<OSCArg> argsFor(const OSCCommand& command) {
    switch (OSCCommand::payloadOf(command.kind())) {
    case Payload::none: return {};
    // Needs a command whose flag is set, since an empty optional must not be dereferenced;
    // oneOfEachCase() passes true.
    case Payload::optionalFlag: return {OSCArg(*command.flag())};
    case Payload::text: return {OSCArg(command.text())};
    // Narrowed to the 32-bit OSC integer, which is enough for the 3 used here but would not carry
    // a larger value.
    case Payload::integer: return {OSCArg(static_cast<std::int32_t>(command.integer()))};
    case Payload::number: return {OSCArg(command.number())};
    }
    // Reached only for a payload kind not listed above; it gives every path a return value.
    return {};
}

TEST(OSCCommandCases, StandInTheirDeclarationOrderWithTheirNames) {
    const std::vector<std::string_view> names{
        "play",        "pause",       "playpause",  "ff",       "rewind",      "jumpToStart", "jumpToEnd",
        "markIn",      "markOut",     "clearTrim",  "loop",     "autonext",    "selectNext",  "selectPrev",
        "load",        "clipNext",    "clipPrev",   "loadName", "loadIndex",   "jumpToLast",  "jump",
        "gotoSeconds", "gotoPercent", "jumpToMark", "muteAll",  "volumeAdjust"};
    // Fatal, because the loop below indexes the names by case number.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(OSCCommand::kCaseCount));
    for (int i = 0; i < OSCCommand::kCaseCount; ++i) {
        // These names are also the keys of the JSON form, so renaming one changes what is relayed.
        EXPECT_EQ(OSCCommand::nameOf(static_cast<Case>(i)), names[static_cast<std::size_t>(i)]);
    }
    // Pins the last of the 26 positions, which run from 0 to 25.
    EXPECT_EQ(static_cast<int>(Case::volumeAdjust), 25);
}

TEST(OSCCommandFrom, EveryAddressGivesItsCaseUnderEveryFormOfThePrefix) {
    // Listed in the order of the cases, as addresses[i] is paired with commands[i] below. A new
    // case needs its address at the same position.
    const std::vector<const char*> addresses{
        "/play",         "/pause",        "/playpause",  "/ff",        "/rewind",       "/jumptostart", "/jumptoend",
        "/markin",       "/markout",      "/cleartrim",  "/loop",      "/autonext",     "/select/next", "/select/prev",
        "/load",         "/clip/next",    "/clip/prev",  "/load/name", "/load/index",   "/jumptolast",  "/jump",
        "/goto/seconds", "/goto/percent", "/jumptomark", "/muteall",   "/volume/adjust"};
    struct PrefixForm {
        QString prefix;
        QString leading;  // what the sender puts before the table's address
    };
    // The prefix is compared without regard to case, accented letters included, after a leading
    // slash and surrounding white space are dropped: "/Orvelo \t" works like "orvelo". A prefix of
    // nothing but white space acts as none, so the address starts straight at the table's part. A
    // slash inside, as in show/a, stays and makes two segments.
    const std::vector<PrefixForm> forms{
        {QStringLiteral("orvelo"), QStringLiteral("/orvelo")},
        {QStringLiteral("orvelo"), QStringLiteral("/ORVELO")},
        {QStringLiteral("/Orvelo \t"), QStringLiteral("/orvelo")},
        {QStringLiteral(""), QString()},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral("show/a"), QStringLiteral("/Show/A")},
        {QStringLiteral("ÉCRAN"), QStringLiteral("/écran")},
    };
    const std::vector<OSCCommand> commands = oneOfEachCase();
    for (const PrefixForm& form : forms) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            // Only the table's part is put in capitals, which shows that it too matches in any
            // case, whatever form the prefix takes.
            const QString address = form.leading + QString::fromUtf8(addresses[i]).toUpper();
            SCOPED_TRACE((form.prefix + QStringLiteral(" | ") + address).toStdString());
            EXPECT_EQ(OSCCommand::from(OSCMessage{address, argsFor(commands[i])}, form.prefix), commands[i]);
        }
    }
}

TEST(OSCCommandFrom, GivesNothingForAddressesOutsideThePrefixOrTheTable) {
    struct Row {
        const char* address;
        const char* prefix;
    };
    // Matching is exact once case is set aside. A trailing slash, a doubled slash, a shortened
    // word or a longer first segment all miss, and the OSC wildcards * and ? are not expanded.
    // Slashes around the prefix are not treated alike: a leading one is dropped, as the test above
    // shows, but "orvelo/" does not match /orvelo/play. With an empty prefix, /orvelo/play is
    // looked up whole and is not in the table.
    const std::vector<Row> cases{
        {"/play", "orvelo"},         {"/orvelo", "orvelo"},        {"/orvelo/", "orvelo"},
        {"/orvelo/play/", "orvelo"}, {"/orvelox/play", "orvelo"},  {"/orvelo/pla", "orvelo"},
        {"/orvelo/*", "orvelo"},     {"/orvelo/pl?y", "orvelo"},   {"/orvelo/play", ""},
        {"/orvelo/play", "orvelo/"}, {"/show/play", "show/a"},     {"//play", ""},
        {"/orvelo//play", "orvelo"}, {"/orvelo/select", "orvelo"}, {"/orvelo/volume", "orvelo"},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " with prefix " + c.prefix);
        EXPECT_FALSE(match(c.address, {}, QString::fromUtf8(c.prefix)).has_value());
    }
}

TEST(OSCCommandFrom, ReadsOnlyTheFirstArgumentByTheCasesRule) {
    const QString intro = QStringLiteral("Intro");
    struct Row {
        const char* name;
        const char* address;
        std::vector<OSCArg> args;
        std::optional<OSCCommand> expected;
    };
    const OSCCommand play = OSCCommand::plain(Case::play);
    // Text is taken as it stands and must not be empty. An integer is rounded, with 2.5 giving 3,
    // and a bool counts as 1 or 0. A number also accepts integers and bools, but a string is
    // refused even when it reads as a number. Integer and number cases give nothing when the
    // argument is missing, NaN or infinite, so no such value reaches a seek or volume command.
    const std::vector<Row> cases{
        {"play, no argument", "/orvelo/play", {}, play},
        {"play, int 0", "/orvelo/play", {OSCArg(std::int32_t{0})}, std::nullopt},
        {"play, float 0.0", "/orvelo/play", {OSCArg(0.0f)}, std::nullopt},
        {"play, double -0.0", "/orvelo/play", {OSCArg(-0.0)}, std::nullopt},
        {"play, int64 0", "/orvelo/play", {OSCArg(std::int64_t{0})}, std::nullopt},
        {"play, bool false", "/orvelo/play", {OSCArg(false)}, std::nullopt},
        {"play, int 1", "/orvelo/play", {OSCArg(std::int32_t{1})}, play},
        {"play, bool true", "/orvelo/play", {OSCArg(true)}, play},
        {"play, string 0", "/orvelo/play", {OSCArg(QStringLiteral("0"))}, play},
        {"play, null", "/orvelo/play", {OSCArg(OSCArg::Null{})}, play},
        {"play, NaN is not zero", "/orvelo/play", {OSCArg(kNaN)}, play},
        {"play, zero in the second argument", "/orvelo/play", {OSCArg(true), OSCArg(std::int32_t{0})}, play},
        {"loop, no argument", "/orvelo/loop", {}, OSCCommand::withFlag(Case::loop, std::nullopt)},
        {"loop, int 0", "/orvelo/loop", {OSCArg(std::int32_t{0})}, OSCCommand::withFlag(Case::loop, false)},
        {"loop, float 0.5", "/orvelo/loop", {OSCArg(0.5f)}, OSCCommand::withFlag(Case::loop, true)},
        {"loop, string", "/orvelo/loop", {OSCArg(QStringLiteral("1"))}, OSCCommand::withFlag(Case::loop, std::nullopt)},
        {"loop, impulse", "/orvelo/loop", {OSCArg(OSCArg::Impulse{})}, OSCCommand::withFlag(Case::loop, std::nullopt)},
        {"muteall, bool false", "/orvelo/muteall", {OSCArg(false)}, OSCCommand::withFlag(Case::muteAll, false)},
        {"load/name, Intro", "/orvelo/load/name", {OSCArg(intro)}, OSCCommand::withText(Case::loadName, intro)},
        {"load/name, not trimmed",
         "/orvelo/load/name",
         {OSCArg(QStringLiteral(" a "))},
         OSCCommand::withText(Case::loadName, QStringLiteral(" a "))},
        {"load/name, empty", "/orvelo/load/name", {OSCArg(QString())}, std::nullopt},
        {"load/name, int", "/orvelo/load/name", {OSCArg(std::int32_t{1})}, std::nullopt},
        {"load/name, nothing", "/orvelo/load/name", {}, std::nullopt},
        {"load/index, float 2.5", "/orvelo/load/index", {OSCArg(2.5f)}, OSCCommand::withInteger(Case::loadIndex, 3)},
        {"load/index, bool true", "/orvelo/load/index", {OSCArg(true)}, OSCCommand::withInteger(Case::loadIndex, 1)},
        {"load/index, string", "/orvelo/load/index", {OSCArg(QStringLiteral("2"))}, std::nullopt},
        {"load/index, NaN", "/orvelo/load/index", {OSCArg(kNaN)}, std::nullopt},
        {"jumptomark, int64",
         "/orvelo/jumptomark",
         {OSCArg(std::int64_t{4})},
         OSCCommand::withInteger(Case::jumpToMark, 4)},
        {"goto/seconds, int 0",
         "/orvelo/goto/seconds",
         {OSCArg(std::int32_t{0})},
         OSCCommand::withNumber(Case::gotoSeconds, 0)},
        {"goto/seconds, nothing", "/orvelo/goto/seconds", {}, std::nullopt},
        {"goto/seconds, string", "/orvelo/goto/seconds", {OSCArg(QStringLiteral("3"))}, std::nullopt},
        {"jump, bool true", "/orvelo/jump", {OSCArg(true)}, OSCCommand::withNumber(Case::jump, 1)},
        {"jump, -inf", "/orvelo/jump", {OSCArg(-kInf)}, std::nullopt},
        {"jumptolast, NaN", "/orvelo/jumptolast", {OSCArg(kNaN)}, std::nullopt},
        {"goto/percent, inf float",
         "/orvelo/goto/percent",
         {OSCArg(std::numeric_limits<float>::infinity())},
         std::nullopt},
        {"goto/seconds, NaN", "/orvelo/goto/seconds", {OSCArg(kNaN)}, std::nullopt},
        {"volume/adjust, NaN", "/orvelo/volume/adjust", {OSCArg(kNaN)}, std::nullopt},
        {"volume/adjust, -3.5",
         "/orvelo/volume/adjust",
         {OSCArg(-3.5)},
         OSCCommand::withNumber(Case::volumeAdjust, -3.5)},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so a command with an unset flag and no command at all are told
        // apart.
        EXPECT_EQ(match(c.address, c.args), c.expected);
    }
}

TEST(OSCCommandJson, EveryCaseRoundTripsThroughItsRelayForm) {
    std::vector<OSCCommand> commands = oneOfEachCase();
    // Adds what the typical payloads leave out: an unset flag, a false one, and an integer too
    // large for 32 bits. 1 << 50 is still below 2 to the power 53, so a double holds it exactly.
    commands.push_back(OSCCommand::withFlag(Case::loop, std::nullopt));
    commands.push_back(OSCCommand::withFlag(Case::muteAll, false));
    commands.push_back(OSCCommand::withInteger(Case::loadIndex, std::int64_t{1} << 50));
    for (const OSCCommand& command : commands) {
        // Goes through real text and back, not just through the JSON object, so that the writing
        // and parsing of numbers are covered as well.
        const QByteArray text = QJsonDocument(command.toJson()).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(text.toStdString());
        QString error;
        EXPECT_EQ(OSCCommand::fromJson(QJsonDocument::fromJson(text).object(), error), command);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(OSCCommandJson, WritesTheCaseNameAndItsPayloadAsUnderscoreZero) {
    struct Row {
        OSCCommand command;
        const char* expected;
    };
    // The body is an empty object both for a case without payload and for an unset flag; a false
    // flag must be written out, or it would read back as unset. The comparison is byte for byte,
    // so whole numbers have to appear as 2, not 2.0.
    const std::vector<Row> cases{
        {OSCCommand::plain(Case::jumpToStart), R"({"jumpToStart":{}})"},
        {OSCCommand::withFlag(Case::loop, std::nullopt), R"({"loop":{}})"},
        {OSCCommand::withFlag(Case::autonext, false), R"({"autonext":{"_0":false}})"},
        {OSCCommand::withText(Case::loadName, QStringLiteral("Intro")), R"({"loadName":{"_0":"Intro"}})"},
        {OSCCommand::withInteger(Case::jumpToMark, 2), R"({"jumpToMark":{"_0":2}})"},
        {OSCCommand::withNumber(Case::gotoPercent, 12.5), R"({"gotoPercent":{"_0":12.5}})"},
    };
    for (const Row& c : cases) {
        EXPECT_EQ(QJsonDocument(c.command.toJson()).toJson(QJsonDocument::Compact), QByteArray(c.expected));
    }
}

TEST(OSCCommandJson, RefusesFormsThatAreNotExactlyOneCommand) {
    const QString wrongCount = QStringLiteral("Invalid number of keys found, expected one.");
    struct Row {
        const char* json;
        std::optional<OSCCommand> expected;
        // True where the refusal must carry the exact key-count message; other refusals need only
        // some message.
        bool countError;
    };
    // Only known case names count as keys, and they are case-sensitive: "Play" counts as none,
    // while "note" beside "play" is ignored. The payload rules are stricter than for OSC
    // arguments: 1 is no flag, 2.5 is not rounded for an index, and the body must be an object
    // even where it carries nothing. A null flag reads as unset. 1e999 is beyond the range of a
    // double and is refused.
    const std::vector<Row> cases{
        {R"({"play":{},"pause":{}})", std::nullopt, true},
        {R"({})", std::nullopt, true},
        {R"({"Play":{}})", std::nullopt, true},
        {R"({"play":{},"note":1})", OSCCommand::plain(Case::play), false},
        {R"({"loop":{}})", OSCCommand::withFlag(Case::loop, std::nullopt), false},
        {R"({"loop":{"_0":null}})", OSCCommand::withFlag(Case::loop, std::nullopt), false},
        {R"({"loop":{"_0":1}})", std::nullopt, false},
        {R"({"loadIndex":{}})", std::nullopt, false},
        {R"({"loadIndex":{"_0":2.5}})", std::nullopt, false},
        {R"({"loadIndex":{"_0":"2"}})", std::nullopt, false},
        {R"({"loadName":{"_0":3}})", std::nullopt, false},
        {R"({"jump":{"_0":"1"}})", std::nullopt, false},
        {R"({"jump":{"_0":1e999}})", std::nullopt, false},
        {R"({"jump":{"_0":-1}})", OSCCommand::withNumber(Case::jump, -1), false},
        {R"({"play":[]})", std::nullopt, false},
        {R"({"play":true})", std::nullopt, false},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.json);
        QString error;
        // object() gives an empty object when the text does not parse, so a mistyped row would
        // behave like the {} row.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(c.json)).object();
        EXPECT_EQ(OSCCommand::fromJson(object, error), c.expected);
        if (c.countError) {
            EXPECT_EQ(error, wrongCount);
        } else {
            // The message and the result exclude each other: a refusal must explain itself, and a
            // success must leave the message empty.
            EXPECT_EQ(error.isEmpty(), c.expected.has_value()) << error.toStdString();
        }
    }
}

TEST(OSCCommandJson, RefusesANonFiniteNumberItWouldOtherwiseRelay) {
    QJsonObject body;
    // Put into the object directly, because JSON text has no way to write NaN and parsing could
    // never produce this input.
    body.insert(QStringLiteral("_0"), kNaN);
    QString error;
    EXPECT_FALSE(OSCCommand::fromJson(QJsonObject{{QStringLiteral("volumeAdjust"), body}}, error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
