/*
 * Checks that a stored pairing survives writing and reading, and that a damaged text yields no
 * pairing at all. One value and its exact JSON serve as the reference; the refusal cases and the
 * unknown-member test are made by editing that text.
 */
#include "sync/model/SyncMessageCodec.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

SyncPairing pairing() {
    return {.peerName = QStringLiteral("Régie B"),
            .peerID = QStringLiteral("7A0C-B"),
            .localID = QStringLiteral("7A0C-A"),
            .role = SyncRole::primary,
            .secretHex = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"),
            .roleEpoch = 2,
            .lastEndpoint = QStringLiteral("192.168.1.20:42125")};
}

// Compared byte for byte, so order and spacing count. The refusal cases below search for pieces of
// this text; if an edit here makes a piece disappear, replace() changes nothing and that case
// fails because the text still reads.
const QByteArray kPairingJson =
    R"({"peerName":"Régie B","peerID":"7A0C-B","localID":"7A0C-A","role":"primary",)"
    R"("secretHex":"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff","roleEpoch":2,)"
    R"("lastEndpoint":"192.168.1.20:42125"})";

TEST(SyncPairingCodec, WritesEveryFieldUnderItsNameAndReadsItBack) {
    EXPECT_EQ(encodeSyncPairing(pairing()), kPairingJson);
    // An empty result never equals a pairing, so a refusal fails here too.
    EXPECT_EQ(decodeSyncPairing(kPairingJson), pairing());
}

TEST(SyncPairingCodec, WithoutALastEndpointItReadsAbsentAndIsWrittenWithoutIt) {
    const QByteArray json = R"({"peerName":"B","peerID":"b","localID":"a","role":"backup","secretHex":"ab",)"
                            R"("roleEpoch":1})";
    const std::optional<SyncPairing> read = decodeSyncPairing(json);
    // Stops the test before the lines below use a pairing that was not read.
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->lastEndpoint.has_value());
    EXPECT_EQ(read->role, SyncRole::backup);
    EXPECT_EQ(encodeSyncPairing(*read), json);

    const QByteArray withNull = R"({"peerName":"B","peerID":"b","localID":"a","role":"backup","secretHex":"ab",)"
                                R"("roleEpoch":1,"lastEndpoint":null})";
    EXPECT_EQ(decodeSyncPairing(withNull), read);
}

// Removing roleEpoch also removes its comma, and the null secret moves the old digits to an
// unknown member "x", so both texts stay valid JSON and fail only on the intended rule.
// QByteArray(good) makes a copy because replace() edits in place.
TEST(SyncPairingCodec, AStoredFileThatBreaksARuleIsRefusedWhole) {
    const QByteArray good = kPairingJson;
    struct Case {
        const char* name;
        QByteArray json;
        const char* error;
    };
    const std::vector<Case> cases{
        {"no roleEpoch", QByteArray(good).replace(R"("roleEpoch":2,)", ""), R"("roleEpoch" is missing)"},
        {"a role with a capital", QByteArray(good).replace(R"("primary")", R"("Primary")"),
         R"("role" must be "primary" or "backup")"},
        {"an empty role", QByteArray(good).replace(R"("primary")", R"("")"), "must be \"primary\" or \"backup\""},
        {"a null secret", QByteArray(good).replace(R"("secretHex":"00)", R"("secretHex":null,"x":"00)"),
         R"("secretHex" is missing)"},
        {"a fractional epoch", QByteArray(good).replace(R"("roleEpoch":2)", R"("roleEpoch":2.5)"),
         "must be a whole number"},
        {"an endpoint that is a number", QByteArray(good).replace(R"("192.168.1.20:42125")", "42125"),
         R"("lastEndpoint" must be a string)"},
        {"an array", "[" + good + "]", "not a JSON object"},
        {"a truncated file", good.left(good.size() - 1), "Not valid JSON"},
        {"an empty file", "", "Not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(decodeSyncPairing(c.json, &error).has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

TEST(SyncPairingCodec, MembersItDoesNotKnowAreIgnored) {
    QByteArray json = kPairingJson;
    // Position 1 is just after the opening brace, and the trailing comma joins the new members to
    // "peerName".
    json.insert(1, R"("format":3,"notes":[{"a":[[]]}],)");
    EXPECT_EQ(decodeSyncPairing(json), pairing());
}

}  // namespace
}  // namespace orvelo
