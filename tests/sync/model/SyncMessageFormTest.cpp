/*
 * Fixes the wire form of every SyncMessage case against shared samples, each pairing a message
 * with its literal JSON. Writing is compared with the literal text first; the reading tests then
 * write the result again and compare that, so they lean on the writing test. A separate test makes
 * sure that the samples leave no case out, since the loops would not notice a missing one. The
 * last test looks at decoded fields directly.
 */
#include "sync/model/SyncMessageCodec.h"

#include "SyncMessageSamples.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace orvelo {
namespace {

// Turns the bytes into a std::string, which GoogleTest prints as readable text when a comparison
// fails.
std::string text(const QByteArray& bytes) { return bytes.toStdString(); }

// The comparison is byte for byte, so the order of members and the way numbers are written are
// part of the form too.
TEST(SyncMessageForm, EachCaseIsWrittenAsOneMemberNamedAfterItWithItsPayloadUnderZero) {
    for (const test::SyncMessageSample& sample : test::syncMessageSamples()) {
        SCOPED_TRACE(sample.name);
        const std::optional<QByteArray> written = encodeSyncMessage(sample.message);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(text(*written), text(sample.json));
    }
}

TEST(SyncMessageForm, EachCaseReadsBackAsTheSameCaseAndPayload) {
    for (const test::SyncMessageSample& sample : test::syncMessageSamples()) {
        SCOPED_TRACE(sample.name);
        QString error;
        const std::optional<SyncMessage> read = decodeSyncMessage(sample.json, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        EXPECT_EQ(read->payload.index(), sample.message.payload.index());
        // Compares the characters of the names, not the pointers.
        EXPECT_STREQ(caseName(*read), caseName(sample.message));
        // Writing is checked against the literal form above, so the same text back means
        // every field was read.
        EXPECT_EQ(text(encodeSyncMessage(*read).value_or("")), text(sample.json));
    }
}

// Another writer orders members its own way (Qt's sorts them) and indents; the reader
// depends on neither.
TEST(SyncMessageForm, ReadingIgnoresMemberOrderAndWhitespace) {
    for (const test::SyncMessageSample& sample : test::syncMessageSamples()) {
        SCOPED_TRACE(sample.name);
        const QByteArray reordered = QJsonDocument::fromJson(sample.json).toJson(QJsonDocument::Indented);
        // A sample that is not valid JSON gives a null document and so empty text. Stopping here
        // puts the blame on the sample and not on the reader.
        ASSERT_FALSE(reordered.isEmpty());
        const std::optional<SyncMessage> read = decodeSyncMessage(reordered);
        ASSERT_TRUE(read.has_value()) << reordered.toStdString();
        // A failed encoding becomes empty text, which matches no sample and so fails the
        // comparison.
        EXPECT_EQ(text(encodeSyncMessage(*read).value_or("")), text(sample.json));
    }
}

// The position in this list must equal the index of the case in the payload variant. A new case
// therefore needs an entry here, at its declared place, and a sample of its own.
TEST(SyncMessageForm, TheSamplesCoverEveryCaseInDeclaredOrder) {
    const std::vector<const char*> expected{"hello",         "heartbeat",
                                            "pairRequest",   "pairResponse",
                                            "pairConfirm",   "project",
                                            "projectAck",    "relay",
                                            "playReady",     "playFire",
                                            "frameMark",     "mediaManifest",
                                            "mediaNeed",     "checkUpdates",
                                            "verifyMedia",   "verifyMediaResult",
                                            "mediaMissing",  "mediaApprove",
                                            "mirrorControl", "unpair",
                                            "mediaResolved", "applyOutputSettings",
                                            "pairWait"};
    // Must hold before the loops: both lists are indexed with the same number, and a shorter one
    // would be read past its end.
    ASSERT_EQ(SyncMessage::kCaseCount, expected.size());
    std::vector<bool> covered(SyncMessage::kCaseCount);
    for (std::size_t index = 0; index < expected.size(); ++index) EXPECT_STREQ(caseNameAt(index), expected[index]);
    for (const test::SyncMessageSample& sample : test::syncMessageSamples())
        covered[sample.message.payload.index()] = true;
    // Names the case that lacks a sample, since the index alone would say little.
    for (std::size_t index = 0; index < covered.size(); ++index) EXPECT_TRUE(covered[index]) << expected[index];
}

TEST(SyncMessageForm, ReadFieldsHoldTheirValues) {
    // The first sample is the hello message, in line with the declared order.
    const std::optional<SyncMessage> hello = decodeSyncMessage(test::syncMessageSamples().front().json);
    ASSERT_TRUE(hello.has_value());
    const auto& payload = std::get<SyncMessage::Hello>(hello->payload);
    EXPECT_EQ(payload.build, 412);
    EXPECT_EQ(payload.role, SyncRole::backup);
    EXPECT_EQ(payload.name, QStringLiteral("Régie \"B\" 2"));
    // Port 0 is a value that was sent, not an absent port; with 65535 below, both ends of the
    // range are read.
    EXPECT_EQ(payload.bulkPort, std::optional<quint16>(0));
    EXPECT_EQ(payload.clockPort, std::optional<quint16>(65535));

    // The command inside the relay has the same shape as a message: one member named after the
    // case, with its value under _0. The lead is written as 200 without a point and still reads as
    // a double.
    const std::optional<SyncMessage> relay = decodeSyncMessage(R"({"relay":{"_0":{"cmd":{"gotoSeconds":{"_0":12.5}},
        "atPrimaryNs":5000000000,"leadMs":200,"atWallNs":1700000000000000000,"clipIndex":3}}})");
    ASSERT_TRUE(relay.has_value());
    const auto& relayed = std::get<SyncMessage::Relay>(relay->payload);
    EXPECT_EQ(relayed.cmd, OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 12.5));
    EXPECT_EQ(relayed.atPrimaryNs, 5000000000);
    EXPECT_EQ(relayed.leadMs, 200.0);
    // Members left out of the text stay empty instead of becoming zero.
    EXPECT_FALSE(relayed.behindSec.has_value());
    EXPECT_FALSE(relayed.handshake.has_value());
    EXPECT_EQ(relayed.clipIndex, 3);

    // The project travels as JSON inside a JSON string, and only the outer layer of escapes is
    // removed. The four backslashes become two, which the inner document still needs as its own
    // escape.
    const std::optional<SyncMessage> push =
        decodeSyncMessage(R"({"project":{"_0":{"rev":1,"projectName":"G","json":"{\"a\":\"\u00e9\\\\\"}"}}})");
    ASSERT_TRUE(push.has_value());
    EXPECT_EQ(std::get<SyncMessage::ProjectPush>(push->payload).json, QByteArray(R"({"a":"é\\"})"));
}

}  // namespace
}  // namespace orvelo
