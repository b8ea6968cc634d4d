// The web render targets and the re-cue of a loaded web row after a raster change, and the
// notification handlers and value observers the keyboard layer carries, over a real engine.

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "HeldConversion.h"
#include "Patience.h"
#include "TransportWorld.h"
#include "mainwindow/transport/ShortcutSubscriptions.h"
#include "mainwindow/transport/WebRowRecue.h"
#include "tools/transcode/TranscodeManager.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

// Drives two helpers of the transport against a playlist, player and engine held by the test
// world. The first half asks the preloader which web pages should be rendered, and has a loaded
// page cued again, with play resuming after a delay on the world's clock. The second half calls
// the subscription handlers, changes settings or lets a transcode finish, then reads the effects
// from a list of hook calls, the player, the log or the playlist. Several tests must finish
// loading or pre-rolling before they act, since what they check depends on what the engine holds
// at that moment.
constexpr auto kAddress = "https://example.org/scores";

class WebRows : public testing::Test {
protected:
    test::TransportWorld world;
    WebRowRecue recue{world.context(), *world.playPause, *world.preloader};

    // A page that could not be added is recorded as a failure and returned as −1. The test is not
    // stopped here, so later steps may run with that index.
    int addPage(const QString& address = QString::fromLatin1(kAddress)) {
        const std::optional<int> index = world.playlist.addWebPage(address);
        EXPECT_TRUE(index.has_value());
        return index.value_or(-1);
    }
    // Making the row current is what starts its load; the wait then goes by the row's file path.
    // The index must be a valid one, as it is used directly on the list.
    void makeCurrentAndLoad(int index) {
        world.playlist.setCurrentIndex(index);
        ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[index].filePath()));
    }
};

TEST_F(WebRows, NothingIsRenderedWhileNoFileIsLoaded) {
    const int page = addPage();
    // Set before the index changes, so that the page becomes current without being loaded. The
    // playlist then has a current page while the engine has no file, the state under test.
    world.state.setCppHandledTransition(page);
    world.playlist.setCurrentIndex(page);
    const auto [current, next] = world.preloader->webRenderTargets();
    EXPECT_FALSE(current.has_value());
    EXPECT_FALSE(next.has_value());
}

TEST_F(WebRows, AClipFollowedByAPageNamesOnlyThePageWithItsKeyAndAddress) {
    PlaylistItem row = clipRow(transportClip());
    // The row plays on into the next one, which makes the page below it a candidate for rendering
    // ahead.
    row.autoplayNext = true;
    world.setRows({row});
    const int page = addPage();
    makeCurrentAndLoad(0);
    const auto [current, next] = world.preloader->webRenderTargets();
    EXPECT_FALSE(current.has_value());
    ASSERT_TRUE(next.has_value());
    const PlaylistItem& pageRow = world.playlist.items()[page];
    // A target carries the row's id, the file path it is loaded by and the web address to render;
    // all three must match.
    EXPECT_EQ(*next, (WebRenderCoordinator::Target{pageRow.id, pageRow.filePath(), QString::fromLatin1(kAddress)}));
}

TEST_F(WebRows, APageWithoutAnAddressHasNoRenderer) {
    PlaylistItem row = clipRow(transportClip());
    row.autoplayNext = true;
    world.setRows({row});
    const int page = addPage();
    PlaylistItem blank = world.playlist.items()[page];
    // Only the address is taken away. The page still follows an autoplaying clip, so the missing
    // target can come from nothing but the address.
    blank.webURLString = QString();
    world.playlist.updateItem(blank);
    makeCurrentAndLoad(0);
    EXPECT_FALSE(world.preloader->webRenderTargets().second.has_value());
}

