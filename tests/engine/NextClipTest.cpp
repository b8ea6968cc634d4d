// The next clip: pre-rolled while the current one plays and switched to when it ends,
// on real frame-numbered clips played into a paced preview that records every frame.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "ClipChainPlayback.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "PlaybackTestSupport.h"
#include "V210Pictures.h"
#include "engine/base/EngineClock.h"
#include "engine/playback/NextClipHandoff.h"
#include "engine/playback/NextClipSlot.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::clip25;
using test::kFps;

// One output slot in whole nanoseconds; at 25 frames a second this would be 40,000,000.
constexpr int64_t kSlotNs = int64_t(1e9 / kFps);

// The longest interval between two writes, in output slots.
double longestIntervalInSlots(const std::vector<test::RecordedFrame>& frames, size_t from, size_t to) {
    double longest = 0;
    // Each step measures the gap that leads into frame i, so the range includes the wait before
    // its first frame. Starting at 1 or later keeps i - 1 valid, and a range without a pair of
    // writes gives 0.
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, frames.size()); ++i)
        longest = std::max(longest, double(frames[i].writtenNs - frames[i - 1].writtenNs) / double(kSlotNs));
    return longest;
}

TEST(NextClip, AChainOfClipsReachesTheOutputWholeInOrderWithoutAGap) {
    // 25, 30 and 35 frames, so that each clip's frames are told apart by their count.
    const std::vector<std::string> chain{clip25(1.0), clip25(1.2), clip25(1.4)};
    // A run is judged where the machine held no thread back for longer than a slot at a stretch.
    orvelo::test::judgeWhileMachineKeepsTime(std::chrono::nanoseconds(kSlotNs), [&](const auto& probe) {
        // Player, output and log recorder are built inside the judged function, so each call of it
        // starts with nothing written or logged.
        test::ClipChainPlayback playback(kFps);
        log::Recorder recorder;
        ASSERT_TRUE(playback.player.loadVideoFile(chain[0]));
        ASSERT_TRUE(playback.player.play());

        std::vector<test::RecordedSwitch> switches;
        for (size_t next = 1; next < chain.size(); ++next) {
            // Each clip is pre-rolled while its predecessor is on air. The two -1 values leave IN
            // and OUT untrimmed.
            ASSERT_TRUE(playback.player.preloadNextVideo(chain[next], false, -1, -1, false));
            EXPECT_TRUE(playback.player.isPlaying()) << "pre-rolled while the clip before plays";
            EXPECT_TRUE(playback.player.hasPreloadedNextVideo());
            ASSERT_TRUE(playback.waitForEnd());
            // Taken before the switch: the count is the index the next clip's first frame will
            // have, and the time makes the measured delay include the switch call itself.
            switches.push_back({test::writtenCount(*playback.frames), engineClockNs()});
            ASSERT_TRUE(playback.player.switchToNextVideo());
            EXPECT_FALSE(playback.player.hasPreloadedNextVideo());
        }
        ASSERT_TRUE(playback.waitForEnd());
        // Nothing is pre-rolled behind the last clip, so the player stops by itself; the recorded
        // frames are compared after that.
        ASSERT_TRUE(test::waitUntil([&] { return !playback.player.isPlaying(); }));

        std::vector<int64_t> expected;
        // The ranges leave out their end, so this is 0 to 24, 0 to 29 and 0 to 34, 90 numbers in
        // all.
        for (const int64_t frames : {25, 30, 35}) test::append(expected, test::frameRange(0, frames));
        // Every frame once, in order; a black or foreign picture would read as -1.
        EXPECT_EQ(playback.numbers(), expected);
        // Two tagged lines for each switch, four for this chain; an extra line from an error or a
        // fallback would break the count.
        EXPECT_EQ(recorder.linesTagged("[SWITCH]").size(), 2 * (chain.size() - 1));
        EXPECT_TRUE(recorder.contains("[SWITCH] Using pre-rolled reader (start frame 0)"));
        EXPECT_FALSE(test::loggedWith(recorder, "falling back to fresh-reader path"));
        EXPECT_EQ(playback.player.getCurrentFilePath(), chain.back());
        EXPECT_EQ(playback.player.getFileInfo().totalFrames, 35);

        // The first frame of each next clip follows the switch within a slot or two.
        const std::vector<double> delays =
            test::switchDelaysInSlots(playback.frames->framesSnapshot(), switches, kSlotNs, probe);
        for (size_t clip = 0; clip < delays.size(); ++clip)
            EXPECT_LT(delays[clip], 3.0) << "switch into clip " << clip + 1;
    });
}

