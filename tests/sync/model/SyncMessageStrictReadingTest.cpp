/*
 * Checks which JSON texts decodeSyncMessage() refuses, with what reason, and where it is lenient
 * instead. Refusals run from one table through a shared loop; accepted texts go through readAs(),
 * which checks the case and hands the payload to the test. Together they draw the line: a known
 * member must have the right type and appear once, unknown members are skipped, and null counts as
 * absent. A relay's command follows the OSC command's own rules inside the message, with error
 * texts of its own.
 */
#include "sync/model/SyncMessageCodec.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// The same text answers no key, only unknown keys, several known keys and one key given twice. The
// check loop compares against this constant to decide whether a match must be exact, so table rows
// should use it and not a retyped copy.
const QString kInvalidNumberOfKeys = QStringLiteral("Invalid number of keys found, expected one.");

// One row of the refusal table. The name also steers the check: a key-count row whose name
// contains "relay" is matched by part of the text only.
struct Refused {
    const char* name;
    // Where a raw string runs over two source lines, the line break and indentation are part of
    // the text. They fall between members, where JSON allows white space, so they are not the
    // cause of the refusal.
    QByteArray json;
    QString error;  // exact when it is the key-count text, else a part of the reason
};

// Failures inside the loop are not fatal, so one run reports every row that goes wrong, not just
// the first.
TEST(SyncMessageStrictReading, RefusedTextsGiveNoMessageAndSayWhy) {
    // A row should break one rule, so that the expected reason is the one reported. Reasons carry
    // the path to the fault, with list positions counted from 0: in ["a",1] the number is
    // settingsOverrides[1], and the manifest's second entry is files[1]. Limits are tested just
    // past the edge: port 65536 is one above the highest, and 9223372036854775808 is 2^63, one
    // more than a signed 64-bit integer holds. 1e400 is valid JSON syntax but exceeds the largest
    // double, about 1.8e308.
    const std::vector<Refused> cases{
        // The enumeration's one member.
        {"no members", "{}", kInvalidNumberOfKeys},
        {"no case names", R"({"hullo":{},"x":1})", kInvalidNumberOfKeys},
        {"an unknown case beside no known one", R"({"mediaOffer":{"_0":{}}})", kInvalidNumberOfKeys},
        {"two known cases", R"({"unpair":{},"checkUpdates":{}})", kInvalidNumberOfKeys},
        {"one case twice", R"({"unpair":{},"unpair":{}})", kInvalidNumberOfKeys},
        {"not an object", R"(["unpair"])", QStringLiteral("not a JSON object")},
        {"a bare string", R"("unpair")", QStringLiteral("not a JSON object")},
        // Payload-less cases still need an object.
        {"payload-less case as null", R"({"unpair":null})", QStringLiteral("\"unpair\" must be an object")},
        {"payload-less case as true", R"({"checkUpdates":true})", QStringLiteral("must be an object")},
        {"payload-less case as a number", R"({"verifyMedia":0})", QStringLiteral("must be an object")},
        {"payload-less case as a string", R"({"unpair":"now"})", QStringLiteral("must be an object")},
        {"payload-less case as an array", R"({"unpair":[]})", QStringLiteral("must be an object")},
        // Payload cases.
        {"payload case without _0", R"({"playReady":{}})", QStringLiteral("\"playReady._0\" is missing")},
        {"payload case with _0 null", R"({"mirrorControl":{"_0":null}})", QStringLiteral("is missing")},
        {"payload case with _0 twice", R"({"playReady":{"_0":1,"_0":2}})",
         QStringLiteral("\"playReady._0\" appears more than once")},
        {"playReady as text", R"({"playReady":{"_0":"4"}})", QStringLiteral("must be a whole number")},
        {"mirrorControl as a number", R"({"mirrorControl":{"_0":1}})", QStringLiteral("must be true or false")},
        {"mediaApprove as text", R"({"mediaApprove":{"_0":"true"}})", QStringLiteral("must be true or false")},
        {"record payload as an array", R"({"pairConfirm":{"_0":["ab"]}})", QStringLiteral("must be an object")},
        // Required members and their types.
        {"hello without its build",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"app":"1","role":"primary","name":"A","peerID":"a",
            "roleEpoch":1,"outputKind":"none"}}})",
         QStringLiteral("\"hello._0.build\" is missing")},
        {"hello with a fractional build",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":1.5,"app":"1","role":"primary","name":"A",
            "peerID":"a","roleEpoch":1,"outputKind":"none"}}})",
         QStringLiteral("\"hello._0.build\" must be a whole number")},
        {"hello with a clock port above 65535",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":1,"app":"1","role":"primary","name":"A",
            "peerID":"a","roleEpoch":1,"outputKind":"none","clockPort":70000}}})",
         QStringLiteral("\"hello._0.clockPort\" must be a port number from 0 to 65535")},
        {"hello with a negative clock port",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":1,"app":"1","role":"primary","name":"A",
            "peerID":"a","roleEpoch":1,"outputKind":"none","clockPort":-1}}})",
         QStringLiteral("must be a port number")},
        {"hello with a bulk port out of range",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":1,"app":"1","role":"primary","name":"A",
            "peerID":"a","roleEpoch":1,"outputKind":"none","bulkPort":65536}}})",
         QStringLiteral("\"hello._0.bulkPort\" must be a port number")},
        {"hello with a fractional port",
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":1,"app":"1","role":"primary","name":"A",
            "peerID":"a","roleEpoch":1,"outputKind":"none","clockPort":42127.5}}})",
         QStringLiteral("must be a port number")},
        {"a role with a capital", R"({"heartbeat":{"_0":{"role":"Primary","outputKind":"aja","isPlaying":true}}})",
         QStringLiteral("\"heartbeat._0.role\" must be \"primary\" or \"backup\"")},
        {"an empty role", R"({"heartbeat":{"_0":{"role":"","outputKind":"aja","isPlaying":true}}})",
         QStringLiteral("must be \"primary\" or \"backup\"")},
        {"a role that is no text", R"({"heartbeat":{"_0":{"role":0,"outputKind":"aja","isPlaying":true}}})",
         QStringLiteral("must be \"primary\" or \"backup\"")},
        {"a string for a boolean", R"({"heartbeat":{"_0":{"role":"backup","outputKind":"aja","isPlaying":"yes"}}})",
         QStringLiteral("\"heartbeat._0.isPlaying\" must be true or false")},
        {"a number for a string", R"({"pairConfirm":{"_0":{"confirmMACHex":12}}})",
         QStringLiteral("\"pairConfirm._0.confirmMACHex\" must be a string")},
        {"a string for a number", R"({"playFire":{"_0":{"id":"1","atPrimaryNs":1,"atWallNs":1}}})",
         QStringLiteral("\"playFire._0.id\" must be a whole number")},
        {"a required member repeated", R"({"projectAck":{"_0":{"rev":1,"rev":2,"ok":true}}})",
         QStringLiteral("\"projectAck._0.rev\" appears more than once")},
        // Optional members, when present, have their type.
        {"an optional member of the wrong type",
         R"({"heartbeat":{"_0":{"role":"backup","outputKind":"aja","isPlaying":true,"mirroring":"yes"}}})",
         QStringLiteral("\"heartbeat._0.mirroring\" must be true or false")},
        {"a nested record missing a member",
         R"({"heartbeat":{"_0":{"role":"backup","outputKind":"aja","isPlaying":true,
            "output":{"kind":"aja","mode":"fixed","format":"x","idle":"black","keyFill":true}}}})",
         QStringLiteral("\"heartbeat._0.output.keyFillExternal\" is missing")},
        {"a list holding a number",
         R"({"heartbeat":{"_0":{"role":"backup","outputKind":"aja","isPlaying":true,"settingsOverrides":["a",1]}}})",
         QStringLiteral("\"heartbeat._0.settingsOverrides[1]\" must be a string")},
        {"a list that is an object", R"({"mediaResolved":{"_0":{"projectName":"G","present":{},"missing":[]}}})",
         QStringLiteral("\"mediaResolved._0.present\" must be an array")},
        {"a manifest entry without its size",
         R"({"mediaManifest":{"_0":{"projectName":"G","files":[{"uuid":"u","fileName":"f","size":1,"mtimeNs":1,
            "fp":""},{"uuid":"u","fileName":"f","mtimeNs":1,"fp":""}]}}})",
         QStringLiteral("\"mediaManifest._0.files[1].size\" is missing")},
        // Legacy cases are read as strictly as any other.
        {"a missing report without totalBytes",
         R"({"mediaMissing":{"_0":{"projectName":"G","count":1,"names":["a"]}}})",
         QStringLiteral("\"mediaMissing._0.totalBytes\" is missing")},
        {"a media need whose want has no offset", R"({"mediaNeed":{"_0":{"projectName":"G","wants":[{"uuid":"u"}]}}})",
         QStringLiteral("\"mediaNeed._0.wants[0].offset\" is missing")},
        {"a verify result with a fractional count",
         R"({"verifyMediaResult":{"_0":{"present":0.5,"missing":0,"missingNames":[]}}})",
         QStringLiteral("must be a whole number")},
        // The relay's command is the OSC command's own form, read as strictly.
        {"a relay without cmd", R"({"relay":{"_0":{"clipIndex":1}}})", QStringLiteral("\"relay._0.cmd\" is missing")},
        {"a relay whose cmd names no command", R"({"relay":{"_0":{"cmd":{"stop":{}}}}})", kInvalidNumberOfKeys},
        {"a relay whose cmd names two commands", R"({"relay":{"_0":{"cmd":{"play":{},"pause":{}}}}})",
         kInvalidNumberOfKeys},
        {"a relay whose cmd repeats its command", R"({"relay":{"_0":{"cmd":{"play":{},"play":{}}}}})",
         kInvalidNumberOfKeys},
        {"a relay whose command is no object", R"({"relay":{"_0":{"cmd":{"play":true}}}})",
         QStringLiteral("Expected an object for \"play\"")},
        {"a relay whose cmd is text", R"({"relay":{"_0":{"cmd":"play"}}})",
         QStringLiteral("\"relay._0.cmd\" must be an object")},
        {"a relay seeking by text", R"({"relay":{"_0":{"cmd":{"gotoSeconds":{"_0":"12"}}}}})",
         QStringLiteral("Expected a finite number")},
        {"a relay loading a fractional index", R"({"relay":{"_0":{"cmd":{"loadIndex":{"_0":1.5}}}}})",
         QStringLiteral("Expected an integer")},
        {"a relay loading an index beyond 64 bits",
         R"({"relay":{"_0":{"cmd":{"loadIndex":{"_0":9223372036854775808}}}}})", QStringLiteral("Expected an integer")},
        {"a relay seeking beyond any double", R"({"relay":{"_0":{"cmd":{"gotoSeconds":{"_0":1e400}}}}})",
         QStringLiteral("holds a number no double can hold")},
        {"a relay with a fractional handshake", R"({"relay":{"_0":{"cmd":{"play":{}},"handshake":2.5}}})",
         QStringLiteral("\"relay._0.handshake\" must be a whole number")},
        {"a relay whose lead overflows a double", R"({"relay":{"_0":{"cmd":{"play":{}},"leadMs":1e999}}})",
         QStringLiteral("\"relay._0.leadMs\" must be a finite number")},
    };
    // Duplicate keys are part of the table, as in {"unpair":{},"unpair":{}}, so the decoder has to
    // see repeated names. A parser that quietly merges them into one member would let such rows
    // through.
    for (const Refused& c : cases) {
        // Adds the row's name to any failure below, which would otherwise show only the line in
        // the loop.
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each row starts with an empty text and cannot pass on
        // the reason left by the row before.
        QString error;
        EXPECT_FALSE(decodeSyncMessage(c.json, &error).has_value());
        // At the top level the key-count reason must be the whole text. For a relay it comes from
        // the nested command, and there it only has to appear somewhere in the reason. The choice
        // rests on the row's name, so renaming a relay row can change how strictly it is checked.
        if (c.error == kInvalidNumberOfKeys && !QByteArray(c.name).contains("relay")) {
            EXPECT_EQ(error.toStdString(), c.error.toStdString());
        } else {
            // Matching a part lets a row name just the words that matter. Rows that give the
            // quoted path check the place of the fault as well as its kind.
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        }
        // Decodes the text again without an error pointer, since the argument may be left out. The
        // refusal must be the same when there is nowhere to write the reason.
        EXPECT_FALSE(decodeSyncMessage(c.json).has_value()) << "without an error text to fill";
    }
}

