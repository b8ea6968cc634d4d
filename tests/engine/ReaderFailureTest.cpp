// The decoder's failure roads, each made to happen on a real clip through the reader
// layer's fault seam: what reaches the output (read from the picture band), the exact
// log lines and how the clip ends.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <thread>

#include "PlaybackTestSupport.h"
#include "engine/media/MediaSource.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::twoSecondClip;

// Each test loads a 50-frame clip into a player with a recording sink, then installs a rule that
// is asked at the reader's calls (open, start, read) and answers with a fault or with nothing. It
// then plays, seeks, stops or parks, and compares the written frame numbers, the log lines and the
// player's own counters with what that fault should lead to. Rules pick their moment by counting
// calls, and the count lives in shared state that the rule carries, so it must start afresh for
// each run.
constexpr int64_t kTwoSecondClipFrames = 50;
// Long enough that only an interrupt can have ended it within the test.
constexpr auto kHeldStall = std::chrono::milliseconds(30000);

// One second long and at another path than the clip being played, so loading it really replaces
// the clip.
std::string otherClip() { return test::testMediaPath(test::frameNumberedClip("25", 1)); }

// Both ends are included: 0 to 29 gives 30 numbers. A last below the first gives an empty list,
// since the size is held at 0 before the cast to an unsigned type could turn it into a huge one.
std::vector<int64_t> framesFromTo(int64_t first, int64_t last) {
    std::vector<int64_t> frames(size_t(std::max<int64_t>(last - first + 1, 0)));
    std::iota(frames.begin(), frames.end(), first);
    return frames;
}

// Numbers the readers in the order of their first read: 1 is the reader that plays,
// the next ones are the rebuilds that recover it.
class ReaderOrder {
public:
    // Calls other than reads return 0, which matches no rule, and do not use up a number. A reader
    // seen before keeps its number because try_emplace leaves an existing entry alone; a new one
    // gets the map's size before insertion plus one, so the first gets 1.
    int of(const ReaderCallSite& site) {
        if (site.call != ReaderCall::Read) return 0;
        const auto [it, added] = order_.try_emplace(site.sourceNumber, int(order_.size()) + 1);
        return it->second;
    }

private:
    std::map<int, int> order_;
};

// A fault at the `call`-th read of the `reader`-th reader.
struct ReadFault {
    int reader;
    int64_t call;
    ReaderFault fault;
};

// The numbering sits behind a shared pointer so that copies of the rule go on counting together.
// It is never reset, so a rule made here serves one run: in a second run the playing reader would
// no longer be number 1.
ScopedReaderFaults::Rule readFaults(std::vector<ReadFault> faults) {
    return [faults, order = std::make_shared<ReaderOrder>()](const ReaderCallSite& site) -> ReaderFaultAction {
        const int reader = order->of(site);
        // The number is taken before this loop, so a reader is counted at its first read even when
        // no fault is meant for it. The stall time goes along with each fault, though it has a
        // meaning only for Stall.
        for (const ReadFault& f : faults)
            if (reader == f.reader && site.callNumber == f.call) return {f.fault, kHeldStall};
        return {};
    };
}

bool hasLine(const log::Recorder& recorder, const std::string& line) { return recorder.contains(line); }

