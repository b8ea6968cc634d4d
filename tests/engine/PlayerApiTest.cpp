/*
 * Drives a real player through the C interface and checks the effect on the engine objects behind
 * it. The fixture creates and destroys one player per test; calls go in through the handle, and
 * player() reaches the same object's parts to prepare a state or see what arrived. The tests cover
 * a fresh player's answers, optional pointers, the lifetime of returned text and pictures, and
 * settings passed through. A last test, outside the fixture, compares the interface's clock with
 * the system's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "RecordingSink.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

class PlayerApi : public ::testing::Test {
protected:
    void SetUp() override { handle_ = player_create(); }
    void TearDown() override { player_destroy(handle_); }
    // The opaque handle is the VideoFilePlayer itself under another type, so this is a cast and
    // not a lookup. It needs a handle that was really created.
    VideoFilePlayer& player() { return *reinterpret_cast<VideoFilePlayer*>(handle_); }

    orvelo_player* handle_ = nullptr;
};

TEST_F(PlayerApi, FreshPlayerAnswersAsAPreviewWithNothingLoaded) {
    // Stops here on failure, because a null handle gives several of the same answers as those
    // expected below and would muddle the result.
    ASSERT_NE(handle_, nullptr);
    EXPECT_EQ(player_get_active_output_kind(handle_), 0);
    EXPECT_FALSE(player_is_aja_device_ready(handle_));
    EXPECT_TRUE(player_device_supports_analog_ltc_bnc(handle_));
    EXPECT_TRUE(player_device_supports_xlr_ltc(handle_));
    EXPECT_TRUE(player_device_supports_sdi_embedded_audio(handle_));
    EXPECT_TRUE(player_device_supports_output_format(handle_, 3840, 2160, 59.94));
    EXPECT_EQ(player_reference_lock_check(handle_, 25, nullptr), -1);
    EXPECT_EQ(player_get_genlock_status(handle_), nullptr);
    EXPECT_EQ(player_get_last_aja_error(handle_), nullptr);
    EXPECT_EQ(player_get_attached_device_name(handle_), nullptr);
    EXPECT_EQ(player_get_current_file_path(handle_), nullptr);
    EXPECT_FALSE(player_get_device_metrics(handle_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(player_get_playback_rate(handle_), 1);
    EXPECT_FALSE(player_is_playing(handle_));
    EXPECT_FALSE(player_sync_current_file_info(handle_));
    EXPECT_EQ(player_get_current_frame(handle_), nullptr);
    const CVideoFileInfo info = player_get_file_info(handle_);
    EXPECT_STREQ(info.filename, "");
    EXPECT_STREQ(info.format, "\xE2\x80\x94") << "an empty label reads as an em dash";
}

TEST_F(PlayerApi, DeviceMetricsFillOnlyTheGivenPointers) {
    auto sink = std::make_unique<test::RecordingSink>(
        test::RecordingSinkOptions{.kind = kSinkKindDeckLink, .bufferLevel = 4, .bufferCapacity = 12});
    // Done before install(), which takes the sink over and leaves this pointer empty.
    sink->initialize();
    player().parts().sink.install(std::move(sink));
    int32_t level = -1;
    int32_t capacity = -1;
    double smoothness = -1;
    // Asks for three of the seven values; the null pointers between them must be skipped without
    // shifting the others.
    ASSERT_TRUE(player_get_device_metrics(handle_, nullptr, &smoothness, nullptr, nullptr, &level, &capacity, nullptr));
    EXPECT_EQ(level, 4);
    EXPECT_EQ(capacity, 12);
    EXPECT_EQ(smoothness, 1.0);
    EXPECT_EQ(player_get_active_output_kind(handle_), kSinkKindDeckLink);
    EXPECT_STREQ(player_get_genlock_status(handle_), "Recording");
}

TEST_F(PlayerApi, ReturnedTextStaysValidWhileOtherThreadsCallTheSameFunction) {
    player().parts().sink.setAttachedDeviceName("Card A");
    const char* mine = player_get_attached_device_name(handle_);
    ASSERT_STREQ(mine, "Card A");
    // Longer than the first name, so text kept in one shared buffer would be overwritten or moved
    // under mine.
    player().parts().sink.setAttachedDeviceName("Card B with a longer name than before");
    std::string theirs;
    std::thread other([&] {
        // Copied into a std::string inside the thread, as theirs is read only after that thread
        // has ended.
        for (int call = 0; call < 100; ++call) theirs = player_get_attached_device_name(handle_);
    });
    other.join();
    EXPECT_EQ(theirs, "Card B with a longer name than before");
    // Checked before this thread calls the function again; the test does not rely on mine after
    // that next call.
    EXPECT_STREQ(mine, "Card A");
    EXPECT_STREQ(player_get_attached_device_name(handle_), "Card B with a longer name than before");
}

TEST_F(PlayerApi, CurrentFrameIsRetainedForTheCaller) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 320, 180));
    player().parts().preview.show(picture);
    orvelo_pixel_buffer* shown = player_get_current_frame(handle_);
    ASSERT_EQ(reinterpret_cast<PixelBuffer*>(shown), picture.get());
    // Cleaning up the player and resetting picture leave the reference handed to the caller as the
    // one that must keep the picture alive. The release below gives it back.
    player().cleanup();
    picture.reset();
    EXPECT_EQ(pixel_buffer_get_width(shown), 320) << "the caller's reference keeps the picture";
    pixel_buffer_release(shown);
}

TEST_F(PlayerApi, CueBlackRequestsReachThePlayer) {
    BlackCue& cue = player().parts().blackCue;
    player_set_cue_black_on_next_extract(handle_, true);
    EXPECT_TRUE(cue.takeOnNextExtract());
    // Sets up a held frame and a pending request together, so that the single clear call is seen
    // to drop both.
    cue.holdAt(12);
    player_set_cue_black_on_next_extract(handle_, true);
    player_clear_cue_black_hold(handle_);
    EXPECT_EQ(cue.heldFrame(), BlackCue::kNoFrame);
    EXPECT_FALSE(cue.takeOnNextExtract());
    EXPECT_FALSE(player_cue_black_on_loaded_clip(handle_)) << "nothing loaded";
}

TEST_F(PlayerApi, LoadWithoutAPathDoesNothing) {
    EXPECT_FALSE(player_load_video_file(handle_, nullptr));
    EXPECT_FALSE(player_load_media(handle_, nullptr, "/audio.wav", 0));
    EXPECT_FALSE(player_preload_and_show_first_frame(handle_, nullptr, 0));
    EXPECT_FALSE(player_preload_show_media(handle_, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(player_sync_current_file_info(handle_));
    // An optional linked audio of null counts as none; a missing movie still fails cleanly.
    EXPECT_FALSE(player_load_media(handle_, "/nonexistent/clip.mov", nullptr, 0));
    EXPECT_FALSE(player_sync_current_file_info(handle_));
}

TEST_F(PlayerApi, SynthOutputSpecFollowsTheDefaultOutputFormat) {
    struct Case {
        int32_t width, height;
        double fps;
        int32_t expectedWidth, expectedHeight;
        double expectedFps;
    };
    // Untouched, the default output format is UHD at 29.97; a part left unset reads as HD at 30.
    int32_t width = 0;
    int32_t height = 0;
    double fps = 0;
    player_get_synth_output_spec(handle_, &width, &height, &fps);
    EXPECT_EQ(width, 3840);
    EXPECT_EQ(height, 2160);
    EXPECT_EQ(fps, 29.97);
    // Each part falls back on its own: with 720, -1 and 25 only the height is unset, giving
    // 720x1080 at 25.
    for (const Case& c :
         {Case{1280, 720, 50, 1280, 720, 50}, Case{0, 0, 0, 1920, 1080, 30.0}, Case{720, -1, 25, 720, 1080, 25}}) {
        player_set_default_output_format(handle_, c.width, c.height, c.fps);
        player_get_synth_output_spec(handle_, &width, &height, &fps);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_EQ(fps, c.expectedFps);
    }
}

TEST_F(PlayerApi, DrainWithoutRoomDrainsNothing) {
    // A marker that is never followed; it shows that the pointer is cleared even when nothing can
    // be drained.
    orvelo_pixel_buffer* current = reinterpret_cast<orvelo_pixel_buffer*>(0x1);
    double paceFps = 9;
    EXPECT_EQ(player_drain_preview_frames(handle_, nullptr, 8, &current, &paceFps), 0);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(paceFps, 0);
    orvelo_pixel_buffer* out[2] = {};
    EXPECT_EQ(player_drain_preview_frames(handle_, out, 0, nullptr, nullptr), 0);
}

TEST_F(PlayerApi, AudioSettingsReachTheProgrammeAudio) {
    player_set_audio_channel_muted(handle_, 3, true);
    EXPECT_TRUE(player_is_audio_channel_muted(handle_, 3));
    EXPECT_FALSE(player_is_audio_channel_muted(handle_, 4));
    // A channel number beyond the 16 reads as not muted.
    EXPECT_FALSE(player_is_audio_channel_muted(handle_, 99));

    // Linear gain is 10^(dB/20), so -59.4 dB gives 0.0010715. At -59.7 dB the formula would give
    // about 0.001035, but the gain is exactly 0, so the cut to silence lies between the two. 30 dB
    // gives 15.8489, which is 10^(24/20): the gain stops at +24 dB.
    const struct {
        double db;
        float linear;
    } gains[] = {{-59.7, 0.0F}, {-59.4, 0.0010715F}, {0, 1.0F}, {30, 15.8489F}};
    for (const auto& gain : gains) {
        player_set_clip_gain_db(handle_, gain.db);
        // The tolerance is relative, so for the silent case it is 0 and the gain must match
        // exactly.
        EXPECT_NEAR(player().parts().transport.clipGain(), gain.linear, gain.linear * 1e-3F) << gain.db << " dB";
    }

    int32_t silent[16];
    std::fill(std::begin(silent), std::end(silent), -1);
    player_set_audio_routing(handle_, silent, false);
    EXPECT_FALSE(player().parts().programmeAudio.deviceAudioEnabled());
    float levels[16];
    // Filled with 7 so that a channel the call failed to write would show.
    std::fill(std::begin(levels), std::end(levels), 7.0F);
    player_get_audio_levels(handle_, levels);
    for (float level : levels) EXPECT_EQ(level, 0.0F) << "nothing has played";
}

TEST_F(PlayerApi, CallbacksReachThePlayer) {
    // A lambda without captures converts to a plain function pointer, which is what lets the
    // stored callbacks be compared with it.
    static const player_callback callback = [] {};
    player_set_video_ended_callback(handle_, callback);
    player_set_gate_ready_callback(handle_, callback);
    EXPECT_EQ(player().parts().transport.endedCallback(), callback);
    EXPECT_EQ(player().parts().startGate.readyCallback(), callback);
    player_set_bmd_output_connector(handle_, 4);
    EXPECT_EQ(player().parts().sink.outputConnector(), 4);
}

}  // namespace
}  // namespace orvelo::engine

// Start instants computed outside the engine (the sync link, quantised starts) must be on
// the clock the gate waits on: the boot-time clock, which keeps counting across a suspend.
TEST(PlayerApiClock, NowIsTheBootTimeClock) {
    const auto bootTimeNs = [] {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    // The engine's reading is taken between two of the boot clock and must lie between them; equal
    // readings are allowed.
    const int64_t before = bootTimeNs();
    const int64_t engineNow = player_clock_now_ns();
    const int64_t after = bootTimeNs();
    EXPECT_LE(before, engineNow);
    EXPECT_LE(engineNow, after);
}
