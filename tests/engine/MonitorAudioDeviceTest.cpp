#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <RtAudio.h>

#include "MonitorSourceRecorder.h"
#include "PulseAudioNullSink.h"
#include "engine/audio/MonitorAudio.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using orvelo::test::PulseAudioNullSink;
using test::MonitorSourceRecorder;

constexpr double kToneHz = 1000.0;
constexpr double kToneLevel = 0.5;

// Plays a tone into the monitor at the pace of 25 fps frames, as the emit thread does,
// 400 ms ahead so that a late wake-up on a busy machine does not run the ring dry.
class TonePlayer {
public:
    explicit TonePlayer(MonitorAudio& monitor)
        : thread_([this, &monitor] {
              std::vector<int32_t> block(1920 * 2);
              auto due = std::chrono::steady_clock::now() - std::chrono::milliseconds(400);
              for (int64_t frame = 0; !stop_.load();) {
                  for (size_t i = 0; i < 1920; ++i, ++frame) {
                      const double phase = 2.0 * std::numbers::pi * kToneHz * double(frame) / 48000.0;
                      const auto sample = int32_t(kToneLevel * std::sin(phase) * 2147483647.0);
                      block[2 * i] = sample;
                      block[2 * i + 1] = sample;
                  }
                  monitor.push(block.data(), block.size() * sizeof(int32_t), 2);
                  due += std::chrono::milliseconds(40);
                  std::this_thread::sleep_until(due);
              }
          }) {}
    ~TonePlayer() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The recorded frames whose left channel carries the tone, in windows of 100 ms: zero
// crossings at twice its frequency, at about its level.
int64_t toneFrames(const std::vector<float>& recorded) {
    constexpr int64_t kWindow = 4800;
    int64_t heard = 0;
    for (size_t start = 0; start + kWindow * 2 <= recorded.size(); start += kWindow * 2) {
        int crossings = 0;
        double energy = 0;
        for (int64_t k = 0; k < kWindow; ++k) {
            const float sample = recorded[start + size_t(k) * 2];
            energy += double(sample) * sample;
            if (k > 0 && (recorded[start + size_t(k - 1) * 2] < 0) != (sample < 0)) ++crossings;
        }
        const double rms = std::sqrt(energy / kWindow);
        const bool tone = std::abs(crossings - 200) <= 4 && std::abs(rms - kToneLevel / std::sqrt(2.0)) < 0.05;
        if (tone) heard += kWindow;
    }
    return heard;
}

// Plays for 4 s while the null sink's monitor is recorded (the first buffers take up to
// about 2 s to arrive).
int64_t recordTone(MonitorAudio& monitor) {
    MonitorSourceRecorder recorder;
    recorder.start();
    {
        TonePlayer tone(monitor);
        std::this_thread::sleep_for(std::chrono::seconds(4));
    }
    return toneFrames(recorder.stop());
}

// The sample specification of each stream playing into the server, as it reports them
// (e.g. "float32le 2ch 44100Hz").
std::vector<std::string> playingStreamFormats() {
    std::vector<std::string> formats;
    std::FILE* listing = ::popen("pactl list sink-inputs 2>/dev/null", "r");
    if (listing == nullptr) return formats;
    const std::string field = "Sample Specification: ";
    std::array<char, 512> line{};
    while (std::fgets(line.data(), int(line.size()), listing) != nullptr) {
        std::string text(line.data());
        const size_t at = text.find(field);
        if (at == std::string::npos) continue;
        text = text.substr(at + field.size());
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        formats.push_back(text);
    }
    ::pclose(listing);
    return formats;
}

// A PulseAudio server of the test's own with one null sink, whose monitor records what is played.
class MonitorAudioDevice : public testing::Test {
protected:
    void SetUp() override {
        if (!PulseAudioNullSink::isInstalled())
            GTEST_SKIP() << "pulseaudio is not installed (scripts/bootstrap installs it)";
        const std::string reason = MonitorSourceRecorder::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        server_.emplace();
        ASSERT_TRUE(server_->isRunning()) << server_->failure();
    }

    std::optional<PulseAudioNullSink> server_;
};

TEST_F(MonitorAudioDevice, PlaysIntoAPulseAudioNullSinkOnTheNamedOrTheDefaultDevice) {
    struct Case {
        std::string deviceId;
        std::vector<std::string> expectedLines;
    };
    const std::vector<Case> cases = {
        {"pulse:Null Output", {"[MONITOR-AUDIO] on \u2014 device 'pulse:Null Output', 2 channel(s)"}},
        {"pulse:No Such Output",
         {"[MONITOR-AUDIO] device 'pulse:No Such Output' unavailable (4) \u2014 using default",
          "[MONITOR-AUDIO] on \u2014 device 'pulse:No Such Output', 2 channel(s)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceId);
        MonitorAudio monitor;
        log::Recorder recorder;
        monitor.setMonitorAudio(true, c.deviceId);
        monitor.waitUntilApplied();
        ASSERT_TRUE(monitor.enabled());
        EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO]"), c.expectedLines);
        EXPECT_GE(recordTone(monitor), 48000);
    }
}

TEST_F(MonitorAudioDevice, PlaysAtTheChosenRateOrAtTheEnginesWhereTheServerRefusesItAndSaysSoOnce) {
    struct Case {
        double chosen;
        uint32_t expectedRate;
        std::vector<std::string> expectedNotices;
    };
    // The server takes no stream above 384 kHz: RtAudio calls that a system error.
    const std::vector<Case> cases = {
        {44100, 44100, {}},
        {400000,
         48000,
         {"[MONITOR-AUDIO] set sample rate 400000 on 'pulse:Null Output' failed: " +
          std::to_string(RtAudioError::SYSTEM_ERROR) +
          " \u2014 playing at 48000 Hz; choose a rate the device offers in Settings \u2192 Audio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        MonitorAudio monitor;
        log::Recorder recorder;
        monitor.setSampleRate(c.chosen);
        monitor.setMonitorAudio(true, "pulse:Null Output");
        monitor.waitUntilApplied();
        ASSERT_TRUE(monitor.enabled());
        EXPECT_EQ(monitor.streamSampleRate(), c.expectedRate);
        EXPECT_EQ(playingStreamFormats(),
                  std::vector<std::string>{"float32le 2ch " + std::to_string(c.expectedRate) + "Hz"});
        // Heard at 1 kHz on the sink at 48 kHz: resampled to the stream's rate on the way out.
        EXPECT_GE(recordTone(monitor), 48000);

        monitor.setMonitorAudio(false, "pulse:Null Output");
        monitor.setMonitorAudio(true, "pulse:Null Output");
        monitor.waitUntilApplied();
        EXPECT_TRUE(monitor.enabled());
        EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO] set sample rate"), c.expectedNotices);
    }
}

}  // namespace
}  // namespace orvelo::engine