TEST(ReaderFailures, EachFailureRoadEndsOrRecoversAsTheDecoderPromises) {
    const std::string clip = twoSecondClip();
    // Log lines name the file without its folder. A path with no slash would be kept whole,
    // because npos + 1 wraps round to 0.
    const std::string clipName = clip.substr(clip.find_last_of('/') + 1);
    // Expected when the reader ends cleanly after 30 frames, and expected to be missing when a
    // reader stuck at the same frame is given up: a failure says nothing about the clip's real
    // length.
    const std::string reconciled =
        "[DECODER] EOF reconciliation: metadata said 50 frames, decoder delivered 30 "
        "\u2014 clamping totalFrames to actual.";
    struct Case {
        const char* name;
        ScopedReaderFaults::Rule rule;
        std::vector<std::string> lines;
        // The complete output in order, so a frame repeated or skipped by a recovery fails the
        // comparison.
        std::vector<int64_t> frames;
        // Drops to the delivered count only after a clean early end; the failures leave it at 50.
        int64_t totalAfter;
        std::vector<std::string> absent;
        bool looping = false;
    };
    // Read 21 of the first reader would give frame 20, at 0.8 s. The recovery re-opens at 0.3 s,
    // which lies in frame 7, so frames 7 to 20 take 14 reads and the 15th would give frame 21. The
    // same sum repeats for each rebuilt reader: failing its 15th read moves the failure on by one
    // frame, to 22 and then 23, where the three recoveries are used up.
    const Case cases[] = {
        {"the reader ends before the counted frames",
         readFaults({{1, 31, ReaderFault::EndEarly}}),
         {"[DECODER] reader ended: cursor=30 total=50", reconciled},
         framesFromTo(0, 29),
         30,
         {}},
        {"a failed read recovers by a re-open half a second earlier",
         readFaults({{1, 21, ReaderFault::Fail}}),
         {"[DECODER] seek recovery: 0.800s refused mid-stream open; re-opened 0.5s earlier and walked forward to "
          "frame 20",
          "[DECODER] reader Failed at frame 20 \u2014 recovered at frame 20 (attempt 1)",
          "[DECODER] reader ended: cursor=50 total=50"},
         framesFromTo(0, 49),
         kTwoSecondClipFrames,
         {}},
        {"the rebuilt reader fails too: a second recovery",
         readFaults({{1, 21, ReaderFault::Fail}, {2, 15, ReaderFault::Fail}}),
         {"[DECODER] reader Failed at frame 20 \u2014 recovered at frame 20 (attempt 1)",
          "[DECODER] reader Failed at frame 21 \u2014 recovered at frame 21 (attempt 2)"},
         framesFromTo(0, 49),
         kTwoSecondClipFrames,
         {}},
        {"a third recovery",
         readFaults({{1, 21, ReaderFault::Fail}, {2, 15, ReaderFault::Fail}, {3, 15, ReaderFault::Fail}}),
         {"[DECODER] reader Failed at frame 21 \u2014 recovered at frame 21 (attempt 2)",
          "[DECODER] reader Failed at frame 22 \u2014 recovered at frame 22 (attempt 3)"},
         framesFromTo(0, 49),
         kTwoSecondClipFrames,
         {}},
        {"the recoveries used up end the clip",
         readFaults({{1, 21, ReaderFault::Fail},
                     {2, 15, ReaderFault::Fail},
                     {3, 15, ReaderFault::Fail},
                     {4, 15, ReaderFault::Fail}}),
         {"[DECODER] reader Failed at frame 22 \u2014 recovered at frame 22 (attempt 3)",
          "[DECODER] unrecoverable decode failure at frame 23 \u2014 treating as end of clip",
          "[DECODER] reader ended: cursor=23 total=50 (not a clean end: failed or stuck reader)"},
         framesFromTo(0, 22),
         kTwoSecondClipFrames,
         {"[DECODER] EOF reconciliation: metadata said 50 frames, decoder delivered 23 \u2014 clamping totalFrames "
          "to actual."}},
        {"a reader that stalls for a while is retried",
         readFaults({{1, 31, ReaderFault::Refuse},
                     {1, 32, ReaderFault::Refuse},
                     {1, 33, ReaderFault::Refuse},
                     {1, 34, ReaderFault::Refuse},
                     {1, 35, ReaderFault::Refuse}}),
         {"[DECODER] nil sample, reader status 1 \u2014 seek/swap in flight, retrying (5/100)"},
         framesFromTo(0, 49),
         kTwoSecondClipFrames,
         {"[DECODER] nil sample, reader status 1 \u2014 seek/swap in flight, retrying (6/100)"}},
        {"a reader stalled for good is given up",
         [order = std::make_shared<ReaderOrder>()](const ReaderCallSite& site) -> ReaderFaultAction {
             // Refused reads count as calls too: in the case before, calls 31 to 35 all ask for
             // frame 30 and call 36 gets it. Here there is no upper bound, so the 100 retries run
             // out.
             if (order->of(site) == 1 && site.callNumber > 30) return {ReaderFault::Refuse};
             return {};
         },
         {"[DECODER] nil sample, reader status 1 \u2014 seek/swap in flight, retrying (100/100)",
          "[DECODER] nil sample stuck at status 1 for 101 retries \u2014 treating as end of clip",
          "[DECODER] reader ended: cursor=30 total=50 (not a clean end: failed or stuck reader)"},
         framesFromTo(0, 29),
         kTwoSecondClipFrames,
         {reconciled}},
        {"a read that gets no answer in time ends the clip with no re-open to wait on",
         readFaults({{1, 26, ReaderFault::Stall}}),
         {"[DECODER] read of \u201c" + clipName +
              "\u201d got no answer within 0.1 s \u2014 treating it as a failed read; check that its drive or "
              "network share responds",
          "[DECODER] \u201c" + clipName +
              "\u201d is not responding at frame 25 \u2014 ending the clip without re-opening it",
          "[DECODER] reader ended: cursor=25 total=50 (not a clean end: failed or stuck reader)"},
         framesFromTo(0, 24),
         kTwoSecondClipFrames,
         {"[DECODER] reader Failed at frame 25 \u2014 recovered at frame 25 (attempt 1)"}},
        {"a looping clip too, instead of wrapping to a re-open",
         readFaults({{1, 26, ReaderFault::Stall}}),
         {"[DECODER] \u201c" + clipName +
              "\u201d is not responding at frame 25 \u2014 ending the clip without re-opening it",
          "[DECODER] reader ended: cursor=25 total=50 (not a clean end: failed or stuck reader)"},
         framesFromTo(0, 24),
         kTwoSecondClipFrames,
         {"[DECODER] EOF \u2014 restarting for LOOP"},
         true},
    };
    // Short enough to end the 30-second stalls quickly, and the source of the "0.1 s" in the
    // expected log line.
    setMediaReadTimeLimit(100ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        player.setLooping(c.looping);
        // Installed after the load, so the counts begin with the reads that play makes. Being
        // declared after the player, it is also taken down before the player is destroyed.
        ScopedReaderFaults faults(c.rule);
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        // Nothing stops the player here; it has to reach the end of the clip by itself, by the
        // failure or by its last frame.
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
        EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), c.frames);
        for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(recorder, line)) << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(hasLine(recorder, line)) << line;
        EXPECT_EQ(player.getFileInfo().totalFrames, c.totalAfter);
        // However the clip ended, it stands on the last picture shown, not at its counted end.
        EXPECT_EQ(player.getCurrentFrameNumber(), c.frames.back());
        // A read given up at the time limit must not still be held once the clip has ended.
        EXPECT_EQ(faults.stallsInProgress(), 0);
    }
    // The limit is not tied to one player. The tests below need a stall to last until an operation
    // interrupts it, which 0.1 s would cut short.
    setMediaReadTimeLimit(kMediaReadTimeLimit);
}

