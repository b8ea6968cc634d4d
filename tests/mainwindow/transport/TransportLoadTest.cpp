// Loading the current row when the playlist's current index changes: what the engine ends
// up holding, its parked frame and flags, the follow-ups on manual time and the log lines.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

#include "FakeWebRowRenderer.h"
#include "TestMedia.h"
#include "TransportWorld.h"
#include "log/Log.h"
#include "web/WebRenderCoordinator.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;
using test::transportClipAt;

// Moves the playlist's current index and checks what the index observer and the loader make of it:
// a full load, a mere index shift, an unload or a skipped change. The index change is handled at
// once, the engine finishes its load in real time, and the follow-ups (pre-roll, seek to 0,
// automatic start) run on the world's manual time. Pre-rolls also use a worker thread, which a
// test has to wait for before it reads their result. The recorder is usually created just before
// the step under test, so that earlier loads leave no lines in it.
class TransportLoad : public testing::Test {
protected:
    // Outlives the world's player, whose web renderers it makes.
    test::FakeRendererFleet webRenderers;
    test::TransportWorld world;

    QString path(const std::string& file) { return QString::fromStdString(file); }
    // Makes the row current through the index observer and waits for the engine's load.
    void makeCurrentAndLoad(int index) {
        // The observer starts the load from within this call. The wait compares the loaded path
        // with the row's own, so it also returns when the player already holds that file. A failed
        // ASSERT ends only this helper.
        world.playlist.setCurrentIndex(index);
        ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[index].filePath()));
    }
};

TEST_F(TransportLoad, AnIndexChangeLoadsTheNewRowWithItsLoopSettings) {
    PlaylistItem row = clipRow(transportClip());
    row.isLooping = true;
    row.inFrame = 5;
    row.outFrame = 20;
    world.setRows({row});
    log::Recorder recorder;
    makeCurrentAndLoad(0);

    EXPECT_TRUE(recorder.contains("[INDEX-CHANGE] Playlist index changed: -1 -> 0"));
    EXPECT_TRUE(recorder.contains("[LOAD] Load result: SUCCESS"));
    EXPECT_TRUE(recorder.contains("[LOAD] Setting looping to: YES"));
    // Looping is no auto mode: with both autoplay flags off there is no follow target to pre-roll.
    EXPECT_TRUE(
        recorder.contains("[LOAD] Not preloading next video - autoplayNext: false, autoplayFirst: false, "
                          "isLooping: true"));
    // The first load after start-up finds nothing loaded yet and skips the seek to 0.
    EXPECT_TRUE(
        recorder.contains("[LOAD] Player not ready for seek or reordering in progress, skipping initial seek to 0"));
    EXPECT_TRUE(world.player->isLooping());
    EXPECT_FALSE(world.engineRolling());
}

TEST_F(TransportLoad, SameNamedFilesInTwoFoldersAreDifferentClips) {
    const std::string folder = engine::test::scratchFolder();
    // Both files are called clip.mov and differ only in their folder, so a comparison by file name
    // would take the second row for the clip already loaded.
    const std::string first = transportClipAt(folder + "/camera A", "clip.mov");
    const std::string second = transportClipAt(folder + "/camera B", "clip.mov");
    world.setRows({clipRow(first), clipRow(second)});
    makeCurrentAndLoad(0);

    log::Recorder recorder;
    makeCurrentAndLoad(1);
    EXPECT_EQ(world.player->getCurrentFilePath(), path(second));
    EXPECT_FALSE(recorder.contains("[INDEX-CHANGE] Player already on this clip — index shift only, no reload"));
}

TEST_F(TransportLoad, ARowOfTheFileAlreadyLoadedIsAnIndexShiftOnly) {
    const std::string clip = transportClip();
    PlaylistItem looping = clipRow(clip);
    looping.isLooping = true;
    world.setRows({looping, clipRow(clip)});
    makeCurrentAndLoad(0);
    ASSERT_TRUE(world.player->isLooping());
    log::Recorder recorder;
    // Both rows name the same path, so no load follows and the result can be read without a wait.
    // The looping flag still has to be taken from the new row, here from on to off.
    world.playlist.setCurrentIndex(1);
    EXPECT_TRUE(recorder.contains("[INDEX-CHANGE] Player already on this clip — index shift only, no reload"));
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS"));
    EXPECT_FALSE(world.player->isLooping()) << "the clip on air now plays as its new row says";
}

TEST_F(TransportLoad, AnIndexNamingNoRowUnloadsTheEngine) {
    const std::string clip = transportClip();
    world.setRows({clipRow(clip)});
    makeCurrentAndLoad(0);
    log::Recorder recorder;
    world.playlist.setCurrentIndex(-1);
    // An index of -1 gives no row and so no path, which counts as a different file and leads to
    // the unload.
    EXPECT_TRUE(recorder.contains("[INDEX-CHANGE] Different file detected (loaded=" + clip +
                                  " vs new=nil), loading current item"));
    EXPECT_TRUE(recorder.contains("[LOAD] No current item, unloading file"));
    EXPECT_FALSE(world.player->isFileLoaded());
}