// Decodes the text and returns its payload as the requested type. A refusal or another case is
// recorded as a failure, and the caller then gets a default-made payload, so its later checks
// still run and may fail too. Payload therefore has to be default-constructible.
template <typename Payload>
Payload readAs(const QByteArray& json) {
    QString error;
    const std::optional<SyncMessage> read = decodeSyncMessage(json, &error);
    // The empty result is tested first because read->payload may not be touched when no message
    // was read.
    if (!read || !std::holds_alternative<Payload>(read->payload)) {
        // ADD_FAILURE() records the failure and carries on. The fatal macros return without a
        // value and so cannot be used in a function that returns a payload.
        ADD_FAILURE() << "not read as the expected case (" << error.toStdString() << "): " << json.toStdString();
        return {};
    }
    // Returned by value, since the message it is taken from ends with this function.
    return std::get<Payload>(read->payload);
}

// The returned payloads have nothing to compare, so the check is the one inside readAs(). The
// content is free, even a "_0", but it must be an object: the table above refuses null, true, 0,
// text and an array in its place.
TEST(SyncMessageStrictReading, PayloadLessCasesIgnoreWhatTheirObjectHolds) {
    readAs<SyncMessage::Unpair>(R"({"unpair":{"_0":5,"reason":"operator"}})");
    readAs<SyncMessage::CheckUpdates>(R"({"checkUpdates":{"_0":null}})");
    readAs<SyncMessage::VerifyMedia>(R"({"verifyMedia":{"deep":[[{"a":[]}]]}})");
}