// A reader that will not start in the clip's decode format escalates through the
// fallback formats, down to the one that leaves the audio out.
TEST(ReaderFailures, DecodeFormatEscalatesThroughEveryFallback) {
    // The clip's own format is the first start tried, so this line comes before the fallback
    // lines.
    const std::string refusedV210 = "[PLAYBACK] startReading FAILED fmt=v210 under=-22 \u2014 escalating decode format";
    struct Case {
        const char* name;
        // Five starts are possible: v210, then l10r, l64r and 2vuy with audio, then l10r without.
        // Refusing 4 leaves the last one to succeed; refusing 5 leaves none.
        int refusedStarts;
        bool plays;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the first fallback",
         1,
         true,
         {refusedV210, "[PLAYBACK] escalate fmt=l10r audio=1 startReading=1 under=0",
          "[PLAYBACK] decode escalation SUCCEEDED with fmt=l10r (will convert\u2192v210)"}},
        {"down to the one without audio",
         4,
         true,
         {refusedV210, "[PLAYBACK] escalate fmt=l10r audio=1 startReading=0 under=-22",
          "[PLAYBACK] escalate fmt=l64r audio=1 startReading=0 under=-22",
          "[PLAYBACK] escalate fmt=2vuy audio=1 startReading=0 under=-22",
          "[PLAYBACK] escalate fmt=l10r audio=0 startReading=1 under=0",
          "[PLAYBACK] decode escalation SUCCEEDED video-only (NO AUDIO) \u2014 audio track is the blocker"}},
        {"none works",
         5,
         false,
         {"[PLAYBACK] escalate fmt=l10r audio=0 startReading=0 under=-22",
          "[PLAYBACK] ERROR: all decode-format fallbacks failed; cannot play this clip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        auto starts = std::make_shared<int>(0);
        ScopedReaderFaults faults([&c, starts](const ReaderCallSite& site) -> ReaderFaultAction {
            // The counter moves only for Start calls, because the left side is tested first. With
            // one refusal allowed, the first start gives 1 <= 1 and is refused, the second gives 2
            // <= 1 and goes through.
            if (site.call == ReaderCall::Start && ++*starts <= c.refusedStarts) return {ReaderFault::Refuse};
            return {};
        });
        log::Recorder recorder;
        // When every format is refused, play itself must return false, not start a run that ends
        // at once. The wait below then passes immediately and the output must be empty.
        ASSERT_EQ(player.play(), c.plays);
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
        for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(recorder, line)) << line;
        EXPECT_EQ(test::writtenFrameNumbers(*recorded.log),
                  c.plays ? framesFromTo(0, kTwoSecondClipFrames - 1) : std::vector<int64_t>{});
    }
}

