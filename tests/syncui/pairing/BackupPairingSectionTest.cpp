// The "Pairing" section over one machine's real mirror and media work, the link's state set
// by the test: which rows show by role and link state, the peer build's warnings with the
// open project's rows, the backup folder's choice and clearing, the backup's report, and the
// section's look on both machines.

#include "PairingWorld.h"

#include "settingsui/MiddleElidedLabel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace orvelo {
namespace {

using test::PairingWorld;

// Only used to check that rows are hidden: parityText can stay hidden on a connected link too, so
// the list would not hold as a check that rows are shown.
const QStringList kPeerRows{"peerBuild", "peerOutputLine", "parityText"};
// These rows need no link: the Primary shows them while still searching. clearFolder is left out
// because it also depends on a folder being set.
const QStringList kPrimaryRows{"folderPath", "chooseFolder", "folderHelp"};

// Runs the side's own settle first and then the Qt events still queued on this thread, so that
// what was posted to the section is handled before a test reads its rows.
void settle(PairingWorld& world) {
    world.side.settle();
    QCoreApplication::processEvents();
}

// Works on a copy of the list and sets it back whole. The file name comes from the current count,
// so the first row added to an empty list is clip0.mov; the file itself is not created here, and
// web rows get such a path too, since only their kind matters.
void addRow(PairingWorld& world, PlaylistItemKind kind, bool loopWithTransition) {
    QList<PlaylistItem> rows = world.side.world.playlist.items();
    PlaylistItem row(QUrl::fromLocalFile(world.side.path(QStringLiteral("Media/clip%1.mov").arg(rows.size()))));
    row.kind = kind;
    row.isLooping = loopWithTransition;
    // The loop warning is about a lost transition, so the row needs a transition as well as the
    // loop flag.
    if (loopWithTransition) row.transitionType = TransitionType::crossfade;
    rows.append(row);
    world.side.world.playlist.setItems(rows);
}

// One section goes through searching, connected without a build, builds 300, 301 and 317, and then
// lost, so each step also checks that rows shown earlier go away again.
TEST(BackupPairingSection, PrimaryRowsFollowTheLink) {
    PairingWorld world(SyncRole::primary);
    world.engine.setLinkState(SyncLinkState::searching);
    EXPECT_EQ(world.text("role"), "PRIMARY");
    EXPECT_EQ(world.text("peerName"), "Peer Mac");
    EXPECT_EQ(world.text("linkText"), "Searching…");
    for (const QString& row : kPeerRows) EXPECT_FALSE(world.shows(row)) << row.toStdString();
    for (const QString& row : kPrimaryRows) EXPECT_TRUE(world.shows(row)) << row.toStdString();
    EXPECT_EQ(world.find<MiddleElidedLabel>("folderPath")->text(), "Not chosen — no shared folder assumed");
    EXPECT_FALSE(world.shows("clearFolder"));
    EXPECT_FALSE(world.shows("ownMachineWarning"));
    EXPECT_TRUE(world.shows("reportText"));
    EXPECT_EQ(world.text("reportText"), "backup not connected");
    EXPECT_FALSE(world.shows("scanText"));
    EXPECT_FALSE(world.shows("copyBar"));
    EXPECT_TRUE(world.shows("unpair"));

    // Connected, but the peer's hello has not arrived: still no peer rows.
    world.engine.setLinkState(SyncLinkState::connected);
    EXPECT_EQ(world.text("linkText"), "Connected");
    EXPECT_EQ(world.text("reportText"), "waiting for the backup's report…");
    EXPECT_FALSE(world.shows("peerBuild"));

    // The link was already connected, so the build's arrival alone opens the peer rows. The output
    // line shows a dash until the peer's output kind is known, and then a device name in place of
    // the code "bmd".
    world.engine.setPeerBuild(300);
    EXPECT_TRUE(world.shows("peerBuild"));
    EXPECT_EQ(world.text("peerBuild"), "300");
    EXPECT_TRUE(world.shows("peerOutputLine"));
    EXPECT_EQ(world.text("peerOutputLine"), "—");
    EXPECT_FALSE(world.shows("peerOutputDetail"));
    EXPECT_FALSE(world.shows("parityText"));
    world.engine.setPeerOutputKind("bmd");
    EXPECT_EQ(world.text("peerOutputLine"), "DeckLink");

    // The seek warning depends on the build alone; the others on the project's rows too.
    EXPECT_EQ(world.text("seekWarning"), "Build 300 seeks one frame early. Update both.");
    EXPECT_TRUE(world.shows("seekWarning"));
    EXPECT_FALSE(world.shows("webWarning"));
    EXPECT_FALSE(world.shows("loopWarning"));
    world.side.world.attach();
    addRow(world, PlaylistItemKind::web, false);
    addRow(world, PlaylistItemKind::clip, true);
    // The rows changed while link and build stayed the same, so the test asks for the redraw
    // itself before it reads the warnings.
    world.section->redraw();
    EXPECT_TRUE(world.shows("webWarning"));
    EXPECT_EQ(world.text("webWarning"), "Backup build 300 can't show web pages. Update it.");
    EXPECT_TRUE(world.shows("loopWarning"));
    world.screenshot("pairing-primary-old-peer");

    // Build 300 still raised the web warning and 301 must not, which fixes that limit exactly. The
    // seek warning holds at 301 and is gone at 317; the test leaves open where in between it ends.
    world.engine.setPeerBuild(301);
    EXPECT_FALSE(world.shows("webWarning"));
    EXPECT_TRUE(world.shows("seekWarning"));
    world.engine.setPeerBuild(317);
    for (const char* warning : {"webWarning", "seekWarning", "loopWarning"})
        EXPECT_FALSE(world.shows(warning)) << warning;

    // A lost link hides the peer's rows whatever the build.
    world.engine.setLinkState(SyncLinkState::lost);
    EXPECT_EQ(world.text("linkText"), "LINK LOST");
    for (const QString& row : kPeerRows) EXPECT_FALSE(world.shows(row)) << row.toStdString();
    EXPECT_EQ(world.text("reportText"), "backup not connected");
}

TEST(BackupPairingSection, BackupShowsNoFolderOrMediaRows) {
    PairingWorld world(SyncRole::backup);
    world.side.world.attach();
    addRow(world, PlaylistItemKind::web, false);
    addRow(world, PlaylistItemKind::clip, true);
    world.engine.setLinkState(SyncLinkState::connected);
    // Build 250 is below 300, which raised all three warnings on the Primary with the same two
    // kinds of row, so the role alone accounts for the web warning being hidden below.
    world.engine.setPeerBuild(250);
    EXPECT_EQ(world.text("role"), "BACKUP");
    for (const QString& row : kPrimaryRows) EXPECT_FALSE(world.shows(row)) << row.toStdString();
    for (const char* row : {"clearFolder", "ownMachineWarning", "reportText", "scanText", "copyBar"})
        EXPECT_FALSE(world.shows(row)) << row;
    // The web warning speaks of the Backup's build: never shown on the Backup.
    EXPECT_FALSE(world.shows("webWarning"));
    EXPECT_TRUE(world.shows("seekWarning"));
    EXPECT_TRUE(world.shows("loopWarning"));
    EXPECT_EQ(world.text("loopWarning"), "Build 250 loops without the transition. Update both.");
    EXPECT_TRUE(world.shows("unpair"));
    world.screenshot("pairing-backup-old-peer");
}

TEST(BackupPairingSection, ChoosingAndClearingTheBackupFolder) {
    PairingWorld world(SyncRole::primary);
    world.side.world.attach();
    world.side.world.addClips({"a.mov"});
    world.side.world.linkUp();
    // Later counts are compared with this one and not with a fixed number, since linking up may
    // push more than once.
    const size_t pushesAtLinkUp = world.side.world.pushes().size();
    ASSERT_GE(pushesAtLinkUp, 1u);

    ASSERT_TRUE(world.click("chooseFolder"));
    // Asserted because front() needs an entry. The reference taken from it is read only before the
    // next click, as a further request may move the stored ones.
    ASSERT_EQ(world.chooser.requests.size(), 1u);
    const FileChooserRequest& request = world.chooser.requests.front();
    EXPECT_EQ(request.title, "Choose the show folder on the backup machine");
    EXPECT_TRUE(request.folder);
    EXPECT_EQ(request.message,
              "Navigate to the backup machine's show folder as this machine sees it (a mounted "
              "network share, or any reachable path).");
    // An empty answer stands for a cancelled dialog: the setting stays empty and no push goes out.
    world.chooser.answer(std::nullopt);
    EXPECT_EQ(world.settings.syncRemoteShowFolderPath.value(), "");
    EXPECT_EQ(world.side.world.pushes().size(), pushesAtLinkUp);

    // A chosen folder: stored, the media check starts over and the unchanged project goes out again.
    const QString share = world.side.path("mnt/Backup/Show");
    ASSERT_TRUE(world.click("chooseFolder"));
    world.chooser.answer(share);
    settle(world);
    EXPECT_EQ(world.settings.syncRemoteShowFolderPath.value(), share);
    EXPECT_EQ(world.side.world.pushes().size(), pushesAtLinkUp + 1);
    EXPECT_EQ(world.find<MiddleElidedLabel>("folderPath")->text(), share);
    EXPECT_TRUE(world.shows("clearFolder"));
    EXPECT_TRUE(world.text("folderHelp").startsWith("Point this at the backup machine's show folder"));
    EXPECT_FALSE(world.shows("ownMachineWarning"));
    // With a folder set, this machine's own check of that folder takes the place of the backup's
    // report; the two lines are not shown together.
    EXPECT_FALSE(world.shows("reportText"));
    EXPECT_TRUE(world.shows("scanText"));
    // The new push offers the project's files again and the folder is checked at once; none
    // of these rows' files exists, so none is missing.
    EXPECT_EQ(world.text("scanText"), "0 found · 0 missing");
    EXPECT_TRUE(world.find<QAbstractButton>("scan")->isEnabled());
    // With 0 missing there is nothing for this button to copy, while replacing everything does not
    // depend on the missing count.
    EXPECT_FALSE(world.find<QAbstractButton>("copyMissing")->isEnabled());
    EXPECT_TRUE(world.find<QAbstractButton>("replaceAll")->isEnabled());

    // A folder in this user's home is this machine's own; a sibling of the home is not.
    for (const auto& [path, own] : std::vector<std::pair<QString, bool>>{
             {world.home, true}, {world.home + "/Show", true}, {world.home + "2", false}, {share, false}}) {
        // The path ending in "2" begins with the same characters as the home folder but lies
        // beside it, so a plain text prefix comparison would fail here. The warning is read
        // straight after the answer, without settling, and must also go away again after a folder
        // that raised it.
        ASSERT_TRUE(world.click("chooseFolder"));
        world.chooser.answer(path);
        EXPECT_EQ(world.shows("ownMachineWarning"), own) << path.toStdString();
    }
    world.screenshot("pairing-primary-folder");

    // Counted anew, because the choices in the loop may have pushed as well. Clearing must add
    // nothing to it, unlike choosing a folder, which sent the project again.
    const size_t pushesBeforeClear = world.side.world.pushes().size();
    ASSERT_TRUE(world.click("clearFolder"));
    settle(world);
    EXPECT_EQ(world.settings.syncRemoteShowFolderPath.value(), "");
    EXPECT_FALSE(world.shows("clearFolder"));
    EXPECT_TRUE(world.shows("reportText"));
    EXPECT_FALSE(world.shows("scanText"));
    EXPECT_EQ(world.side.world.pushes().size(), pushesBeforeClear);
}

TEST(BackupPairingSection, TheBackupsReportWithoutASharedFolder) {
    PairingWorld world(SyncRole::primary);
    world.engine.setLinkState(SyncLinkState::connected);
    // No folder is set, so the line is built from the report's two lists: three names found and
    // none missing here, then one found and two missing in the second report.
    world.side.media.handleResolvedReport({"Show", {"A", "B", "C"}, {}});
    settle(world);
    EXPECT_EQ(world.text("reportText"), "3 found · 0 missing — reported by the backup");
    // Kept from the report with nothing missing, so that the last check can show that orange is a
    // real change and not the label's usual colour.
    const QColor calm = world.find<QLabel>("reportText")->palette().color(QPalette::WindowText);
    world.side.media.handleResolvedReport({"Show", {"A"}, {"B", "C"}});
    settle(world);
    EXPECT_EQ(world.text("reportText"), "1 found · 2 missing — reported by the backup");
    EXPECT_EQ(world.find<QLabel>("reportText")->palette().color(QPalette::WindowText), toneColor(Tone::orange));
    EXPECT_NE(calm, toneColor(Tone::orange));
}

TEST(BackupPairingSection, UnpairAndReplaceAllAskFirst) {
    PairingWorld world(SyncRole::primary);
    // Set directly, without the chooser: the Replace All button has to be visible and enabled to
    // be clicked, and its question names this path.
    world.settings.syncRemoteShowFolderPath.set(world.side.path("mnt/Show"));
    ASSERT_TRUE(world.click("unpair"));
    ASSERT_EQ(world.confirmations.requests.size(), 1u);
    EXPECT_EQ(world.confirmations.requests[0].title, "Unpair from Peer Mac?");
    EXPECT_EQ(world.confirmations.requests[0].message,
              "Both machines forget this pairing. To work as a pair again, pair them anew and compare the code on "
              "both screens.");
    EXPECT_EQ(world.confirmations.requests[0].confirmText, "Unpair");
    // Declining must leave the section usable, since the next click goes to the same one. The
    // request count then rises from 1 to 2, so each button asks exactly once.
    ASSERT_TRUE(world.confirmations.answer(false));

    ASSERT_TRUE(world.click("replaceAll"));
    ASSERT_EQ(world.confirmations.requests.size(), 2u);
    EXPECT_EQ(world.confirmations.requests[1].title, "Replace all media on the backup?");
    EXPECT_EQ(world.confirmations.requests[1].message, "Every file the project uses is copied into “" +
                                                           world.side.path("mnt/Show") +
                                                           "”, overwriting the backup's files of the same name there.");
    EXPECT_EQ(world.confirmations.requests[1].confirmText, "Replace All");
    ASSERT_TRUE(world.confirmations.answer(false));
}

}  // namespace
}  // namespace orvelo