// Only known case names are counted. Here "v" and "mediaOffer" are skipped and playReady is left
// as the single key, whereas "mediaOffer" alone is refused because the count is then zero.
TEST(SyncMessageStrictReading, MembersThatAreNoCaseNamesAreIgnored) {
    EXPECT_EQ(readAs<SyncMessage::PlayReady>(R"({"v":2,"playReady":{"_0":7},"mediaOffer":{"_0":1}})").handshake, 7);
    EXPECT_EQ(readAs<SyncMessage::PlayReady>(R"({"playReady":{"_0":7,"_1":"x","extra":{"deep":[1,2]}}})").handshake, 7);
    // "detail2" must not be taken for the optional "detail", so names have to match in full and
    // not by their beginning.
    const auto ack = readAs<SyncMessage::ProjectAck>(R"({"projectAck":{"_0":{"rev":4,"ok":true,"took":0.25,
        "notes":[null,{"x":1}],"detail2":"y"}}})");
    EXPECT_EQ(ack.rev, 4);
    EXPECT_FALSE(ack.detail.has_value());
}

// For these cases "_0" holds the value itself, not a record, so the names handshake, follow and
// approved never appear in the text. The number may be negative.
TEST(SyncMessageStrictReading, BarePayloadsSitDirectlyUnderZero) {
    EXPECT_EQ(readAs<SyncMessage::PlayReady>(R"({"playReady":{"_0":-3}})").handshake, -3);
    EXPECT_TRUE(readAs<SyncMessage::MirrorControl>(R"({"mirrorControl":{"_0":true}})").follow);
    EXPECT_FALSE(readAs<SyncMessage::MirrorControl>(R"({"mirrorControl":{"_0":false}})").follow);
    EXPECT_TRUE(readAs<SyncMessage::MediaApprove>(R"({"mediaApprove":{"_0":true}})").approved);
}

