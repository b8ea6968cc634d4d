// A plain loop over several passes on a real clip: every wrap lands on IN exactly, in
// picture (read from the band) and in sound (a ramp whose every sample tells its time),
// and it keeps the readers the clip plays from, pictures and sound, instead of opening the
// file again.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "PlaybackTestSupport.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::kOutputChannels;
using test::kSamplesPerFrame;

constexpr int64_t kRampClipFrames = 75;

// While playing: the picture readers that read (told apart by the file each opened) and,
// once asked, the files opened; a seek back (a reader's second start) of the pictures or of the sound
// refused when asked. A picture reader has read before it seeks back; a sound reader never
// tells the seam of its reads.
class ReaderWatch {
public:
    ReaderWatch(bool refusePictures, bool refuseSound) : refusePictures_(refusePictures), refuseSound_(refuseSound) {}
    ReaderFaultAction onCall(const ReaderCallSite& site) {
        std::lock_guard lock(mutex_);
        if (!playing_) return {};
        if (site.call == ReaderCall::Open && countingOpens_) ++opens_;
        if (site.call == ReaderCall::Read) pictureReaders_.insert(site.sourceNumber);
        if (site.call == ReaderCall::Start && site.callNumber == 2) {
            const bool pictures = pictureReaders_.count(site.sourceNumber) > 0;
            if (pictures ? refusePictures_ : refuseSound_) return {ReaderFault::Refuse};
        }
        return {};
    }
    void startPlaying() {
        std::lock_guard lock(mutex_);
        playing_ = true;
    }
    void countOpens() {
        std::lock_guard lock(mutex_);
        countingOpens_ = true;
    }
    size_t pictureReadersThatPlayed() {
        std::lock_guard lock(mutex_);
        return pictureReaders_.size();
    }
    int opensCounted() {
        std::lock_guard lock(mutex_);
        return opens_;
    }

private:
    const bool refusePictures_;
    const bool refuseSound_;
    std::mutex mutex_;
    bool playing_ = false;
    bool countingOpens_ = false;
    std::set<int> pictureReaders_;
    int opens_ = 0;
};