TEST_F(WebRows, OnlyTheLoadedCurrentPageIsRecued) {
    EXPECT_FALSE(recue.recueLoadedWebRowForNewRaster()) << "no current row";
    world.setRows({clipRow(transportClip())});
    const int page = addPage();
    makeCurrentAndLoad(0);
    EXPECT_FALSE(recue.recueLoadedWebRowForNewRaster()) << "a clip row";
    // Marks the change of row as already handled, so the engine keeps the clip while the page
    // becomes current. The last check of the test confirms that the clip is still loaded.
    world.state.setCppHandledTransition(page);
    world.playlist.setCurrentIndex(page);
    EXPECT_FALSE(recue.recueLoadedWebRowForNewRaster()) << "a page the engine does not hold";
    EXPECT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
}

TEST_F(WebRows, APlayingPageIsRecuedAndPlaysOnAfterTheDelay) {
    world.setRows({clipRow(transportClip())});
    const int page = addPage();
    makeCurrentAndLoad(page);
    ASSERT_TRUE(world.player->play());
    world.settle();
    // The player's state is brought up to date after play has started and before the re-cue, whose
    // log line then reports the page as playing.
    world.player->updatePlaybackState();
    log::Recorder recorder;
    ASSERT_TRUE(recue.recueLoadedWebRowForNewRaster());
    world.settle();
    const std::string name = world.playlist.items()[page].displayName.toStdString();
    EXPECT_TRUE(
        recorder.contains("[WEB] output format changed — re-cueing loaded web row " + name + " (was playing: YES)"));
    EXPECT_TRUE(world.player->isFileLoaded());
    // The page is loaded again but stands still until the world's clock moves on; the 110 ms below
    // carry it past the delay.
    EXPECT_FALSE(world.engineRolling());
    world.advance(milliseconds(110));
    EXPECT_TRUE(world.engineRolling());
}

TEST_F(WebRows, ARecuedPageDoesNotPlayOnWhenAnotherRowTookOverMeanwhile) {
    world.setRows({clipRow(transportClip())});
    const int page = addPage();
    makeCurrentAndLoad(page);
    ASSERT_TRUE(world.player->play());
    world.settle();
    world.player->updatePlaybackState();
    ASSERT_TRUE(recue.recueLoadedWebRowForNewRaster());
    // The clip takes over before the delay has run out. The pending play belonged to the page and
    // must not start the clip.
    makeCurrentAndLoad(0);
    world.advance(milliseconds(110));
    EXPECT_FALSE(world.engineRolling());
}

// Builds the subscriptions with hooks that write a word into a list, so a test can check which
// were called and in what order. The hooks capture the fixture, and the list is declared before
// the subscriptions, so it exists before a hook can run and outlives them.
class Subscriptions : public testing::Test {
protected:
    test::TransportWorld world;
    test::HeldConversion conversion;
    TranscodeManager transcode{nullptr, conversion.conversion()};
    QStringList calls;
    ShortcutSubscriptions subscriptions{world.context(), *world.preloader, transcode, hooks()};

    ShortcutSubscriptionHooks hooks() {
        return {[this] { calls << QStringLiteral("duplicate"); }, [this] { calls << QStringLiteral("add files"); },
                [this] { calls << QStringLiteral("rebind"); }, [this] { calls << QStringLiteral("auto-save"); }};
    }
};

TEST_F(Subscriptions, MenuNotificationsReachTheirMembersButABackupFollowingItsPrimaryAddsNoFiles) {
    subscriptions.orveloDuplicateSelectedClip();
    subscriptions.orveloAddWebPage();
    subscriptions.orveloAddFiles();
    world.becomeFollowingBackup();
    subscriptions.orveloAddFiles();
    // The list holds one "add files", from before the machine became a following backup. Adding a
    // web page leaves no entry, as none of the hooks stands for it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("duplicate"), QStringLiteral("add files")}));
}

TEST_F(Subscriptions, MuteAllTogglesTheUnprotectedChannels) {
    // The first call mutes and the second unmutes; channel 0 stands in for the others in both
    // checks.
    subscriptions.muteAllChannels();
    EXPECT_TRUE(world.player->audioChannelMuted()[0]);
    subscriptions.muteAllChannels();
    EXPECT_FALSE(world.player->audioChannelMuted()[0]);
}