// The player keeps the path after an unload, so comparing paths alone would mistake this for an
// index shift and leave the engine empty. Whether a file is loaded has to be asked as well.
TEST_F(TransportLoad, ARowOfTheFileLastUnloadedIsLoadedAgain) {
    const std::string clip = transportClip();
    world.setRows({clipRow(clip)});
    makeCurrentAndLoad(0);
    world.playlist.setCurrentIndex(-1);  // the engine still names the file it unloaded
    ASSERT_FALSE(world.player->isFileLoaded());
    log::Recorder recorder;
    makeCurrentAndLoad(0);
    EXPECT_TRUE(recorder.contains("[LOAD] Load result: SUCCESS"));
}

TEST_F(TransportLoad, AnUnavailableRowUnloadsAndSaysWhyAfterTheUnload) {
    world.setRows({clipRow(transportClip()), clipRow(engine::test::scratchFolder() + "/gone.mov")});
    makeCurrentAndLoad(0);
    world.playlist.setCurrentIndex(1);
    // Read without a wait: an unavailable row is unloaded within the index change itself.
    EXPECT_FALSE(world.player->isFileLoaded());
    EXPECT_EQ(world.player->errorMessage(),
              QStringLiteral("File unavailable — check that the source drive is mounted."));
    // Goes past the 210 ms in which other tests here see the follow-ups run, to show that none of
    // them clears the message.
    world.advance(milliseconds(300));
    EXPECT_TRUE(world.player->errorMessage().has_value());
}

TEST_F(TransportLoad, ReactivatingTheCurrentRowDoesNotStopTheNextIndexChangeFromLoading) {
    const std::string folder = engine::test::scratchFolder();
    const std::string first = transportClipAt(folder + "/reactivate", "first.mov");
    const std::string second = transportClipAt(folder + "/reactivate", "second.mov");
    world.setRows({clipRow(first), clipRow(second)});
    world.activation->handleDoubleClick(0);
    world.settle();
    // An activation cues the row itself and has the observer leave that index change alone. Here
    // no change follows, so nothing may be left behind that would make the observer skip the next
    // one.
    world.activation->handleDoubleClick(0);  // the index does not change
    ASSERT_EQ(world.player->getCurrentFilePath(), path(first));

    // Some other member moves the current row without loading it itself.
    makeCurrentAndLoad(1);
    EXPECT_EQ(world.player->getCurrentFilePath(), path(second));
}

TEST_F(TransportLoad, AHandledTransitionIsSkippedOnceAndTheNextChangeLoads) {
    const std::string folder = engine::test::scratchFolder();
    const std::string first = transportClipAt(folder + "/handled", "first.mov");
    const std::string second = transportClipAt(folder + "/handled", "second.mov");
    world.setRows({clipRow(first), clipRow(second), clipRow(first)});
    makeCurrentAndLoad(0);
    log::Recorder recorder;
    // Announces that the change to index 1 is dealt with elsewhere, so the observer must not load
    // for it.
    world.state.setCppHandledTransition(1);
    world.playlist.setCurrentIndex(1);
    EXPECT_EQ(recorder.linesTagged("[INDEX-CHANGE]").size(), 2u);
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS"));
    // The current row and the loaded file now differ, as the mark asked; the mark itself is used
    // up.
    EXPECT_EQ(world.player->getCurrentFilePath(), path(first));
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
    makeCurrentAndLoad(2);  // same file as loaded: index shift
    // The same change to index 1 as before, now without a mark, so it loads the second file.
    world.playlist.setCurrentIndex(1);
    ASSERT_TRUE(world.waitForLoaded(path(second)));
}

// One way for a start-in-black row to arrive, with the two results expected of it.
struct StartInBlackCase {
    const char* name;
    bool autoPlayOnLoad;
    // Passed to the loader: true when the row was reached by auto-follow and not loaded by the
    // operator.
    bool isAutoNextArrival;
    // Whether a cue-black line is logged once a frame has been shown.
    bool arrivesBlack;
    // Whether the engine is rolling 210 ms after the load has settled.
    bool starts;
};

// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const StartInBlackCase& c, std::ostream* out) { *out << c.name; }

class StartInBlackLoad : public TransportLoad, public testing::WithParamInterface<StartInBlackCase> {};