TEST(LoopWrap, EveryWrapLandsOnInWithItsSoundAndKeepsTheReaders) {
    struct Case {
        const char* name;
        int64_t trimIn;
        int64_t trimOut;
        // The seek back of the playing picture reader, or of the sound's, is refused: the
        // wrap opens a new one.
        bool pictureSeekBackRefused;
        bool soundSeekBackRefused;
        const char* wrapLine;
    };
    const Case cases[] = {
        {"the whole clip", -1, -1, false, false, "[DECODER] EOF \u2014 restarting for LOOP"},
        {"a trim whose IN lies between key frames", 30, 45, false, false,
         "[DECODER] trim-OUT reached, looping to IN=30"},
        {"a picture reader that will not seek back", 30, 45, true, false,
         "[DECODER] trim-OUT reached, looping to IN=30"},
        {"a sound reader that will not seek back", 30, 45, false, true, "[DECODER] trim-OUT reached, looping to IN=30"},
    };
    const std::string clip = test::testMediaPath(test::bandAndTimeRampClip());
    ASSERT_FALSE(clip.empty());
    constexpr int kWraps = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the load, so that every reader's starts are counted.
        auto watch = std::make_shared<ReaderWatch>(c.pictureSeekBackRefused, c.soundSeekBackRefused);
        ScopedReaderFaults faults([watch](const ReaderCallSite& site) { return watch->onCall(site); });
        auto recorded = test::loadWithRecordingSink(clip);
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        recorded.log->keepAudio = true;
        player.setLooping(true);
        player.setLoopRange(c.trimIn, c.trimOut);
        const int64_t in = std::max<int64_t>(c.trimIn, 0);
        const int64_t end = c.trimOut > 0 ? c.trimOut : kRampClipFrames;
        if (in > 0) {
            ASSERT_TRUE(player.seekToFrame(in));
        }
        const size_t from = test::writtenCount(*recorded.log);
        watch->startPlaying();
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        // From the run's first frame on, every reader it needs is open. The frame is queued
        // long before it is written: the run fills the queue before its first write.
        ASSERT_TRUE(test::waitUntil(
            [&] { return player.parts().frameQueue.size() > 0 || test::writtenCount(*recorded.log) > from; }));
        watch->countOpens();
        const size_t pass = size_t(end - in);
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= from + pass * (kWraps + 1); }));
        player.stop();

        const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
        ASSERT_GE(frames.size(), from + pass * (kWraps + 1));
        for (size_t n = 0; n < pass * (kWraps + 1); ++n) {
            const test::RecordedFrame& frame = frames[from + n];
            const int64_t expected = in + int64_t(n % pass);
            ASSERT_EQ(frame.frameNumber, expected) << "write " << n;
            ASSERT_EQ(frame.audio.size(), kSamplesPerFrame * kOutputChannels) << "write " << n;
            for (const size_t sample : {size_t(0), kSamplesPerFrame - 1}) {
                const double got = double(frame.audio[sample * kOutputChannels]) / 2147483648.0;
                ASSERT_NEAR(got, test::timeRampAt(expected * int64_t(kSamplesPerFrame) + int64_t(sample)), 1e-6)
                    << "frame " << expected << " sample " << sample << " (write " << n << ")";
            }
        }
        int wraps = 0;
        int soundReopens = 0;
        for (const std::string& line : recorder.lines()) {
            if (line.find(c.wrapLine) != std::string::npos) ++wraps;
            if (line.find("[AUDIO] the clip's sound could not seek back to 1.200s; opening it again") !=
                std::string::npos)
                ++soundReopens;
        }
        EXPECT_GE(wraps, kWraps);
        EXPECT_FALSE(test::loggedWith(recorder, "seek recovery")) << "every wrap lands on IN at once";
        // Each refused seek back costs one new reader; otherwise the one reader plays on.
        if (c.pictureSeekBackRefused)
            EXPECT_GT(watch->pictureReadersThatPlayed(), size_t(kWraps));
        else
            EXPECT_EQ(watch->pictureReadersThatPlayed(), 1u);
        if (c.soundSeekBackRefused)
            EXPECT_GE(soundReopens, kWraps);
        else
            EXPECT_EQ(soundReopens, 0);
        // A wrap opens the file only for a reader that would not seek back.
        const int refusedReaders = int(c.pictureSeekBackRefused) + int(c.soundSeekBackRefused);
        EXPECT_GE(watch->opensCounted(), kWraps * refusedReaders);
        if (refusedReaders == 0) {
            EXPECT_EQ(watch->opensCounted(), 0);
        }
    }
}

// A sound decoded with a delay and overlapping frames (AAC in MP4): after each wrap the
// sound reader, sought back to the file's start, gives exactly what it gave the first time.
TEST(LoopWrap, AnAacSoundPlaysEveryPassAsItPlayedTheFirst) {
    constexpr int64_t kFrames = 25;
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 1);
    for (const std::string& argument : test::audioRampInput(2, 48000, 1)) arguments.push_back(argument);
    for (const char* argument : {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"})
        arguments.push_back(argument);
    const std::string clip = test::testMediaPath({"loop-wrap-band-aac.mp4", arguments});
    ASSERT_FALSE(clip.empty());
    auto recorded = test::loadWithRecordingSink(clip);
    ASSERT_TRUE(recorded.player);
    recorded.log->keepAudio = true;
    recorded.player->setLooping(true);
    log::Recorder recorder;
    ASSERT_TRUE(recorded.player->play());
    constexpr size_t kPasses = 3;
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= size_t(kFrames) * kPasses; }));
    recorded.player->stop();
    EXPECT_FALSE(test::loggedWith(recorder, "could not seek back"));

    const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
    for (size_t pass = 1; pass < kPasses; ++pass) {
        for (size_t n = 0; n < size_t(kFrames); ++n) {
            const test::RecordedFrame& first = frames[n];
            const test::RecordedFrame& again = frames[pass * size_t(kFrames) + n];
            ASSERT_EQ(again.frameNumber, first.frameNumber) << "pass " << pass << " frame " << n;
            ASSERT_EQ(again.audio, first.audio) << "pass " << pass << " frame " << n;
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