TEST_F(Subscriptions, AnAppliedMirrorProjectReaimsThePreRollAndRebindsTheLinkedAudio) {
    PlaylistItem row = clipRow(transportClip());
    row.autoplayNext = true;
    world.setRows({row, clipRow(transportClip())});
    world.playlist.setCurrentIndex(0);
    ASSERT_TRUE(world.waitForLoaded(row.filePath()));
    // Lets the first pre-roll finish before recording starts, so that the [PRELOAD] lines found
    // later come from the re-aim.
    world.preloader->waitForPreRolls();
    log::Recorder recorder;
    subscriptions.orveloMirrorProjectApplied();
    world.advance(milliseconds(60));  // the re-aim follows the clear 0.05 s later
    EXPECT_FALSE(recorder.linesTagged("[PRELOAD]").empty());
    EXPECT_EQ(calls, QStringList{QStringLiteral("rebind")});
    // Waits for the new pre-roll too, so that none is still running when the fixture is taken
    // down.
    world.preloader->waitForPreRolls();
}

TEST_F(Subscriptions, EitherAutoSaveSettingReconfiguresTheTimerOnAChangeOnly) {
    world.settings.autoSaveEnabled.set(!world.settings.autoSaveEnabled.value());
    world.settings.autoSaveMinutes.set(world.settings.autoSaveMinutes.value() + 1);
    // Writes the value the setting already has. Three writes therefore lead to two calls, one for
    // each real change.
    world.settings.autoSaveMinutes.set(world.settings.autoSaveMinutes.value());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("auto-save"), QStringLiteral("auto-save")}));
}

TEST_F(Subscriptions, AFinishedTranscodesBadgeGoesAtTheOperatorsNextKey) {
    QTemporaryDir folder;
    QFile source(folder.filePath(QStringLiteral("A.mov")));
    // The file only has to exist: it stays empty, and the held conversion lets the test decide
    // when the job ends.
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    world.setRows({PlaylistItem(QUrl::fromLocalFile(source.fileName()), VideoFileInfo{})});
    transcode.setPlaylist(&world.playlist);
    transcode.setProject(world.project.get());
    transcode.start(world.playlist.items(), TranscodePreset::proResHQ, TranscodeResolution::original,
                    TranscodeFrameRate::original);
    ASSERT_TRUE(conversion.reportProgress(0.5));
    // While the job runs there is no key monitor. It appears when the job has finished and goes
    // with the first key press.
    EXPECT_FALSE(subscriptions.hasTranscodeBadgeMonitor());
    conversion.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transcode.isRunning(); }, test::kPatienceMs));
    ASSERT_TRUE(subscriptions.hasTranscodeBadgeMonitor());
    QWidget somewhere;
    // The key goes to a widget unrelated to the subscriptions, which shows that the monitor hears
    // keys across the whole application.
    QTest::keyClick(&somewhere, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_TRUE(transcode.recentlyCompletedIDs().isEmpty());
    EXPECT_FALSE(subscriptions.hasTranscodeBadgeMonitor());
}

TEST_F(Subscriptions, ANewReadingOfTheLoadedFileReachesTheCurrentRow) {
    world.setRows({clipRow(transportClip())});
    world.playlist.setCurrentIndex(0);
    ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
    PlaylistItem stale = world.playlist.items()[0];
    stale.fileInfoVersion = QStringLiteral("stale");
    world.playlist.updateItem(stale);
    // Taken from the player and not from the row, which now says "stale". The wait below therefore
    // ends only when a second reading has arrived, and the row must then carry its version.
    const QString before = world.player->fileInfo().fileInfoVersion;
    // The same file read again: the loaded flag stays set, only the reading is new.
    ASSERT_TRUE(world.player->loadVideoFile(stale.filePath()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player->fileInfo().fileInfoVersion != before; }, 10'000));
    EXPECT_EQ(world.playlist.items()[0].fileInfoVersion, world.player->fileInfo().fileInfoVersion);
}

}  // namespace
}  // namespace orvelo
