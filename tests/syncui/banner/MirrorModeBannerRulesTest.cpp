// The mirror-mode bar's rules as tables: which bar shows, the eight banner states with
// their colour, title and buttons, the blocked-follow suffix, the buttons' faces, the
// attention text, the media copy's texts and the notice for a kept pairing.

#include "syncui/MirrorModeBannerRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using B = MirrorButton;

// The flags stand in the order the function takes them: enabled, paired, notice. Sync off beats
// both of the others, then a pairing decides, and a notice counts only when there is no pairing.
// So {true, false, true} is the one row here that reaches the notice bar.
TEST(MirrorModeBannerRules, WhichBarShows) {
    struct Case {
        bool enabled, paired, notice;
        MirrorBar shown;
    };
    for (const Case& c : std::vector<Case>{
             {false, true, true, MirrorBar::nothing},
             {false, false, true, MirrorBar::nothing},
             {true, true, false, MirrorBar::banner},
             {true, true, true, MirrorBar::banner},  // a pairing wins over a notice
             {true, false, true, MirrorBar::notice},
             {true, false, false, MirrorBar::nothing},
         }) {
        // The three flags run together in the failure message, in table order, which is what
        // identifies the failing row since these cases have no name.
        EXPECT_EQ(whichMirrorBar(c.enabled, c.paired, c.notice), c.shown) << c.enabled << c.paired << c.notice;
    }
}

// The name serves the failure message alone; the expected state is compared field by field, so a
// failure tells which part of the bar is wrong.
struct StateCase {
    const char* name;
    MirrorBannerInputs inputs;
    MirrorBannerState expected;
};

// The inputs are filled by position, so a field added to or moved in MirrorBannerInputs must be
// followed here. The fifth value, the peer's mirroring, is fixed to false because it does not
// matter on a Backup.
MirrorBannerInputs backup(bool connected, bool local, bool rejoin, std::optional<QString> blocked = {}) {
    return {SyncRole::backup, connected, local, rejoin, false, std::move(blocked), QStringLiteral("Stage Left")};
}

// Local control, the rejoin question and a blocked clip belong to the Backup and stay off here;
// what the peer reports about its mirroring is what varies.
MirrorBannerInputs primary(bool connected, bool mirroring) {
    return {SyncRole::primary, connected, false, false, mirroring, {}, QStringLiteral("Stage Right")};
}

// Several conditions can hold at once, so the order of the tests is the rule being checked. With
// connected, local control, rejoin and a blocked clip all set, the expected answer is the rejoin
// question: it comes before local control, which comes before following. A lost link comes before
// all three.
TEST(MirrorModeBannerRules, TheStateTableFirstMatchingRowWins) {
    const QString lost = QStringLiteral("PRIMARY LINK LOST — running independently. Controls are unlocked.");
    // This clip is also passed to rows that are lost, asking to rejoin or under local control.
    // Their titles must stay free of it, as the suffix belongs to following alone.
    const QString clip = QStringLiteral("Intro.mov");
    // Buttons are compared as a sequence, so their order in a row is the order expected on the
    // bar.
    const std::vector<StateCase> cases{
        {"backup lost, following before",
         backup(false, false, false),
         {BannerTone::red, lost, {B::mirrorFromPrimaryDisabled, B::unpair}}},
        {"backup lost, rejoin pending",
         backup(false, true, true),
         {BannerTone::red, lost, {B::mirrorFromPrimaryDisabled, B::unpair}}},
        {"backup lost, blocked follow",
         backup(false, false, false, clip),
         {BannerTone::red, lost, {B::mirrorFromPrimaryDisabled, B::unpair}}},
        {"backup back, rejoin question",
         backup(true, true, true, clip),
         {BannerTone::gray,
          QStringLiteral("Primary is back — follow it again?"),
          {B::mirrorFromPrimaryProminent, B::stayIndependent}}},
        {"backup local control",
         backup(true, true, false, clip),
         {BannerTone::gray, QStringLiteral("LOCAL CONTROL"), {B::mirrorFromPrimary}}},
        {"backup following",
         backup(true, false, false),
         {BannerTone::orange, QStringLiteral("MIRRORING FROM Stage Left"), {B::takeLocalControl}}},
        {"backup following, clip offline",
         backup(true, false, false, clip),
         {BannerTone::orange,
          QStringLiteral("MIRRORING FROM Stage Left — ⚠ can't follow: Intro.mov is offline"),
          {B::takeLocalControl}}},
        {"primary lost, backup mirroring before",
         primary(false, true),
         {BannerTone::red, QStringLiteral("BACKUP LINK LOST — commands are not mirrored"), {}}},
        {"primary, backup mirrors",
         primary(true, true),
         {BannerTone::green, QStringLiteral("MIRRORING TO Stage Right"), {B::stopMirroring}}},
        {"primary, backup not mirroring",
         primary(true, false),
         {BannerTone::gray, QStringLiteral("LOCAL CONTROL"), {B::mirrorToBackup}}},
    };
    // The checks are EXPECTs, so one wrong row does not hide the rows after it.
    for (const StateCase& c : cases) {
        const MirrorBannerState state = mirrorBannerState(c.inputs);
        EXPECT_EQ(state.tone, c.expected.tone) << c.name;
        EXPECT_EQ(state.title, c.expected.title) << c.name;
        EXPECT_EQ(state.buttons, c.expected.buttons) << c.name;
    }
}