TEST_P(StartInBlackLoad, ArrivesBlackOrShowsItsPictureAsTheSettingAndTheWayItCameSay) {
    const StartInBlackCase& c = GetParam();
    world.settings.autoPlayOnLoad.set(c.autoPlayOnLoad);
    PlaylistItem row = clipRow(transportClip());
    row.startInBlack = true;
    world.setRows({row});
    // Without this mark the observer would load the row too, as an operator's load, and hide the
    // effect of the argument given to the loader below.
    world.state.setCppHandledTransition(0);  // the load below is the only one
    world.playlist.setCurrentIndex(0);
    log::Recorder recorder;
    world.loader->loadCurrentItem(c.isAutoNextArrival);
    ASSERT_TRUE(world.waitForLoaded(row.filePath()));
    // A load shows no picture of its own: the engine's cue-black request waits for the first
    // frame shown, here a frame seek while stopped.
    ASSERT_TRUE(world.player->seekToFrame(3));
    world.settle();
    EXPECT_EQ(!recorder.linesTagged("[CUE-BLACK]").empty(), c.arrivesBlack);
    // Brackets the automatic start: not yet at 190 ms, and at 210 ms only in the case that expects
    // it.
    world.advance(milliseconds(190));
    EXPECT_FALSE(world.engineRolling());
    world.advance(milliseconds(20));
    EXPECT_EQ(world.engineRolling(), c.starts);
}