TEST(NextClip, ANextClipEntersAtItsTrimInAndEndsAtItsTrimOut) {
    const std::string current = clip25(1.0);
    const std::string next = clip25(2.0);
    test::ClipChainPlayback playback(kFps);
    ASSERT_TRUE(playback.player.loadVideoFile(current));
    ASSERT_TRUE(playback.player.play());
    // IN is the first frame shown and OUT the first one not shown: 10 and 30 give frames 10 to 29,
    // twenty pictures.
    ASSERT_TRUE(playback.player.preloadNextVideo(next, false, 10, 30, false));
    ASSERT_TRUE(playback.waitForEnd());
    log::Recorder recorder;
    ASSERT_TRUE(playback.player.switchToNextVideo());
    EXPECT_TRUE(recorder.contains("[SWITCH] Using pre-rolled reader (start frame 10)"));
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(test::waitUntil([&] { return !playback.player.isPlaying(); }, 2s));

    std::vector<int64_t> expected = test::frameRange(0, 25);
    test::append(expected, test::frameRange(10, 30));
    EXPECT_EQ(playback.numbers(), expected);
    // The position stays on the last frame shown, one before OUT.
    EXPECT_EQ(playback.player.getCurrentFrameNumber(), 29);
}

TEST(NextClip, FramesAWindowAlreadyShowedAreSkippedWithAFreshReader) {
    const std::string current = clip25(1.0);
    const std::string next = clip25(2.0);
    test::ClipChainPlayback playback(kFps);
    ASSERT_TRUE(playback.player.loadVideoFile(current));
    ASSERT_TRUE(playback.player.play());
    ASSERT_TRUE(playback.player.preloadNextVideo(next, false, 10, -1, false));
    // A transition window showed five frames of the next clip past its IN, so the reader
    // pre-rolled at IN no longer stands where the clip is entered.
    playback.player.parts().nextSlot.noteWindowFramesConsumed(5);
    ASSERT_TRUE(playback.waitForEnd());
    log::Recorder recorder;
    ASSERT_TRUE(playback.player.switchToNextVideo());
    EXPECT_TRUE(recorder.contains("[SWITCH] cross-fade consumed 5 frames — entering at 15"));
    EXPECT_TRUE(recorder.contains("[SWITCH] No pre-rolled reader; falling back to fresh-reader path (start frame 15)"));
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(test::waitUntil([&] { return !playback.player.isPlaying(); }, 2s));

    std::vector<int64_t> expected = test::frameRange(0, 25);
    // OUT is untrimmed, so the clip runs to its own end: frames 15 to 49 of 50.
    test::append(expected, test::frameRange(15, 50));
    EXPECT_EQ(playback.numbers(), expected);
}

TEST(NextClip, AStartInBlackNextClipArrivesPausedOnBlackAtItsEntryFrame) {
    const std::string current = clip25(1.0);
    const std::string next = clip25(2.0);
    test::ClipChainPlayback playback(kFps, true);
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(current));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.preloadNextVideo(next, false, 20, -1, true));
    ASSERT_TRUE(playback.waitForEnd());
    // Counted once the first clip has ended, so this is also the index of the black frame the
    // switch is to write.
    const size_t writtenBefore = playback.frames->framesSnapshot().size();
    log::Recorder recorder;
    ASSERT_TRUE(player.switchToNextVideo());
    EXPECT_TRUE(player.isPaused());
    // The position already names the entry frame although the output shows black.
    EXPECT_EQ(player.getCurrentFrameNumber(), 20);
    ASSERT_TRUE(test::waitUntil([&] { return playback.frames->framesSnapshot().size() > writtenBefore; }, 5s));
    // Leaves time for several slots, so that a clip which wrongly went on playing would have
    // written more than the one black frame.
    std::this_thread::sleep_for(300ms);
    auto frames = playback.frames->framesSnapshot();
    ASSERT_EQ(frames.size(), writtenBefore + 1) << "parked: black only, nothing of the next clip plays yet";
    ASSERT_TRUE(frames.back().picture);
    EXPECT_TRUE(test::isLegalBlackV210(*frames.back().picture));
    EXPECT_TRUE(test::loggedWith(recorder, "[CUE-BLACK] cued fresh black frame"));
    EXPECT_EQ(player.getCurrentFrameNumber(), 20);

    ASSERT_TRUE(player.play());
    // More than writtenBefore + 3 means the black frame and at least three pictures, as many as
    // the loop below reads.
    ASSERT_TRUE(test::waitUntil([&] { return playback.frames->framesSnapshot().size() > writtenBefore + 3; }, 5s));
    player.stop();
    // A new snapshot, since the one above ends at the black frame; the pictures start one index
    // after it, at frame 20, so black used up none of the clip.
    frames = playback.frames->framesSnapshot();
    for (int64_t shown = 0; shown < 3; ++shown)
        EXPECT_EQ(frames[writtenBefore + 1 + size_t(shown)].frameNumber, 20 + shown) << "play shows the pictures";
}

