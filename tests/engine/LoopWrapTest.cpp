// A plain loop over several passes on a real clip: every wrap lands on IN exactly, in
// picture (read from the band) and in sound (a ramp whose every sample tells its time),
// and it keeps the reader the clip plays from instead of opening the file again.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "PlaybackTestSupport.h"
#include "engine/ReaderFaults.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

constexpr int64_t kClipFrames = 75;
constexpr size_t kOutputChannels = 16;
constexpr size_t kSamplesPerFrame = 48000 / 25;
// The clip's sound is t / kRampSeconds on both channels: no two samples alike.
constexpr double kRampSeconds = 4;

// 25 fps, 3 s, key frames at 0 and 50 with B-frames between, the band on every picture.
std::string bandAndRampClip() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 3);
    const std::string ramp = "t/" + std::to_string(int(kRampSeconds));
    for (const std::string& argument :
         {std::string("-f"), std::string("lavfi"), std::string("-i"), "aevalsrc=" + ramp + "|" + ramp + ":s=48000:d=3",
          std::string("-c:v"), std::string("libx264"), std::string("-preset"), std::string("veryfast"),
          std::string("-pix_fmt"), std::string("yuv420p"), std::string("-g"), std::string("50"), std::string("-bf"),
          std::string("2"), std::string("-c:a"), std::string("pcm_s24le")})
        arguments.push_back(argument);
    const std::string path = test::testMediaPath({"loop-wrap-band-ramp.mov", arguments});
    EXPECT_FALSE(path.empty());
    return path;
}

// The ramp's value, of full scale, at the output's sample `index` of the clip.
double rampAt(int64_t index) { return double(index) / 48000.0 / kRampSeconds; }

// The picture readers that read while playing, told apart by the file each opened; and
// a seek back of the playing reader (its second start) refused when asked.
class ReaderWatch {
public:
    explicit ReaderWatch(bool refuseSeekBack) : refuseSeekBack_(refuseSeekBack) {}
    ReaderFaultAction onCall(const ReaderCallSite& site) {
        std::lock_guard lock(mutex_);
        if (site.call == ReaderCall::Read && playing_) readers_.insert(site.sourceNumber);
        if (refuseSeekBack_ && site.call == ReaderCall::Start && site.callNumber == 2) return {ReaderFault::Refuse};
        return {};
    }
    void startPlaying() {
        std::lock_guard lock(mutex_);
        playing_ = true;
    }
    size_t readersThatPlayed() {
        std::lock_guard lock(mutex_);
        return readers_.size();
    }

private:
    const bool refuseSeekBack_;
    std::mutex mutex_;
    bool playing_ = false;
    std::set<int> readers_;
};

TEST(LoopWrap, EveryWrapLandsOnInWithItsSoundAndKeepsTheReader) {
    struct Case {
        const char* name;
        int64_t trimIn;
        int64_t trimOut;
        // The seek back of the playing reader is refused: the wrap rebuilds the reader.
        bool seekBackRefused;
        const char* wrapLine;
    };
    const Case cases[] = {
        {"the whole clip", -1, -1, false, "[DECODER] EOF \u2014 restarting for LOOP"},
        {"a trim whose IN lies between key frames", 30, 45, false, "[DECODER] trim-OUT reached, looping to IN=30"},
        {"a reader that will not seek back", 30, 45, true, "[DECODER] trim-OUT reached, looping to IN=30"},
    };
    const std::string clip = bandAndRampClip();
    ASSERT_FALSE(clip.empty());
    constexpr int kWraps = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the load, so that every reader's starts are counted.
        auto watch = std::make_shared<ReaderWatch>(c.seekBackRefused);
        ScopedReaderFaults faults([watch](const ReaderCallSite& site) { return watch->onCall(site); });
        auto recorded = test::loadWithRecordingSink(clip);
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        recorded.log->keepAudio = true;
        player.setLooping(true);
        player.setLoopRange(c.trimIn, c.trimOut);
        const int64_t in = std::max<int64_t>(c.trimIn, 0);
        const int64_t end = c.trimOut > 0 ? c.trimOut : kClipFrames;
        if (in > 0) {
            ASSERT_TRUE(player.seekToFrame(in));
        }
        const size_t from = test::writtenCount(*recorded.log);
        watch->startPlaying();
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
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
                ASSERT_NEAR(got, rampAt(expected * int64_t(kSamplesPerFrame) + int64_t(sample)), 1e-6)
                    << "frame " << expected << " sample " << sample << " (write " << n << ")";
            }
        }
        int wraps = 0;
        for (const std::string& line : recorder.lines())
            if (line.find(c.wrapLine) != std::string::npos) ++wraps;
        EXPECT_GE(wraps, kWraps);
        EXPECT_FALSE(test::loggedWith(recorder, "seek recovery")) << "every wrap lands on IN at once";
        // Each refused seek back costs one new reader; otherwise the one reader plays on.
        if (c.seekBackRefused)
            EXPECT_GT(watch->readersThatPlayed(), size_t(kWraps));
        else
            EXPECT_EQ(watch->readersThatPlayed(), 1u);
    }
}

}  // namespace
}  // namespace orvelo::engine