// The tone is checked apart from the full state. The two rows written out by hand set a field that
// belongs to the other role, which the helpers above cannot do, and show that it leaves the colour
// alone.
TEST(MirrorModeBannerRules, TheColourRuleTestsLinkThenRole) {
    struct Case {
        MirrorBannerInputs inputs;
        BannerTone tone;
    };
    for (const Case& c : std::vector<Case>{
             {backup(false, false, false), BannerTone::red},
             {primary(false, true), BannerTone::red},
             {backup(true, true, false), BannerTone::gray},
             {backup(true, false, false), BannerTone::orange},
             // The peer's mirroring is the Primary's news only.
             {{SyncRole::backup, true, false, false, true, {}, {}}, BannerTone::orange},
             {primary(true, true), BannerTone::green},
             {primary(true, false), BannerTone::gray},
             // Local control means nothing on the Primary.
             {{SyncRole::primary, true, true, false, true, {}, {}}, BannerTone::green},
         }) {
        // The peer's mirroring is not in the message, so the two orange Backup rows print alike,
        // as do the last two helper-built Primary rows; the expected tone tells only the Primary
        // pair apart.
        EXPECT_EQ(bannerTone(c.inputs), c.tone) << int(c.inputs.role) << c.inputs.connected << c.inputs.localControl;
    }
}

// Three buttons share the label "Mirror from Primary" and differ only in their flags, so a label
// alone does not say which one is meant. The two hold buttons carry the suffix in their label.
TEST(MirrorModeBannerRules, ButtonFacesAndHoldLabels) {
    struct Case {
        B button;
        const char* label;
        bool prominent, enabled, hold;
    };
    for (const Case& c : std::vector<Case>{
             {B::mirrorFromPrimaryDisabled, "Mirror from Primary", false, false, false},
             {B::mirrorFromPrimary, "Mirror from Primary", false, true, false},
             {B::mirrorFromPrimaryProminent, "Mirror from Primary", true, true, false},
             {B::stayIndependent, "Stay independent", false, true, false},
             {B::unpair, "Unpair", false, true, false},
             {B::takeLocalControl, "Take Local Control (hold)", false, true, true},
             {B::mirrorToBackup, "Mirror to Backup", true, true, false},
             {B::stopMirroring, "Stop Mirroring (hold)", false, true, true},
         }) {
        const MirrorButtonFace face = mirrorButtonFace(c.button);
        EXPECT_EQ(face.label, QString::fromUtf8(c.label));
        EXPECT_EQ(face.prominent, c.prominent) << c.label;
        EXPECT_EQ(face.enabled, c.enabled) << c.label;
        EXPECT_EQ(face.hold, c.hold) << c.label;
    }
    EXPECT_EQ(withoutHoldSuffix(QStringLiteral("Take Local Control (hold)")), "Take Local Control");
    EXPECT_EQ(withoutHoldSuffix(QStringLiteral("Stop Mirroring (hold)")), "Stop Mirroring");
    // The suffix is removed wherever it occurs, not just at the end: dropping " (hold)" twice from
    // "A (hold) B (hold)" leaves "A B".
    EXPECT_EQ(withoutHoldSuffix(QStringLiteral("A (hold) B (hold)")), "A B");
}