TEST(NextClip, TheSwitchHandsTheClipItsPathLengthLoopFlagAndGain) {
    const std::string current = clip25(1.0);
    const std::string next = clip25(2.0);
    test::ClipChainPlayback playback(kFps);
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(current));
    // The last argument is the clip's gain in dB; -60 lies below the mute floor, so it becomes
    // exactly 0 rather than a very small factor. The clip is pre-rolled without looping, so the
    // loop flag found after the switch can come from the later update alone.
    ASSERT_TRUE(player.preloadNextMedia(next, "", 0, false, -1, -1, false, 0, 0, -60));
    log::Recorder recorder;
    player.updateNextVideoLoopSetting(true);
    EXPECT_TRUE(recorder.contains("[PRELOAD] Updated next video loop setting to: true"));

    // The first clip was loaded but never played, so the playing state checked below comes from
    // the switch itself.
    ASSERT_TRUE(player.switchToNextVideo());
    EXPECT_EQ(player.getCurrentFilePath(), next);
    EXPECT_EQ(player.getFileInfo().totalFrames, 50);
    EXPECT_TRUE(player.isLooping());
    EXPECT_EQ(player.parts().transport.clipGain(), 0.0f) << "a muted row enters silent";
    EXPECT_TRUE(player.isPlaying());
    player.stop();
}

// Works on the slot without a player. begin hands out a generation number, and install and
// installReader accept work for the current generation only. That lets slow opening run outside
// the lock: whatever finishes too late is refused and stays with the caller, who has to release
// it.
TEST(NextClip, APreRollOvertakenByANewerOneOrAClearIsDropped) {
    const std::string path = clip25(1.0);
    NextClipHandoff handoff;
    NextClipSlot slot(handoff);
    std::string error;
    // Builds the part of a clip that the slot needs here: path, opened asset and first video
    // track, with no reader yet.
    const auto opened = [&] {
        NextClip clip;
        clip.path = path;
        clip.asset = MediaSource::open(path, error);
        clip.videoTrackIndex = clip.asset->videoTracks().front()->index;
        return clip;
    };

    NextClip previous;
    const uint64_t older = slot.begin(0, false, previous);
    // The second begin comes before the first one's clip is installed, which makes the older
    // number stale.
    const uint64_t newer = slot.begin(0, false, previous);
    NextClip late = opened();
    EXPECT_FALSE(slot.install(older, late));
    EXPECT_TRUE(late.occupied()) << "left with its pre-roll, to be let go outside the lock";
    EXPECT_FALSE(slot.occupied());
    EXPECT_FALSE(handoff.nextClipPreRolled());

    NextClip current = opened();
    ASSERT_TRUE(slot.install(newer, current));
    EXPECT_TRUE(handoff.nextClipPreRolled()) << "the decoder ends the clip with the next-clip marker";
    // Copies the generation before the clear, as a thread building a reader would hold it.
    const std::optional<PrerollTarget> target = slot.prerollTarget();
    ASSERT_TRUE(target);

    // A clear while the reader was being built: the reader is not taken.
    EXPECT_TRUE(slot.takeClip().occupied());
    EXPECT_FALSE(handoff.nextClipPreRolled());
    PreRolledReader reader;
    // Built after the clear, to play the part of a reader that was finished too late.
    reader.reader = ClipReader::create(path, target->videoTrackIndex, kPixelFormatV210, error);
    EXPECT_FALSE(slot.installReader(target->generation, reader));
    EXPECT_TRUE(reader.reader);
}

TEST(NextClip, ClipGainIsKeptLinearWithAMuteFloorAndACap) {
    // The factor is 10^(dB / 20), so -6 gives 0.501187. From -59.5 down it is 0, while -59.4 still
    // gives 0.001072; 30 is held at 24 dB, 10^1.2 = 15.848932; a value that is not a number counts
    // as 0 dB.
    const struct {
        double db;
        float linear;
    } cases[] = {
        {0, 1.0f},     {-6, 0.501187f}, {6, 1.995262f},   {-59.4, 0.001072f},
        {-59.5, 0.0f}, {-80, 0.0f},     {30, 15.848932f}, {std::numeric_limits<double>::quiet_NaN(), 1.0f},
    };
    for (const auto& c : cases) {
        TransportState transport;
        transport.setClipGainDb(c.db);
        EXPECT_NEAR(transport.clipGain(), c.linear, 1e-5) << c.db << " dB";
    }
}