// A position the reader refuses to open at exactly: the seek lands half a second
// earlier and walks forward, or, refused there too, half a second later; the counter
// and the picture agree, and play goes on from the landing.
TEST(ReaderFailures, SeekRecoveryLandsBackwardOrForward) {
    struct Case {
        const char* name;
        int refusedStarts;
        // Frame 20 is at 0.8 s. With one refusal the reader opens at 0.3 s and walks up to 20.
        // With two it opens at 1.3 s, which is 32.5 frames in, so the first whole frame is 33, at
        // 1.32 s.
        int64_t landing;
        std::string line;
    };
    const Case cases[] = {
        {"backward with its walk", 1, 20,
         "[DECODER] seek recovery: 0.800s refused mid-stream open; re-opened 0.5s earlier and walked forward to "
         "frame 20"},
        {"forward", 2, 33,
         "[DECODER] seek recovery: 0.800s refused mid-stream open; landed FORWARD at 1.320s (frame 33, wanted 20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        auto starts = std::make_shared<int>(0);
        ScopedReaderFaults faults([&c, starts](const ReaderCallSite& site) -> ReaderFaultAction {
            // The seek's starts come in a fixed order: the exact position, then half a second
            // earlier, then half a second later. The number refused therefore chooses the landing.
            if (site.call == ReaderCall::Start && ++*starts <= c.refusedStarts) return {ReaderFault::Refuse};
            return {};
        });
        log::Recorder recorder;
        // The seek counts as successful even when it lands on another frame than the one asked
        // for; the counter tells where it landed.
        ASSERT_TRUE(player.seekToFrame(20));
        EXPECT_TRUE(hasLine(recorder, c.line)) << c.line;
        EXPECT_EQ(player.getCurrentFrameNumber(), c.landing);
        // Exactly one picture: the frames passed over in the walk must not reach the output.
        ASSERT_EQ(test::writtenFrameNumbers(*recorded.log), std::vector<int64_t>{c.landing});

        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
        auto expected = framesFromTo(c.landing, kTwoSecondClipFrames - 1);
        // The landing frame is written twice, once by the seek and again as the first frame of
        // play: 20, 20, 21 and so on up to 49.
        expected.insert(expected.begin(), c.landing);
        EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), expected);
    }
}

