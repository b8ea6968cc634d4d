/*
 * Checks that numbers survive the trip through the message codec, and that those which cannot are
 * refused instead of altered. Whole numbers must keep all 64 bits, ports must fit 16 bits, and
 * doubles must come back bit for bit. Refusal applies to the whole message in both directions: one
 * bad number gives no decoded message, and one that is not finite gives no written text. The last
 * test applies the same rule to text that is not valid UTF-8.
 */
#include "sync/model/SyncMessageCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace orvelo {
namespace {

using Limits = std::numeric_limits<qint64>;

std::optional<SyncMessage> read(const QByteArray& json) { return decodeSyncMessage(json); }

// Instants and sizes travel as signed 64-bit integers: every bit arrives, written as plain digits.
TEST(SyncMessageNumbers, SixtyFourBitIntegersKeepEveryBitBothWays) {
    // Beside the ends of the range stands 9007199254740993, which is 2^53 + 1, the first positive
    // whole number a double cannot hold. A path through double would turn it into
    // 9007199254740992.
    for (const qint64 value : {Limits::min(), Limits::min() + 1, qint64(-1), qint64(0), qint64(9007199254740993),
                               Limits::max() - 1, Limits::max()}) {
        SCOPED_TRACE(value);
        const QByteArray digits = QByteArray::number(value);

        SyncMessage::MediaManifest manifest{.projectName = QStringLiteral("P")};
        manifest.files.push_back({.uuid = QStringLiteral("u"),
                                  .fileName = QStringLiteral("f"),
                                  .size = value,
                                  .mtimeNs = value,
                                  .fp = QStringLiteral("x")});
        const QByteArray manifestJson = encodeSyncMessage({manifest}).value_or("");
        // The member names and commas around the digits make sure that the whole number is
        // matched, without an exponent, a fraction or further digits.
        EXPECT_TRUE(manifestJson.contains("\"size\":" + digits + ",\"mtimeNs\":" + digits + ","));
        const std::optional<SyncMessage> manifestBack = read(manifestJson);
        ASSERT_TRUE(manifestBack.has_value());
        const auto& file = std::get<SyncMessage::MediaManifest>(manifestBack->payload).files.at(0);
        EXPECT_EQ(file.size, value);
        EXPECT_EQ(file.mtimeNs, value);

        // Puts the value into the command's payload as well as each whole-number field of the
        // relay, because the two are read at different levels of the message.
        const SyncMessage::Relay relay{.cmd = OSCCommand::withInteger(OSCCommand::Case::loadIndex, value),
                                       .atPrimaryNs = value,
                                       .handshake = value,
                                       .atWallNs = value,
                                       .clipIndex = value};
        const std::optional<SyncMessage> relayBack = read(encodeSyncMessage({relay}).value_or(""));
        ASSERT_TRUE(relayBack.has_value());
        const auto& relayed = std::get<SyncMessage::Relay>(relayBack->payload);
        EXPECT_EQ(relayed.cmd.integer(), value);
        EXPECT_EQ(relayed.atPrimaryNs, value);
        EXPECT_EQ(relayed.handshake, value);
        EXPECT_EQ(relayed.atWallNs, value);
        EXPECT_EQ(relayed.clipIndex, value);

        const SyncMessage::PlayFire fire{.id = value, .atPrimaryNs = value, .atWallNs = value};
        const std::optional<SyncMessage> fireBack = read(encodeSyncMessage({fire}).value_or(""));
        ASSERT_TRUE(fireBack.has_value());
        EXPECT_EQ(std::get<SyncMessage::PlayFire>(fireBack->payload).atWallNs, value);

        // A playReady has a bare number as its payload, so the digits stand directly under _0 with
        // no record around them.
        EXPECT_EQ(encodeSyncMessage({SyncMessage::PlayReady{value}}), "{\"playReady\":{\"_0\":" + digits + "}}");
    }
}

// What counts is the value and not its spelling: 4.0 and 2E3 are whole, 1.5 is not. A value out of
// range is refused, never clamped or wrapped.
TEST(SyncMessageNumbers, AWholeNumberMemberTakesOnlyWholeValuesWithinSixtyFourBits) {
    struct Case {
        const char* text;
        // Empty means that the whole message must be refused.
        std::optional<qint64> read;
    };
    // The range is not symmetric: -9223372036854775808 is the lowest value, while the same digits
    // without the sign are one too many. 18446744073709551616 is 2^64, which would come out as 0
    // if overflow went unnoticed. The lowest value also passes in exponent form, because -2^63 is
    // exactly a double.
    const std::vector<Case> cases{
        {"9223372036854775807", Limits::max()},
        {"-9223372036854775808", Limits::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"9007199254740993", 9007199254740993},
        {"-0", 0},
        {"1.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"1e-7", std::nullopt},
        {"1e19", std::nullopt},
        {"1e400", std::nullopt},
        // Another writer may put a whole number in another form; its value is what counts.
        {"4.0", 4},
        {"2E3", 2000},
        {"-9.223372036854775808e18", Limits::min()},
        {"9.223372036854775807e18", std::nullopt},  // that double is 2^63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SyncMessage> message = read(QByteArray(R"({"playReady":{"_0":)") + c.text + "}}");
        // Stops on a mismatch, so the message is known to be there when the expected value is
        // compared.
        ASSERT_EQ(message.has_value(), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(std::get<SyncMessage::PlayReady>(message->payload).handshake, *c.read);
        }
    }
}

// A port goes through the same reading by value, so 4.2127e4 is 42127, but it must also fit 16
// bits. A number in quotes is a string and is not converted.
TEST(SyncMessageNumbers, PortsAreWholeNumbersFromZeroTo65535) {
    struct Case {
        const char* text;
        std::optional<quint16> read;
    };
    // Cut down to 16 bits, 65536 would become 0 and 70000 would become 4464, both of them
    // plausible ports. That is why they have to be refused.
    const std::vector<Case> cases{{"0", 0},
                                  {"65535", 65535},
                                  {"42127", 42127},
                                  {"4.2127e4", 42127},
                                  {"65536", std::nullopt},
                                  {"70000", std::nullopt},
                                  {"-1", std::nullopt},
                                  {"1.5", std::nullopt},
                                  {"\"42127\"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // All the other members given are valid, so the clock port alone decides whether the
        // message is read.
        const QByteArray json = QByteArray(R"({"hello":{"_0":{"proto":1,"minProto":1,"build":9,"app":"9",)"
                                           R"("role":"primary","name":"A","peerID":"a","roleEpoch":1,)"
                                           R"("outputKind":"none","clockPort":)") +
                                c.text + "}}}";
        const std::optional<SyncMessage> message = read(json);
        // The port is an optional member, yet a bad one is not treated as absent: the entire hello
        // is refused.
        ASSERT_EQ(message.has_value(), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(std::get<SyncMessage::Hello>(message->payload).clockPort, c.read);
        }
    }
}

TEST(SyncMessageNumbers, NumberFieldsComeBackAsTheSameDouble) {
    // Values whose shortest decimal form is long or extreme: fractions without an exact binary
    // form, the smallest subnormal, both ends of the finite range and negative zero.
    for (const double value :
         {0.1, 1.0 / 3.0, 29.97, 30000.0 / 1001.0, -0.0, 1e-300, 1e300, std::numeric_limits<double>::max(),
          std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::lowest()}) {
        SCOPED_TRACE(value);
        const SyncMessage::FrameMark mark{.frame = 1, .wallNs = 1, .fps = value, .playing = true};
        const std::optional<SyncMessage> back = read(encodeSyncMessage({mark}).value_or(""));
        ASSERT_TRUE(back.has_value());
        // Compares bits, because -0.0 == 0.0 holds and a lost sign would otherwise pass.
        EXPECT_EQ(std::bit_cast<quint64>(std::get<SyncMessage::FrameMark>(back->payload).fps),
                  std::bit_cast<quint64>(value));
    }
}

// The largest double is about 1.8e308, so 1e309 already reads as infinity. The last text has an
// exponent that does not fit 32 bits either. The frame rate accepts fractions, so only the size of
// the number can be the reason for the refusal.
TEST(SyncMessageNumbers, ANumberNoFiniteDoubleHoldsIsRefused) {
    for (const char* text : {"1e309", "-1e400", "1e99999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(
            read(QByteArray(R"({"frameMark":{"_0":{"frame":1,"wallNs":1,"playing":true,"fps":)") + text + "}}}")
                .has_value());
    }
}

// Nothing may be sent that the peer would read as something else (Qt's writer turns these into null).
TEST(SyncMessageNumbers, AMessageWithANumberThatIsNotFiniteIsNotWritten) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Case = OSCCommand::Case;
    // Each message has one number that is not finite and is otherwise left at its defaults. The
    // rows cover plain fields, optional fields and the number inside a relayed command.
    const std::vector<std::pair<const char*, SyncMessage>> cases{
        {"frame mark at an infinite rate", {SyncMessage::FrameMark{.fps = inf}}},
        {"frame mark at no rate", {SyncMessage::FrameMark{.fps = nan}}},
        {"relay behind by NaN", {SyncMessage::Relay{.behindSec = nan}}},
        {"relay with an infinite lead", {SyncMessage::Relay{.leadMs = -inf}}},
        {"relay seeking to NaN", {SyncMessage::Relay{.cmd = OSCCommand::withNumber(Case::gotoSeconds, nan)}}},
        {"relay turning the volume by infinity",
         {SyncMessage::Relay{.cmd = OSCCommand::withNumber(Case::volumeAdjust, inf)}}},
        {"heartbeat behind by infinity", {SyncMessage::Heartbeat{.behindSec = inf}}},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(encodeSyncMessage(message).has_value());
    }
    // The counterpart with finite values in the same optional fields, including 0.0, must be
    // written. Otherwise a writer that refused every relay would pass the rows above.
    EXPECT_TRUE(encodeSyncMessage({SyncMessage::Relay{.behindSec = 0.0, .leadMs = 200.0}}).has_value());
}

// The project is held as raw bytes and can contain what JSON text cannot: the byte FF occurs
// nowhere in valid UTF-8. The message is refused whole, with no replacement character put in.
TEST(SyncMessageNumbers, TextThatIsNotUtf8IsNotWritten) {
    const SyncMessage::ProjectPush push{
        .rev = 1, .projectName = QStringLiteral("P"), .json = QByteArray("{\"a\":\"\xff\"}")};
    EXPECT_FALSE(encodeSyncMessage({push}).has_value());
}

}  // namespace
}  // namespace orvelo