TEST(NextClip, NothingPreRolledOrClearedPlaysNothingMore) {
    const std::string current = clip25(1.0);
    const std::string next = clip25(1.2);
    test::ClipChainPlayback playback(kFps);
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(current));
    {
        // This recorder ends with its block, so the same message looked for at the end of the test
        // must come from the second switch.
        log::Recorder recorder;
        EXPECT_FALSE(player.switchToNextVideo());
        EXPECT_TRUE(recorder.contains("[SWITCH] ERROR: No next video preloaded"));
        EXPECT_EQ(player.getCurrentFilePath(), current);
    }

    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.preloadNextVideo(next, false, -1, -1, false));
    // The clear happens while the first clip plays and must not disturb it: its 25 frames still
    // reach the output.
    player.clearNextVideoPreload();
    EXPECT_FALSE(player.hasPreloadedNextVideo());
    ASSERT_TRUE(playback.waitForEnd());
    log::Recorder recorder;
    EXPECT_FALSE(player.switchToNextVideo());
    EXPECT_TRUE(recorder.contains("[SWITCH] ERROR: No next video preloaded"));
    // Time for a cleared clip to show up in the output if it were played after all.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(playback.numbers(), test::frameRange(0, 25));
    EXPECT_EQ(player.getCurrentFilePath(), current);
}

// A next file on media that never answers: a pipe nobody writes to.
class DeadNextFile {
public:
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // mkfifo fails on an existing path, so the destructor has to remove the pipe.
    DeadNextFile() : path_(test::scratchFolder() + "/dead-next.mov") { EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0); }
    ~DeadNextFile() {
        // Lets the abandoned open finish: it sees an empty stream and cleans up after itself.
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(NextClipDeadMedia, APreRollThatNeverAnswersNeitherDelaysTheClipOnAirNorHoldsTheSlot) {
    const std::string current = clip25(2.0);
    const std::string next = clip25(1.2);
    // Declared before the player and the future. Locals go in reverse order, and the future's
    // destructor waits for its thread, so the thread can still use both if an assertion ends the
    // test early.
    DeadNextFile dead;
    test::ClipChainPlayback playback(kFps);
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(current));
    // The 50-frame clip has to stay on air for the whole ten-second wait.
    player.setLooping(true);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return playback.frames->framesSnapshot().size() >= 5; }, 5s));

    log::Recorder recorder;
    const size_t writtenBefore = playback.frames->framesSnapshot().size();
    const auto started = std::chrono::steady_clock::now();
    auto deadPreRoll =
        std::async(std::launch::async, [&] { return player.preloadNextVideo(dead.path(), false, -1, -1, false); });
    // Makes sure the dead pre-roll began first. If it began after the live one, it would be the
    // newer and could displace it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::loggedWith(recorder, "Starting preload for next video: " + dead.path()); }, 2s));
    // Well past the moment it took the slot and went to open the file.
    std::this_thread::sleep_for(500ms);

    // The slot is not locked while the dead file is opened: a pre-roll of a live file
    // goes through at once, and the dead one, which began first, leaves it in place.
    const auto liveStarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.preloadNextVideo(next, false, -1, -1, false));
    // Had it queued behind the dead open, it would have taken about 9.5 s: the 10 s limit less the
    // half second slept above.
    EXPECT_LT(std::chrono::steady_clock::now() - liveStarted, 5s);
    ASSERT_EQ(deadPreRoll.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(deadPreRoll.get());
    // The elapsed time as a number of output slots; ten seconds at 25 frames a second would be
    // 250, of which more than 200 must have been written.
    const double waitedSlots = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * kFps;
    EXPECT_TRUE(test::loggedWith(recorder, "nothing was written to the pipe for 10 s"))
        << "the open is bounded in time";
    // The failed pre-roll, ending last, must not clear the clip installed in the meantime.
    EXPECT_TRUE(player.hasPreloadedNextVideo());

    // The clip on air kept its rate throughout the ten-second wait: about one frame per
    // slot and no interval near the wait's length (the bounds leave room for a loaded
    // machine).
    const auto frames = playback.frames->framesSnapshot();
    const double written = double(frames.size() - writtenBefore);
    EXPECT_GT(written, 0.8 * waitedSlots);
    EXPECT_LT(longestIntervalInSlots(frames, writtenBefore, frames.size()), 10.0);
    // A negative number marks a picture that is not a clip frame, such as black put in to fill a
    // gap.
    for (size_t i = writtenBefore; i < frames.size(); ++i) ASSERT_GE(frames[i].frameNumber, 0) << "write " << i;

    // A looping clip does not reach its end, so the wait below needs looping off.
    player.setLooping(false);
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(player.switchToNextVideo());
    EXPECT_EQ(player.getCurrentFilePath(), next);
    player.stop();
}

}  // namespace
}  // namespace orvelo::engine