// Null means absent for an optional member. For a required one it leads to a refusal, as the row
// with mirrorControl's "_0" set to null shows.
TEST(SyncMessageStrictReading, OptionalMembersAbsentOrNullReadAsEmpty) {
    const auto bare = readAs<SyncMessage::Heartbeat>(
        R"({"heartbeat":{"_0":{"role":"backup","outputKind":"bmd","isPlaying":false}}})");
    EXPECT_EQ(bare.role, SyncRole::backup);
    EXPECT_EQ(bare.outputKind, QStringLiteral("bmd"));
    EXPECT_FALSE(bare.isPlaying);
    // An optional in this condition tells whether it holds something, not what it holds. A
    // mirroring wrongly read as false, or a projRev read as 0, would therefore still fail the
    // check.
    EXPECT_FALSE(bare.projRev || bare.genlock || bare.mirroring || bare.behindSec || bare.output ||
                 bare.settingsOverrides || bare.settingsAttention);

    const auto nulls = readAs<SyncMessage::Heartbeat>(
        R"({"heartbeat":{"_0":{"role":"primary","outputKind":"aja","isPlaying":true,"projRev":null,
            "genlock":null,"mirroring":null,"behindSec":null,"output":null,"settingsOverrides":null,
            "settingsAttention":null}}})");
    EXPECT_FALSE(nulls.projRev || nulls.genlock || nulls.mirroring || nulls.behindSec || nulls.output ||
                 nulls.settingsOverrides || nulls.settingsAttention);
    // Writing the message again drops the nulls, so a text with null members and one without them
    // end up the same.
    EXPECT_EQ(encodeSyncMessage(SyncMessage{nulls}),
              QByteArray(R"({"heartbeat":{"_0":{"role":"primary","outputKind":"aja","isPlaying":true}}})"));

    const auto snapshot = readAs<SyncMessage::OutputSettingsSnapshot>(
        R"({"applyOutputSettings":{"_0":{"kind":"display","mode":"fixed","format":"f","idle":"text",
            "keyFill":false,"keyFillExternal":false,"displayName":null}}})");
    EXPECT_FALSE(snapshot.displayName.has_value());
}

