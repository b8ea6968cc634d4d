// The "Pairing" section's decisions as tables: the link's face, when the peer's rows show,
// the three build warnings at their thresholds, the peer's output and the parity offer, the
// backup folder's texts and the home-folder boundary, the media status texts with their
// colours, the copy counter and the media buttons' enabling.

#include "syncui/BackupPairingRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using Snapshot = SyncMessage::OutputSettingsSnapshot;

// Covers the five link states with text and colour together. Searching and connecting share orange
// and differ only in text; red is kept for a lost link.
TEST(BackupPairingRules, RoleAndLinkFaces) {
    EXPECT_EQ(roleFace(SyncRole::primary), (TonedText{"PRIMARY", Tone::green}));
    EXPECT_EQ(roleFace(SyncRole::backup), (TonedText{"BACKUP", Tone::orange}));
    const std::vector<std::pair<SyncLinkState, TonedText>> cases{
        {SyncLinkState::disabled, {"Off", Tone::gray}},
        {SyncLinkState::searching, {"Searching…", Tone::orange}},
        {SyncLinkState::connecting, {"Connecting…", Tone::orange}},
        {SyncLinkState::connected, {"Connected", Tone::green}},
        {SyncLinkState::lost, {"LINK LOST", Tone::red}},
    };
    for (const auto& [state, face] : cases) EXPECT_EQ(linkFace(state), face) << face.text.toStdString();
}

// The first argument is the peer's build, and 0 means that none is known yet: even a connected
// link then hides the rows, while 1 is enough to show them. In the other four states a known build
// such as 320 does not help.
TEST(BackupPairingRules, PeerRowsNeedTheHelloOnAConnectedLink) {
    EXPECT_FALSE(peerGroupVisible(0, SyncLinkState::connected));
    EXPECT_TRUE(peerGroupVisible(1, SyncLinkState::connected));
    for (SyncLinkState state :
         {SyncLinkState::disabled, SyncLinkState::searching, SyncLinkState::connecting, SyncLinkState::lost})
        EXPECT_FALSE(peerGroupVisible(320, state));
}

// Reading down the builds gives the limits. The web warning is there at 300 and gone at 301, and
// needs the Primary role and web rows. The seek warning is still there at 306 and gone at 307. The
// loop warning is still there at 316 and gone at 317, and needs loop rows.
TEST(BackupPairingRules, BuildWarningsAtTheirThresholds) {
    struct Case {
        SyncRole role;
        qint64 build;
        bool webRows;
        bool loopRows;
        std::optional<QString> web, seek, loop;
    };
    // A warning that does not apply is an empty optional, not an empty text.
    const std::optional<QString> none;
    const std::vector<Case> cases{
        {SyncRole::primary, 300, true, false, "Backup build 300 can't show web pages. Update it.",
         "Build 300 seeks one frame early. Update both.", none},
        {SyncRole::primary, 301, true, false, none, "Build 301 seeks one frame early. Update both.", none},
        {SyncRole::primary, 300, false, false, none, "Build 300 seeks one frame early. Update both.", none},
        // The web warning speaks of the Backup's build: never on the Backup.
        {SyncRole::backup, 200, true, false, none, "Build 200 seeks one frame early. Update both.", none},
        {SyncRole::backup, 306, false, false, none, "Build 306 seeks one frame early. Update both.", none},
        {SyncRole::primary, 307, true, true, none, none, "Build 307 loops without the transition. Update both."},
        {SyncRole::backup, 316, false, true, none, none, "Build 316 loops without the transition. Update both."},
        {SyncRole::primary, 316, false, false, none, none, none},
        {SyncRole::backup, 317, true, true, none, none, none},
    };
    for (const Case& c : cases) {
        // Three expectations share each row, so the trace tells which build and role a failure
        // belongs to.
        SCOPED_TRACE(testing::Message() << "build " << c.build
                                        << (c.role == SyncRole::primary ? " primary" : " backup"));
        EXPECT_EQ(webPageWarning(c.role, c.build, c.webRows), c.web);
        // Takes neither the role nor the rows: an early-seeking build matters on both machines and
        // for any show.
        EXPECT_EQ(seekWarning(c.build), c.seek);
        EXPECT_EQ(loopWarning(c.build, c.loopRows), c.loop);
    }
}

