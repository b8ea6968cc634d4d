// The one RtAudio stream wrapper on a real sound server: a PulseAudio null sink for output
// and its monitor for input.

#include "devices/sound/SoundStream.h"

#include "Patience.h"
#include "PulseAudioNullSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace orvelo::devices::sound {
namespace {

using test::PulseAudioNullSink;
using namespace std::chrono_literals;

// Opens sound streams on a server that the fixture starts for each test, and counts the buffers
// that reach a callback. A test builds a request from a direction and a device id, opens the
// stream with a Buffers object as context, starts it and polls the counter. The back end's thread
// writes that counter while the test thread reads it, so the two share only atomics. An id is a
// back end's name, a colon and the device's name.
const std::string kSinkUID = "pulse:Null Output";
const std::string kMonitorUID = "pulse:Monitor of Null Output";
constexpr unsigned int kChannels = 2;
// At the 48000 Hz asked for below, 1024 frames last about 21 ms.
constexpr unsigned int kFrames = 1024;

// What the back end's thread handed over; an output stream is given silence.
struct Buffers {
    std::atomic<int> calls{0};
    // Set by a buffer of the wrong length and never cleared, so one bad buffer among many still
    // shows at the end.
    std::atomic<bool> wrongSize{false};

    // Samples are interleaved, so a buffer holds 1024 * 2 = 2048 floats. The counter goes up last:
    // a test that sees the new count also sees the size verdict for that buffer.
    static void onBuffer(void* context, float* samples, unsigned int frames) {
        auto* buffers = static_cast<Buffers*>(context);
        if (frames != kFrames) buffers->wrongSize = true;
        std::fill_n(samples, frames * kChannels, 0.0f);
        buffers->calls.fetch_add(1);
    }

    // Whether `count` more buffers arrive; the first take up to about two seconds.
    bool arrive(int count) const {
        // Counts from the buffers already there: with 5 received and 3 wanted, it waits for 8.
        const int wanted = calls.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
        while (calls.load() < wanted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        // Reads the counter once more, so a buffer that came just as the time ran out still
        // counts.
        return calls.load() >= wanted;
    }
};

// The channel and frame counts must stay the constants that onBuffer checks and fills by. A test
// that needs another rate changes the returned request before it opens the stream.
SoundStreamRequest request(SoundDirection direction, const std::string& uid) {
    return {.direction = direction,
            .deviceUid = uid,
            .channels = kChannels,
            .sampleRate = 48000,
            .framesPerBuffer = kFrames,
            .name = "ORVELO sound stream test"};
}

class SoundStreamOnNullSink : public testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can
        // use the server without checking it again.
        if (!PulseAudioNullSink::isInstalled())
            GTEST_SKIP() << "the pulseaudio program is not installed; scripts/bootstrap installs it";
        server.emplace();
        ASSERT_TRUE(server->isRunning()) << server->failure();
    }

    // Outlives the streams, which are locals of the test body, so each stream ends while its
    // server is still there.
    std::optional<PulseAudioNullSink> server;
};

TEST_F(SoundStreamOnNullSink, ADeviceThatCannotServeTheDirectionOpensNoStreamAndIsNamed) {
    const struct {
        const char* what;
        SoundDirection direction;
        std::string uid;
    } cases[] = {
        {"not connected", SoundDirection::output, "pulse:Unplugged"},
        {"a back end not built in", SoundDirection::output, "nowhere:Null Output"},
        {"output from a capture-only device", SoundDirection::output, kMonitorUID},
        {"input from a playback-only device", SoundDirection::input, kSinkUID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundStream stream;
        Buffers buffers;
        EXPECT_EQ(stream.open(request(c.direction, c.uid), &Buffers::onBuffer, &buffers), RtAudioError::INVALID_DEVICE);
        // Has to be checked before the start below, which replaces the error text with its own.
        EXPECT_NE(stream.errorText().find("'" + c.uid + "'"), std::string::npos) << stream.errorText();
        EXPECT_EQ(stream.start(), RtAudioError::INVALID_USE) << "no stream is open";
        EXPECT_EQ(stream.errorText(), "no sound stream is open");
    }
}

TEST_F(SoundStreamOnNullSink, ARateTheServerRefusesOpensNoStreamAndSaysWhy) {
    SoundStream stream;
    Buffers buffers;
    SoundStreamRequest refused = request(SoundDirection::output, kSinkUID);
    refused.sampleRate = 400000;  // above PulseAudio's limit of 384 kHz
    // Only failure is asked for, not a particular code, unlike the INVALID_DEVICE of the test
    // above.
    EXPECT_NE(stream.open(refused, &Buffers::onBuffer, &buffers), 0);
    EXPECT_FALSE(stream.errorText().empty());
    EXPECT_EQ(stream.start(), RtAudioError::INVALID_USE);
}

// Buffers of the size asked for arrive once started and none after the close returns; a
// second close, and a start after it, are harmless.
TEST_F(SoundStreamOnNullSink, BuffersArriveUntilTheCloseReturns) {
    const struct {
        const char* what;
        SoundDirection direction;
        std::string uid;
    } cases[] = {
        {"the sink", SoundDirection::output, kSinkUID},
        {"the default output", SoundDirection::output, ""},
        {"the sink's monitor", SoundDirection::input, kMonitorUID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundStream stream;
        Buffers buffers;
        ASSERT_EQ(stream.open(request(c.direction, c.uid), &Buffers::onBuffer, &buffers), 0) << stream.errorText();
        EXPECT_EQ(buffers.calls.load(), 0) << "nothing before the start";
        ASSERT_EQ(stream.start(), 0) << stream.errorText();
        ASSERT_TRUE(buffers.arrive(3));
        EXPECT_FALSE(buffers.wrongSize.load());

        stream.close();
        // Read after the close has returned, so a buffer handed over while it was closing is not
        // held against it.
        const int atClose = buffers.calls.load();
        std::this_thread::sleep_for(100ms);  // four buffers' time
        EXPECT_EQ(buffers.calls.load(), atClose);
        stream.close();
        EXPECT_EQ(stream.start(), RtAudioError::INVALID_USE);
    }
}

TEST_F(SoundStreamOnNullSink, OpeningAgainWhileRunningEndsTheFirstStream) {
    SoundStream stream;
    Buffers first;
    Buffers second;
    ASSERT_EQ(stream.open(request(SoundDirection::output, kSinkUID), &Buffers::onBuffer, &first), 0);
    ASSERT_EQ(stream.start(), 0);
    ASSERT_TRUE(first.arrive(2));

    ASSERT_EQ(stream.open(request(SoundDirection::output, kSinkUID), &Buffers::onBuffer, &second), 0);
    // Taken once the second open has returned, since the first stream may still receive buffers
    // until then.
    const int firstAtReopen = first.calls.load();
    ASSERT_EQ(stream.start(), 0);
    // Waiting for three buffers, about 64 ms of sound, also gives a first stream that was still
    // running time to show itself.
    ASSERT_TRUE(second.arrive(3));
    EXPECT_EQ(first.calls.load(), firstAtReopen) << "the first stream still runs";
}

}  // namespace
}  // namespace orvelo::devices::sound