TEST(SyncMessageStrictReading, ARelayOfItsCommandAloneReads) {
    const auto relay = readAs<SyncMessage::Relay>(R"({"relay":{"_0":{"cmd":{"pause":{}}}}})");
    EXPECT_EQ(relay.cmd, OSCCommand::plain(OSCCommand::Case::pause));
    EXPECT_FALSE(relay.atPrimaryNs || relay.behindSec || relay.leadMs || relay.handshake || relay.atWallNs ||
                 relay.clipIndex);
}

TEST(SyncMessageStrictReading, ARelayCommandReadsAsTheOSCCommandReadsIt) {
    // Its optional flag may be absent or null; other members, and other members of its case's
    // object, are ignored.
    EXPECT_EQ(readAs<SyncMessage::Relay>(R"({"relay":{"_0":{"cmd":{"muteAll":{"_0":null}}}}})").cmd,
              OSCCommand::withFlag(OSCCommand::Case::muteAll, std::nullopt));
    // Unknown members are skipped at both levels: "note" beside the command does not count as a
    // second key, and "y" inside the command's object is passed over.
    EXPECT_EQ(readAs<SyncMessage::Relay>(R"({"relay":{"_0":{"cmd":{"note":"x","loop":{"_0":false,"y":[]}}}}})").cmd,
              OSCCommand::withFlag(OSCCommand::Case::loop, false));
    // This is -2^63, the lowest signed 64-bit value, and it must arrive exactly. Its positive
    // counterpart 9223372036854775808 does not fit and is refused in the table above.
    EXPECT_EQ(readAs<SyncMessage::Relay>(R"({"relay":{"_0":{"cmd":{"jumpToMark":{"_0":-9223372036854775808}}}}})")
                  .cmd.integer(),
              std::numeric_limits<qint64>::min());
    // A command that takes a number accepts one written without a fraction, so -6 equals -6.0. The
    // reverse does not hold: loadIndex refuses 1.5.
    EXPECT_EQ(readAs<SyncMessage::Relay>(R"({"relay":{"_0":{"cmd":{"volumeAdjust":{"_0":-6}}}}})").cmd,
              OSCCommand::withNumber(OSCCommand::Case::volumeAdjust, -6.0));
}

TEST(SyncMessageStrictReading, MessagesWithEscapedMemberNamesReadAsThePlainNames) {
    EXPECT_EQ(readAs<SyncMessage::PlayReady>(R"({"pl\u0061yReady":{"\u005f0":11}})").handshake, 11);
}

}  // namespace
}  // namespace orvelo