TEST(BackupPairingRules, PeerOutputLine) {
    // Without a snapshot there is nothing to compare, so the detail stays empty and the tone
    // neutral. The line is then the device's name if the kind is known, or a dash.
    EXPECT_EQ(peerOutputFace(std::nullopt, "", {}), (PeerOutputFace{{"—", Tone::primary}, std::nullopt}));
    EXPECT_EQ(peerOutputFace(std::nullopt, "bmd", {}), (PeerOutputFace{{"DeckLink", Tone::primary}, std::nullopt}));
    Snapshot peer;
    peer.kind = "bmd";
    peer.mode = "fixed";
    peer.format = "hd1080p25";
    peer.idle = "black";
    // An empty list of differences is what makes the line green.
    const PeerOutputFace matching = peerOutputFace(peer, "bmd", {});
    EXPECT_EQ(matching.line.tone, Tone::green);
    EXPECT_TRUE(matching.line.text.startsWith("DeckLink · Fixed ")) << matching.line.text.toStdString();
    EXPECT_EQ(matching.detail, "matches this machine");
    // The same snapshot and the same kind as before, yet orange: the function does not compare
    // anything itself but trusts the list it is given and joins it into the detail.
    const PeerOutputFace differing = peerOutputFace(peer, "bmd", {"device type", "mode"});
    // Reusing the earlier text shows that differences change only the colour of the line, not its
    // wording.
    EXPECT_EQ(differing.line, (TonedText{matching.line.text, Tone::orange}));
    EXPECT_EQ(differing.detail, "differs: device type, mode");
}

// The offer depends on what differs as well as on whether it can be matched. A device type that
// cannot be matched on the Backup brings the explanation, but the 8K difference alone brings
// nothing on either role. With no differences the row is empty too, although matchable is false.
TEST(BackupPairingRules, ParityOffer) {
    const QString backupText =
        "Sets this machine's output device type, mode, format, idle content and key & fill to the Primary's. A "
        "different monitor can still be picked in Settings → Output afterwards and stays picked.";
    const QString primaryText =
        "Sets the backup's output device type, mode, format, idle content and key & fill to this machine's.";
    const QString noDeckLink = "No DeckLink output on this computer to match — choose one in Settings → Output.";
    struct Case {
        const char* what;
        SyncRole role;
        bool matchable;
        QStringList differences;
        ParityRow row;
    };
    const std::vector<Case> cases{
        {"backup, mode matchable",
         SyncRole::backup,
         true,
         {"device type", "mode"},
         {ParityOffer::matchButton, backupText}},
        {"primary, device type", SyncRole::primary, true, {"device type"}, {ParityOffer::matchButton, primaryText}},
        {"backup, no DeckLink here", SyncRole::backup, false, {"device type"}, {ParityOffer::noOutputText, noDeckLink}},
        {"backup, 8K only", SyncRole::backup, false, {"format (8K is DeckLink-only)"}, {}},
        {"primary, 8K only", SyncRole::primary, false, {"format (8K is DeckLink-only)"}, {}},
        {"matching", SyncRole::backup, false, {}, {}},
    };
    // All rows pass "bmd" as the kind, which is why the text for a missing output speaks of
    // DeckLink.
    for (const Case& c : cases) EXPECT_EQ(parityRow(c.role, c.matchable, c.differences, "bmd"), c.row) << c.what;
}

// An empty path means that no folder is chosen and has texts of its own; a chosen path is shown
// unchanged.
TEST(BackupPairingRules, BackupFolderTexts) {
    EXPECT_EQ(remoteFolderPathText(""), "Not chosen — no shared folder assumed");
    EXPECT_EQ(remoteFolderPathText("/mnt/show"), "/mnt/show");
    EXPECT_TRUE(remoteFolderHelpText("").startsWith("Without a shared folder, the backup looks"));
    EXPECT_EQ(remoteFolderHelpText("/mnt/show"),
              "Point this at the backup machine's show folder as you see it (e.g. the share mounted at "
              "/mnt/Backup_Machine/Show_Folder). ORVELO checks it for missing media and copies files into it keeping "
              "the folder structure below the show root.");
}