// Stop, unload and a new load return while the decoder is stuck in a read, in a
// recovery's re-open or in its walk: the stuck call gives up instead of holding the
// media mutex until the media answers.
TEST(ReaderFailures, StopUnloadAndLoadDoNotWaitForAStalledReader) {
    // The rule gets its numbering and stage from outside because each situation is run once per
    // operation, and state kept inside would carry over from one run to the next.
    struct Situation {
        const char* name;
        // `stage` starts at 0 for each run.
        std::function<ReaderFaultAction(const ReaderCallSite&, ReaderOrder&, int& stage)> rule;
    };
    const Situation situations[] = {
        {"a stalled read",
         [](const ReaderCallSite& site, ReaderOrder& order, int&) -> ReaderFaultAction {
             if (order.of(site) == 1 && site.callNumber == 10) return {ReaderFault::Stall, kHeldStall};
             return {};
         }},
        {"a stalled re-open of a recovery",
         [](const ReaderCallSite& site, ReaderOrder& order, int& stage) -> ReaderFaultAction {
             // Only the open that follows the failed read stalls. Stage 0 lets earlier opens
             // through, and moving to 2 lets later ones through, such as the open of the new clip
             // in the load run.
             if (site.call == ReaderCall::Open && stage == 1) {
                 stage = 2;
                 return {ReaderFault::Stall, kHeldStall};
             }
             if (order.of(site) == 1 && site.callNumber == 10) {
                 stage = 1;
                 return {ReaderFault::Fail};
             }
             return {};
         }},
        {"a stalled walk of a recovery",
         [](const ReaderCallSite& site, ReaderOrder& order, int&) -> ReaderFaultAction {
             const int reader = order.of(site);
             if (reader == 1 && site.callNumber == 10) return {ReaderFault::Fail};
             // The first reader failed at its tenth read, frame 9, so the rebuilt one is still
             // walking towards that frame at its third read.
             if (reader == 2 && site.callNumber == 3) return {ReaderFault::Stall, kHeldStall};
             return {};
         }},
    };
    const std::pair<const char*, std::function<void(VideoFilePlayer&)>> operations[] = {
        {"stop", [](VideoFilePlayer& player) { EXPECT_TRUE(player.stop()); }},
        {"unload", [](VideoFilePlayer& player) { player.unloadFile(); }},
        {"load", [](VideoFilePlayer& player) { EXPECT_TRUE(player.loadVideoFile(otherClip())); }},
    };
    for (const Situation& situation : situations) {
        for (const auto& [operationName, operation] : operations) {
            SCOPED_TRACE(std::string(situation.name) + ", then " + operationName);
            auto recorded = test::loadWithRecordingSink(twoSecondClip());
            ASSERT_TRUE(recorded.player);
            VideoFilePlayer& player = *recorded.player;
            auto order = std::make_shared<ReaderOrder>();
            auto stage = std::make_shared<int>(0);
            ScopedReaderFaults faults([&situation, order, stage](const ReaderCallSite& site) {
                return situation.rule(site, *order, *stage);
            });
            ASSERT_TRUE(player.play());
            // The operation must meet a decoder that is already stuck; called sooner, it could
            // stop the run before the stall and prove nothing.
            ASSERT_TRUE(test::waitUntil([&] { return faults.stallsInProgress() == 1; }));
            operation(player);
            EXPECT_FALSE(player.isPlaying());
            // An open given up goes on in its own thread a moment longer.
            EXPECT_TRUE(test::waitUntil([&] { return faults.stallsInProgress() == 0; }));
            EXPECT_EQ(faults.stallsInterrupted(), 1) << "the stall ended by itself: the operation waited it out";
        }
    }
}

// Parking a frame while a run plays stops both threads before the reader is replaced,
// even with the decoder stuck inside a read of that reader.
TEST(ReaderFailures, ParkingAFrameWhilePlayingStopsBothThreadsFirst) {
    auto recorded = test::loadWithRecordingSink(twoSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    // The stall falls on frame 9, well before the frame to be parked, so a 30 on the output can
    // only come from the parking.
    ScopedReaderFaults faults(readFaults({{1, 10, ReaderFault::Stall}}));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return faults.stallsInProgress() == 1; }));
    ASSERT_TRUE(player.extractAndShowFirstFrame(30));
    // Checked with no wait, since both threads must have ended by the time the call returns.
    EXPECT_FALSE(player.parts().run.decoderActive());
    EXPECT_FALSE(player.parts().run.emitActive());
    EXPECT_EQ(faults.stallsInterrupted(), 1);
    // The run may have written frames of its own before it stuck, so only the last picture is
    // compared.
    EXPECT_EQ(test::writtenFrameNumbers(*recorded.log).back(), 30);
    EXPECT_EQ(player.getCurrentFrameNumber(), 30);
}

}  // namespace
}  // namespace orvelo::engine