TEST(MirrorModeBannerRules, AttentionTextOnTheBackupOnly) {
    const QStringList three{"Output format", "Audio delay", "Timecode FPS"};
    // The bar gives just the number of settings; their names go to the tooltip, one per line.
    EXPECT_EQ(attentionText(SyncRole::backup, three), "⚠ 3 setting(s) need attention — Settings → Backup");
    EXPECT_EQ(attentionTooltip(three), "Output format\nAudio delay\nTimecode FPS");
    EXPECT_EQ(attentionText(SyncRole::primary, three), std::nullopt);
    // An empty list gives no text at all rather than a text with a count of 0.
    EXPECT_EQ(attentionText(SyncRole::backup, {}), std::nullopt);
}

TEST(MirrorModeBannerRules, MediaTexts) {
    // Five files, two done, the third at 40 %.
    EXPECT_EQ(mediaCountText(2, 5), "media 3/5");
    EXPECT_EQ(currentFileText(QStringLiteral("c.mov"), 0.4), "c.mov 40%");
    // The count never passes the total; the percentage is truncated, not rounded.
    EXPECT_EQ(mediaCountText(5, 5), "media 5/5");
    // The count shows the file being worked on, one more than those done: 0 done of 1 reads 1/1.
    EXPECT_EQ(mediaCountText(0, 1), "media 1/1");
    // 0.999 gives 99.9, cut to 99, so 100% is not shown before the file is complete.
    EXPECT_EQ(currentFileText(QStringLiteral("a b.mov"), 0.999), "a b.mov 99%");
    EXPECT_EQ(currentFileText(QStringLiteral("z.mov"), 0.0), "z.mov 0%");
    EXPECT_EQ(currentFileText(QStringLiteral("z.mov"), 1.0), "z.mov 100%");
}

// The role in a pairing is this machine's own, so the lost peer has the opposite one: a record
// with the role backup speaks of a lost Primary.
TEST(MirrorModeBannerRules, NoticeForAKeptPairing) {
    SyncPairing lostPrimary;
    lostPrimary.peerName = QStringLiteral("Stage Left");
    lostPrimary.role = SyncRole::backup;
    SyncPairing lostBackup = lostPrimary;
    lostBackup.role = SyncRole::primary;
    SyncPeerCandidate same;
    same.name = QStringLiteral("Stage Left");
    SyncPeerCandidate other;
    // This name begins with the lost peer's name, so a match on the beginning alone would wrongly
    // report the peer as back.
    other.name = QStringLiteral("Stage Left 2");

    EXPECT_EQ(lostPeerText(lostPrimary, {}), "Primary “Stage Left” disconnected — Re-Pair to reconnect");
    EXPECT_EQ(lostPeerText(lostBackup, {other}), "Backup “Stage Left” disconnected — Re-Pair to reconnect");
    // The peer is found anywhere in the list, here in second place behind the similar name.
    EXPECT_EQ(lostPeerText(lostPrimary, {other, same}), "Primary “Stage Left” is back — reconnect?");
}

}  // namespace
}  // namespace orvelo