// A plain prefix test is not enough: "/home/op2" begins with "/home/op" but lies outside it, so
// the match has to end at a slash or at the end of the path. A home of "/" is the other edge,
// since adding a slash to it would look for "//" and miss "/anything". An empty path is inside
// nothing.
TEST(BackupPairingRules, InsideHomeStopsAtTheFolderBoundary) {
    const std::vector<std::tuple<QString, QString, bool>> cases{
        {"/home/op", "/home/op", true},
        {"/home/op/", "/home/op", true},
        {"/home/op/Show", "/home/op", true},
        {"/home/op2", "/home/op", false},
        {"/home/op2/Show", "/home/op", false},
        {"/mnt/Backup/Show", "/home/op", false},
        {"", "/home/op", false},
        {"/anything", "/", true},
    };
    for (const auto& [path, home, inside] : cases)
        EXPECT_EQ(isInsideHome(path, home), inside) << path.toStdString() << " in " << home.toStdString();
}

TEST(BackupPairingRules, MediaStatusTexts) {
    // A report already received is still shown after the link is lost, and with nothing missing it
    // keeps the neutral colour.
    EXPECT_EQ(backupReportFace(true, 12, 0, SyncLinkState::lost),
              (TonedText{"12 found · 0 missing — reported by the backup", Tone::secondary}));
    // A single missing file would be enough for orange. The counts are written without a thousands
    // separator.
    EXPECT_EQ(backupReportFace(true, 1000, 3, SyncLinkState::connected),
              (TonedText{"1000 found · 3 missing — reported by the backup", Tone::orange}));
    EXPECT_EQ(backupReportFace(false, 0, 0, SyncLinkState::connected),
              (TonedText{"waiting for the backup's report…", Tone::secondary}));
    // Until a report has come the counts are ignored, here 5 and 5, and the link state alone
    // chooses between waiting and not connected.
    EXPECT_EQ(backupReportFace(false, 5, 5, SyncLinkState::connecting),
              (TonedText{"backup not connected", Tone::secondary}));

    // Before a scan the counts mean nothing, so 4 found and 4 missing still read as not scanned.
    EXPECT_EQ(scanStatusText(false, 4, 4), "Not scanned yet");
    EXPECT_EQ(scanStatusText(true, 12345, 0), "12345 found · 0 missing");
    EXPECT_EQ(scanStatusFace(true, 3, 1), (TonedText{"3 found · 1 missing", Tone::orange}));
    EXPECT_EQ(scanStatusFace(true, 3, 0).tone, Tone::secondary);
    // The colour follows the same rule: 2 missing would be orange, but not before a scan has run.
    EXPECT_EQ(scanStatusFace(false, 0, 2).tone, Tone::secondary);
}

// The first argument counts finished files, and the text names the one in progress, one further
// on: 0 of 10 done reads 1/10. After the last file 10 + 1 would read 11/10, so the number is held
// at the total.
TEST(BackupPairingRules, CopyCounterNeverPassesTheTotal) {
    EXPECT_EQ(copyingText(0, 10), "copying 1/10");
    EXPECT_EQ(copyingText(9, 10), "copying 10/10");
    EXPECT_EQ(copyingText(10, 10), "copying 10/10");
}

// The arguments are whether a copy is running, whether a scan has run and how many files are
// missing; the results are scan, copy missing and replace all. Only the middle button depends on
// the count, so 0 missing turns it off alone. A running copy turns off all three, even with 2
// files missing.
TEST(BackupPairingRules, MediaButtons) {
    EXPECT_EQ(mediaButtons(false, false, 0), (MediaButtons{true, false, true}));
    EXPECT_EQ(mediaButtons(false, true, 0), (MediaButtons{true, false, true}));
    EXPECT_EQ(mediaButtons(false, true, 2), (MediaButtons{true, true, true}));
    EXPECT_EQ(mediaButtons(true, true, 2), (MediaButtons{false, false, false}));
}

}  // namespace
}  // namespace orvelo
