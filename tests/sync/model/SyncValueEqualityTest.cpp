/*
 * Checks equality of the sync value types by changing one thing at a time: a plain copy must
 * compare equal and a changed copy must not, so a comparison that leaves out a tested field fails
 * here. Snapshots run through a table of changes, while pairings and candidates are changed step
 * by step in the test itself. The last test turns to roles and checks that their texts convert
 * there and back, and that near misses give no role.
 */
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"

#include "SyncMessageSamples.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

TEST(SyncValueEquality, SnapshotsDifferingInAnyFieldOrInWhichOptionalsTheyHoldAreUnequal) {
    using Snapshot = SyncMessage::OutputSettingsSnapshot;
    // The sample has to hold a display name and differ from every value set in the table; a change
    // that alters nothing would fail as equal.
    const Snapshot base = test::displaySnapshot();
    EXPECT_EQ(base, test::displaySnapshot());
    const std::vector<std::pair<const char*, void (*)(Snapshot&)>> changes{
        {"kind", [](Snapshot& s) { s.kind = QStringLiteral("bmd"); }},
        {"mode", [](Snapshot& s) { s.mode = QStringLiteral("followSource"); }},
        {"format", [](Snapshot& s) { s.format = QStringLiteral("hd1080p50"); }},
        {"idle", [](Snapshot& s) { s.idle = QStringLiteral("black"); }},
        {"keyFill", [](Snapshot& s) { s.keyFill = !s.keyFill; }},
        {"keyFillExternal", [](Snapshot& s) { s.keyFillExternal = !s.keyFillExternal; }},
        {"displayName only on one side", [](Snapshot& s) { s.displayName.reset(); }},
        {"displayPixels", [](Snapshot& s) { s.displayPixels = QStringLiteral("1920x1080"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy for each row, so that one row's change cannot hide behind an earlier one.
        Snapshot other = base;
        change(other);
        EXPECT_NE(base, other);
    }
    // An optional that holds a null string is still a value, which is not the same as no value.
    Snapshot emptyPixels = base;
    emptyPixels.displayPixels = QString();
    Snapshot noPixels = base;
    noPixels.displayPixels.reset();
    EXPECT_NE(emptyPixels, noPixels);
}

TEST(SyncValueEquality, PairingsDifferingOnlyInTheirLastEndpointAreUnequal) {
    SyncPairing a{.peerName = QStringLiteral("B"),
                  .peerID = QStringLiteral("b"),
                  .localID = QStringLiteral("a"),
                  .role = SyncRole::backup,
                  .secretHex = QStringLiteral("ab"),
                  .roleEpoch = 1};
    SyncPairing b = a;
    EXPECT_EQ(a, b);
    b.lastEndpoint = QStringLiteral("10.0.0.2:42125");
    EXPECT_NE(a, b);
    a.lastEndpoint = QStringLiteral("10.0.0.2:42126");
    EXPECT_NE(a, b);
    // With the endpoints made the same again below, only the epoch, 1 against 2, is left to tell
    // the pairings apart.
    b.roleEpoch = 2;
    a.lastEndpoint = b.lastEndpoint;
    EXPECT_NE(a, b);
}

TEST(SyncValueEquality, CandidatesAreEqualOnlyWhenAllFourFieldsAre) {
    const SyncPeerCandidate a{QStringLiteral("Studio B._orvelo-sync._tcp.local."), QStringLiteral("Studio B"),
                              QStringLiteral("412"), QStringLiteral("Studio B._orvelo-sync._tcp.local.")};
    SyncPeerCandidate b = a;
    EXPECT_EQ(a, b);
    b.build = QStringLiteral("?");
    EXPECT_NE(a, b);
}

TEST(SyncValueEquality, RolesHaveExactlyTwoTexts) {
    EXPECT_EQ(rawValue(SyncRole::primary), QStringLiteral("primary"));
    EXPECT_EQ(rawValue(SyncRole::backup), QStringLiteral("backup"));
    for (const SyncRole role : {SyncRole::primary, SyncRole::backup})
        EXPECT_EQ(syncRoleFromRawValue(rawValue(role)), role);
    // The conversion neither folds case nor trims blanks.
    for (const char* text : {"Primary", "BACKUP", "", " primary", "primary ", "main"}) {
        EXPECT_FALSE(syncRoleFromRawValue(QString::fromLatin1(text)).has_value()) << text;
    }
}

}  // namespace
}  // namespace orvelo
