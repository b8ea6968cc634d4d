// The status capsule's tables (when it shows, its colour, label and tooltip) and the mirror
// lock's five conditions, each against the whole range of link states.

#include "SyncPairingOfRole.h"
#include "syncui/MirrorLock.h"
#include "syncui/SyncStatusPillRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::pairingOfRole;

// Listed by hand, so a state added to the enum has to be added here too before the lock's loops
// cover it.
constexpr SyncLinkState kAllStates[] = {SyncLinkState::disabled, SyncLinkState::searching, SyncLinkState::connecting,
                                        SyncLinkState::connected, SyncLinkState::lost};

// The link state is not an input of this rule, so a lost link changes the capsule's look but does
// not hide it.
TEST(SyncStatusPillRules, ShowsOnlyWithSyncOnAndAPairing) {
    EXPECT_TRUE(syncStatusPillShown(true, pairingOfRole(SyncRole::primary)));
    EXPECT_TRUE(syncStatusPillShown(true, pairingOfRole(SyncRole::backup)));
    EXPECT_FALSE(syncStatusPillShown(false, pairingOfRole(SyncRole::backup))) << "paired, sync switched off";
    EXPECT_FALSE(syncStatusPillShown(true, std::nullopt)) << "unpaired";
}

TEST(SyncStatusPillRules, ColourLabelAndTooltipFollowTheRoleAndTheLink) {
    // One row for each pair of role and link state: two roles times five states gives the ten rows
    // below.
    struct Case {
        SyncRole role;
        SyncLinkState link;
        Tone tone;
        const char* label;
        const char* help;
    };
    // On a Backup the tooltip is the same in all five states. On a Primary only the connected
    // state has its own text. The peer name 'Peer Mac' is the one pairingOfRole supplies.
    const char* backupHelp = "This machine mirrors Primary 'Peer Mac'. Controls are on the Primary.";
    const char* primaryLinked = "Backup machine 'Peer Mac' — linked and mirroring";
    const char* primaryUnlinked = "Backup machine 'Peer Mac' — not connected";
    const Case cases[] = {
        {SyncRole::primary, SyncLinkState::disabled, Tone::orange, "BACKUP…", primaryUnlinked},
        {SyncRole::primary, SyncLinkState::searching, Tone::orange, "BACKUP…", primaryUnlinked},
        {SyncRole::primary, SyncLinkState::connecting, Tone::orange, "BACKUP…", primaryUnlinked},
        {SyncRole::primary, SyncLinkState::connected, Tone::green, "BACKUP ACTIVE. THIS IS PRIMARY", primaryLinked},
        {SyncRole::primary, SyncLinkState::lost, Tone::red, "BACKUP LOST", primaryUnlinked},
        {SyncRole::backup, SyncLinkState::disabled, Tone::orange, "PRIMARY…", backupHelp},
        {SyncRole::backup, SyncLinkState::searching, Tone::orange, "PRIMARY…", backupHelp},
        {SyncRole::backup, SyncLinkState::connecting, Tone::orange, "PRIMARY…", backupHelp},
        {SyncRole::backup, SyncLinkState::connected, Tone::green, "BACKUP ACTIVE. THIS IS BACKUP", backupHelp},
        {SyncRole::backup, SyncLinkState::lost, Tone::red, "PRIMARY LOST", backupHelp},
    };
    for (const Case& c : cases) {
        // The rows share the same three checks, so the trace adds role and link, as their enum
        // numbers, to a failure message.
        SCOPED_TRACE(testing::Message() << "role " << int(c.role) << ", link " << int(c.link));
        // The tone depends on the link alone, which is why the two halves of the table repeat the
        // same colours.
        EXPECT_EQ(syncStatusPillTone(c.link), c.tone);
        // The expected texts hold an ellipsis and a dash outside ASCII, so their bytes are decoded
        // as UTF-8 before comparing.
        EXPECT_EQ(syncStatusPillLabel(c.role, c.link), QString::fromUtf8(c.label));
        EXPECT_EQ(syncStatusPillHelpText(pairingOfRole(c.role), c.link), QString::fromUtf8(c.help));
    }
    // One ellipsis character, not three full stops.
    EXPECT_EQ(syncStatusPillLabel(SyncRole::primary, SyncLinkState::connecting).size(), 7);
}

TEST(SyncStatusPillRules, TheTooltipCarriesThePeerNameAsItIs) {
    SyncPairing pairing = pairingOfRole(SyncRole::primary);
    // An accented letter and an apostrophe inside the quoted name show that it is inserted without
    // escaping or altering it.
    pairing.peerName = QStringLiteral("Régie B's Mac");
    EXPECT_EQ(syncStatusPillHelpText(pairing, SyncLinkState::connected),
              QStringLiteral("Backup machine 'Régie B's Mac' — linked and mirroring"));
    pairing.role = SyncRole::backup;
    // An empty name is not replaced by a placeholder: the two quotes simply end up side by side.
    pairing.peerName.clear();
    EXPECT_EQ(syncStatusPillHelpText(pairing, SyncLinkState::lost),
              QStringLiteral("This machine mirrors Primary ''. Controls are on the Primary."));
}

// The arguments are, in order, sync on, the pairing, the link state and whether local control is
// taken. The pairing accounts for two of the five conditions: that there is one, and that its role
// is Backup.
TEST(MirrorLockRule, LocksOnlyAFollowingBackupOnAConnectedLink) {
    const std::optional<SyncPairing> backup = pairingOfRole(SyncRole::backup);
    const std::optional<SyncPairing> primary = pairingOfRole(SyncRole::primary);
    // The baseline for the cases below. Each changes one input of this call, so a false result can
    // be put down to that input.
    EXPECT_TRUE(mirrorLocked(true, backup, SyncLinkState::connected, false)) << "all five hold";
    // Each condition failing alone, in the rule's order.
    EXPECT_FALSE(mirrorLocked(false, backup, SyncLinkState::connected, false)) << "sync switched off";
    EXPECT_FALSE(mirrorLocked(true, std::nullopt, SyncLinkState::connected, false)) << "unpaired";
    EXPECT_FALSE(mirrorLocked(true, primary, SyncLinkState::connected, false)) << "the Primary";
    for (SyncLinkState link : kAllStates) {
        // Connected is the locking state, already checked above, which leaves four states that
        // must not lock.
        if (link == SyncLinkState::connected) continue;
        EXPECT_FALSE(mirrorLocked(true, backup, link, false)) << "link " << int(link);
    }
    // Taking local control frees the controls even though the link is still connected.
    EXPECT_FALSE(mirrorLocked(true, backup, SyncLinkState::connected, true)) << "local control taken";
    // The Primary is never locked, whatever its link or the mirror say.
    for (SyncLinkState link : kAllStates)
        for (bool local : {false, true}) EXPECT_FALSE(mirrorLocked(true, primary, link, local));
}

}  // namespace
}  // namespace orvelo
