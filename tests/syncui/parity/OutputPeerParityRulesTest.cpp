// The Output page's peer-parity row as a table: when it shows, the peer's role word and
// settings, the differences in their order, and when the match button is offered.

#include "sync/parity/OutputParity.h"
#include "syncui/OutputPeerParityRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Only the label made from these values matters: the table passes the differences separately, so
// they need not follow from this snapshot.
SyncMessage::OutputSettingsSnapshot fixedDeckLink() {
    SyncMessage::OutputSettingsSnapshot snapshot;
    snapshot.kind = QStringLiteral("bmd");
    snapshot.mode = QStringLiteral("fixed");
    snapshot.format = QStringLiteral("uhd4320p25");
    snapshot.idle = QStringLiteral("black");
    return snapshot;
}

// One call of peerParityFace and the face it must return. The peerOutput flag only says whether
// the shared snapshot is passed at all, and an empty expected face stands for a hidden row.
struct Case {
    const char* name;
    std::optional<SyncRole> role;
    SyncLinkState state;
    bool peerOutput;
    QStringList differences;
    bool matchable;
    PeerParityFace expected;
};

// The first six cases pass a difference and allow the match, so only the role, the link state or
// the absent output can hide the row. The seventh is hidden because its list of differences is
// empty.
TEST(OutputPeerParityRules, ShowsOnlyWhenPairedConnectedAndDifferent) {
    const SyncMessage::OutputSettingsSnapshot peer = fixedDeckLink();
    // Taken from the same label function, so the table checks the role word placed before the
    // label and not the label's own wording.
    const QString peerLabel = OutputParity::label(peer);
    const QStringList mode{QStringLiteral("mode")};
    const Case cases[] = {
        {"unpaired", std::nullopt, SyncLinkState::connected, true, mode, true, {}},
        {"searching", SyncRole::backup, SyncLinkState::searching, true, mode, true, {}},
        {"connecting", SyncRole::backup, SyncLinkState::connecting, true, mode, true, {}},
        {"lost with the old output kept", SyncRole::primary, SyncLinkState::lost, true, mode, true, {}},
        {"disabled", SyncRole::primary, SyncLinkState::disabled, true, mode, true, {}},
        {"before the first heartbeat", SyncRole::backup, SyncLinkState::connected, false, mode, true, {}},
        {"identical settings", SyncRole::backup, SyncLinkState::connected, true, {}, false, {}},
        {"backup, mode and format",
         SyncRole::backup,
         SyncLinkState::connected,
         true,
         {QStringLiteral("mode"), QStringLiteral("format")},
         true,
         {true, "Primary: " + peerLabel, "differs: mode, format", true}},
        {"backup, 8K only",
         SyncRole::backup,
         SyncLinkState::connected,
         true,
         {QStringLiteral("format (8K is DeckLink-only)")},
         false,
         {true, "Primary: " + peerLabel, "differs: format (8K is DeckLink-only)", false}},
        {"backup, device type without a local output",
         SyncRole::backup,
         SyncLinkState::connected,
         true,
         {QStringLiteral("device type")},
         false,
         {true, "Primary: " + peerLabel, "differs: device type", false}},
        {"primary, device type",
         SyncRole::primary,
         SyncLinkState::connected,
         true,
         {QStringLiteral("device type")},
         true,
         {true, "Backup: " + peerLabel, "differs: device type", true}},
    };
    for (const Case& c : cases) {
        // No value stands for a peer whose first heartbeat has not arrived, even though the link
        // is connected.
        const auto output = c.peerOutput ? std::optional(peer) : std::nullopt;
        EXPECT_EQ(peerParityFace(c.role, c.state, output, c.differences, c.matchable), c.expected) << c.name;
    }
}

// The argument is this machine's own role and the result names the other one, so the Backup's row
// begins with "Primary".
TEST(OutputPeerParityRules, TheWordNamesThePeer) {
    EXPECT_EQ(peerRoleWord(SyncRole::backup), "Primary");
    EXPECT_EQ(peerRoleWord(SyncRole::primary), "Backup");
}

}  // namespace
}  // namespace orvelo