// In these cases a row arrives black exactly when it does not start by itself. Only the operator's
// load with the setting on shows the picture and plays; an auto-follow arrival stays black even
// with the setting on.
INSTANTIATE_TEST_SUITE_P(Cases, StartInBlackLoad,
                         testing::Values(StartInBlackCase{"OperatorLoadWithoutAutoPlay", false, false, true, false},
                                         StartInBlackCase{"OperatorLoadWithAutoPlay", true, false, false, true},
                                         StartInBlackCase{"AutoFollowArrivalWithAutoPlay", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportLoad, AutoPlayStartsAtTheCueFrameAndAnInBeyondTheFileLandsOnTheLastFrame) {
    world.settings.autoPlayOnLoad.set(true);
    PlaylistItem row = clipRow(transportClip());
    // The in point of 250 lies beyond the 50 frames, so the cue frame is held to 49, the last one.
    row.inFrame = 250;
    world.setRows({row});
    makeCurrentAndLoad(0);
    // Created after the load, so the play line can only come from the follow-up that runs while
    // time advances.
    log::Recorder recorder;
    world.advance(milliseconds(210));
    EXPECT_TRUE(recorder.contains("[PLAY] === VideoPlayer.play() called ==="));
    EXPECT_GE(world.engineFrame(), 49);
}

TEST_F(TransportLoad, FollowUpsRunPreRollFirstThenSeekThenStart) {
    const std::string folder = engine::test::scratchFolder();
    const std::string first = transportClipAt(folder + "/order", "first.mov");
    const std::string second = transportClipAt(folder + "/order", "second.mov");
    world.settings.autoPlayOnLoad.set(true);
    PlaylistItem auto1 = clipRow(first);
    auto1.autoplayNext = true;
    // The row at index 1 follows on to index 2, so the pre-roll expected below is for the second
    // file, although that file is also the one loaded first.
    world.setRows({clipRow(second), auto1, clipRow(second)});
    makeCurrentAndLoad(0);  // something is loaded, so the next load seeks to 0

    log::Recorder recorder;
    world.playlist.setCurrentIndex(1);
    EXPECT_TRUE(recorder.contains("[LOAD] Current item has an auto mode enabled, preloading target after the load"));
    ASSERT_TRUE(world.waitForLoaded(auto1.filePath()));
    world.advance(milliseconds(210));
    const std::vector<std::string> lines = recorder.lines();
    // Gives the index of the first line that begins with the prefix, or the number of lines when
    // there is none.
    const auto position = [&](const std::string& prefix) {
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return found - lines.begin();
    };
    // The pre-roll is handed to its worker first; it reaches the engine there.
    const auto preRoll = position("[PRELOAD] Starting background preload for: " + test::fileNameOf(second));
    const auto seek = position("[SEEK] Seek to 0.000000s requested");
    const auto play = position("[PLAY] === VideoPlayer.play() called ===");
    EXPECT_LT(preRoll, seek);
    EXPECT_LT(seek, play);
    // A missing line would have the position lines.size(). With play below that, and preRoll <
    // seek < play, all three lines are proved to exist.
    EXPECT_LT(play, std::ssize(lines));
    // The pre-roll was only handed over so far; its result line is written by the worker and could
    // still be missing without this wait.
    world.preloader->waitForPreRolls();
    EXPECT_TRUE(
        recorder.contains("[PRELOAD] PlaylistView:550 - Preload result: SUCCESS for " + test::fileNameOf(second)));
}

TEST_F(TransportLoad, ALoadAimsTheWebRenderersAtAWebFollowTarget) {
    PlaylistItem row = clipRow(transportClip());
    row.autoplayNext = true;
    world.setRows({row});
    // The page is added behind the clip, which makes it the target of the clip's auto-follow.
    const std::optional<int> page = world.playlist.addWebPage(QStringLiteral("https://example.org/scores"));
    ASSERT_TRUE(page.has_value());
    // Set before the load, because the load is what creates the renderer; the fake fleet then
    // records its target and its starts.
    world.player->webRenderer().setRendererFactory(webRenderers.factory());
    makeCurrentAndLoad(0);
    ASSERT_EQ(webRenderers.made().size(), 1u) << "the current row is a clip; only the follow target is a web row";
    const test::FakeRendererRecord& renderer = *webRenderers.made().front();
    // The target carries the row's id, its path and the page's address, and the renderer is
    // started once and kept running.
    EXPECT_EQ(renderer.target,
              (WebRenderCoordinator::Target{world.playlist.items()[*page].id, world.playlist.items()[*page].filePath(),
                                            QStringLiteral("https://example.org/scores")}));
    EXPECT_EQ(renderer.starts, 1);
    EXPECT_FALSE(renderer.stopped);
}

TEST_F(TransportLoad, AnEditOfTheFollowTargetReaimsThePreRollOrSaysThereIsNone) {
    const std::string clip = transportClip();
    PlaylistItem row = clipRow(clip);
    row.autoplayNext = true;
    world.setRows({row, clipRow(clip)});
    makeCurrentAndLoad(0);
    log::Recorder recorder;
    // The refresh is put off by 50 ms: nothing is logged right after the call, and 60 ms of manual
    // time is enough to bring it about.
    world.preloader->refreshAutoNextPreload();
    EXPECT_FALSE(recorder.contains("[PRELOAD] Current index: 0, Next index: 1"));  // re-aimed 0.05 s later
    world.advance(milliseconds(60));
    world.preloader->waitForPreRolls();
    EXPECT_TRUE(recorder.contains("[PRELOAD] Current index: 0, Next index: 1"));
    const std::vector<std::string> preRolls = recorder.linesTagged("[PRELOAD]");
    EXPECT_TRUE(std::find(preRolls.begin(), preRolls.end(),
                          "[PRELOAD] PlaylistView:550 - Preload result: SUCCESS for " + test::fileNameOf(clip)) !=
                preRolls.end());
    // The thread's name shows that the pre-roll ran on its worker and not on the thread of the
    // test.
    EXPECT_TRUE(std::find(preRolls.begin(), preRolls.end(),
                          "[PRELOAD] PlaylistView:552 - Preload completed on thread: ORVELO preroll") !=
                preRolls.end());

    world.setRows({row});  // the last row follows nothing
    world.playlist.setCurrentIndex(0);
    // Drops the lines of the first half, since the check below compares the complete list of
    // pre-roll lines.
    recorder.clear();
    world.preloader->refreshAutoNextPreload();
    world.preloader->preloadNextVideoForAutoplay();
    // Time does not advance between the two calls, and together they may log only this one line:
    // no pre-roll is started when the row has no target.
    EXPECT_EQ(recorder.linesTagged("[PRELOAD]"), std::vector<std::string>{"[PRELOAD] No auto-follow target available"});
}

TEST_F(TransportLoad, SwitchingAutoModeOffClearsThePreRollAndOnReaimsIt) {
    const std::string clip = transportClip();
    world.setRows({clipRow(clip), clipRow(clip)});
    makeCurrentAndLoad(0);
    log::Recorder recorder;
    // The change is logged at once, but the new pre-roll begins only as manual time moves on, and
    // has begun by 110 ms.
    world.autoMode->cycleAutoMode();  // off → auto-follow
    EXPECT_TRUE(recorder.contains("[AUTOPLAY-CHANGE] Auto mode changed, re-aiming preload"));
    EXPECT_FALSE(recorder.contains("[PRELOAD] Starting background preload for: " + test::fileNameOf(clip)));
    world.advance(milliseconds(110));
    EXPECT_TRUE(recorder.contains("[PRELOAD] Starting background preload for: " + test::fileNameOf(clip)));
    // Lets the worker finish, so that the pre-roll is complete before the mode is switched again.
    world.preloader->waitForPreRolls();

    world.autoMode->cycleAutoMode();  // auto-first: still a target
    world.autoMode->cycleAutoMode();  // off
    // Two more steps close the cycle. Only the return to off leaves no target, and then the
    // prepared clip is cleared so that it does not remain as the next one.
    EXPECT_TRUE(recorder.contains("[AUTOPLAY-CHANGE] Auto mode off / no target: clearing preload"));
}

}  // namespace
}  // namespace orvelo
