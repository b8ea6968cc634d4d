/*
 * Calls the C player interface with a null handle and checks that each call returns, gives its
 * fixed answer and treats the caller's variables as it should. nullHandleRows() builds a table of
 * named closures, and the single test at the end runs them one after another. Rows for functions
 * with a result compare it; rows for functions without one go through nothing() and only show that
 * the call came back. The rows share no state, so their order does not matter and a new function
 * needs just one more row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/player_api.h"

namespace {

// Values no function would write, to see that nothing was written.
constexpr double kUntouchedDouble = -12345.5;
constexpr int32_t kUntouchedInt = -777;

// One function of the interface and its check. The name is used only in the failure message and
// nothing ties it to the call inside the closure, so keep the two in step when copying a row.
struct Row {
    std::string function;
    // True when the call with a null handle gave its documented result and wrote nothing
    // it should not have.
    std::function<bool()> answersItsNullValue;
};

// True when every byte of the record is zero, padding included. Text fields are therefore compared
// over their whole length, not just up to the first terminator. Record has to be a plain C struct,
// since it is compared as raw memory.
template <typename Record>
bool isAllZero(const Record& record) {
    // Cleared with memset rather than an initializer, because an initializer need not clear the
    // padding that memcmp then reads.
    Record zero;
    std::memset(&zero, 0, sizeof zero);
    return std::memcmp(&record, &zero, sizeof record) == 0;
}

// Adapts a call without a result to a row's bool. It is true whenever the call returns, so such a
// row fails only by the call not coming back normally.
bool nothing(const std::function<void()>& call) {
    call();
    return true;
}

// Builds the table without calling anything yet: the outer closures run later, from the test. By
// then this function's locals are gone, which is why the rows capture the handle by value;
// capturing it by reference would leave them reading a dead variable.
std::vector<Row> nullHandleRows() {
    orvelo_player* const none = nullptr;
    // Most answers are false, 0 or null, but a few are not, and they are easy to break by a
    // blanket "return 0": the LTC and embedded audio questions answer true, the playback rate is
    // 1, the lock check is -1 and the synth output spec is a full format. extract_file_metadata
    // takes no player handle, so its row passes null as its only argument instead.
    return {
        {"player_destroy", [=] { return nothing([=] { player_destroy(none); }); }},
        {"player_initialize_aja_device", [=] { return !player_initialize_aja_device(none, 0); }},
        {"player_initialize_output_by_stable_id",
         [=] { return !player_initialize_output_by_stable_id(none, "bmd:1"); }},
        {"player_set_bmd_output_connector", [=] { return nothing([=] { player_set_bmd_output_connector(none, 2); }); }},
        {"player_shutdown_aja_device", [=] { return nothing([=] { player_shutdown_aja_device(none); }); }},
        {"player_is_aja_device_ready", [=] { return !player_is_aja_device_ready(none); }},
        {"player_is_aja_device_present_live", [=] { return !player_is_aja_device_present_live(none); }},
        {"player_get_last_aja_error", [=] { return player_get_last_aja_error(none) == nullptr; }},
        {"player_get_attached_device_name", [=] { return player_get_attached_device_name(none) == nullptr; }},
        {"player_get_attach_notice", [=] { return player_get_attach_notice(none) == nullptr; }},
        {"player_get_active_output_kind", [=] { return player_get_active_output_kind(none) == 0; }},
        {"player_device_supports_analog_ltc_bnc", [=] { return player_device_supports_analog_ltc_bnc(none); }},
        {"player_device_supports_xlr_ltc", [=] { return player_device_supports_xlr_ltc(none); }},
        {"player_device_supports_sdi_embedded_audio", [=] { return player_device_supports_sdi_embedded_audio(none); }},
        {"player_device_supports_output_format",
         [=] { return player_device_supports_output_format(none, 1920, 1080, 25); }},
        {"player_reference_lock_check",
         [=] {
             // Starts at the marker so that a write shows. The exact comparison is sound because
             // -12345.5 has an exact binary form and no arithmetic touches it.
             double reference = kUntouchedDouble;
             return player_reference_lock_check(none, 25, &reference) == -1 && reference == kUntouchedDouble;
         }},
        {"player_get_genlock_status", [=] { return player_get_genlock_status(none) == nullptr; }},
        {"player_get_genlock_framerate", [=] { return player_get_genlock_framerate(none) == 0.0; }},
        {"player_get_device_metrics",
         [=] {
             // All seven outputs start at values of their own, so a write through any one of the
             // pointers is noticed. The counters use small plain numbers (5, 6 and 7) because the
             // negative markers do not fit unsigned types.
             double fps = kUntouchedDouble, smoothness = kUntouchedDouble;
             uint64_t written = 5, dropped = 6;
             uint32_t index = 7;
             int32_t level = kUntouchedInt, capacity = kUntouchedInt;
             // The call has to stand first: && evaluates from left to right, so the comparisons
             // after it see the variables as the call left them.
             return !player_get_device_metrics(none, &fps, &smoothness, &written, &index, &level, &capacity,
                                               &dropped) &&
                    fps == kUntouchedDouble && smoothness == kUntouchedDouble && written == 5 && index == 7 &&
                    level == kUntouchedInt && capacity == kUntouchedInt && dropped == 6;
         }},
        {"player_set_key_fill", [=] { return nothing([=] { player_set_key_fill(none, true, true); }); }},
        {"player_device_supports_keying", [=] { return !player_device_supports_keying(none, true); }},
        {"player_arm_start_gate", [=] { return nothing([=] { player_arm_start_gate(none, 1); }); }},
        {"player_arm_start_gate_hold", [=] { return nothing([=] { player_arm_start_gate_hold(none); }); }},
        {"player_arm_start_gate_after_seek",
         [=] { return nothing([=] { player_arm_start_gate_after_seek(none, 1); }); }},
        {"player_cancel_start_gate", [=] { return nothing([=] { player_cancel_start_gate(none); }); }},
        {"player_set_gate_ready_callback",
         [=] { return nothing([=] { player_set_gate_ready_callback(none, [] {}); }); }},
        {"player_aligned_play_deadline_wall_ns", [=] { return player_aligned_play_deadline_wall_ns(none, 50) == 0; }},
        {"player_set_default_output_format",
         [=] { return nothing([=] { player_set_default_output_format(none, 1920, 1080, 25); }); }},
        {"player_set_output_format_fallbacks",
         [=] {
             // The three arrays hold one entry each, matching the count of 1, so the null handle
             // is the only thing wrong with this call.
             const int32_t widths[] = {1920};
             const int32_t heights[] = {1080};
             const double rates[] = {25};
             // Capturing by reference is fine here, unlike in the outer closure, because nothing()
             // runs the call before the arrays go out of scope.
             return nothing([&] { player_set_output_format_fallbacks(none, widths, heights, rates, 1); });
         }},
        {"player_set_aja_output_mode", [=] { return nothing([=] { player_set_aja_output_mode(none, true); }); }},
        {"player_set_idle_content", [=] { return nothing([=] { player_set_idle_content(none, 1, "Break"); }); }},
        {"player_set_idle_image_path", [=] { return nothing([=] { player_set_idle_image_path(none, "/x.png"); }); }},
        {"player_engage_idle_output", [=] { return !player_engage_idle_output(none); }},
        {"player_cue_black_on_loaded_clip", [=] { return !player_cue_black_on_loaded_clip(none); }},
        {"player_set_cue_black_on_next_extract",
         [=] { return nothing([=] { player_set_cue_black_on_next_extract(none, true); }); }},
        {"player_clear_cue_black_hold", [=] { return nothing([=] { player_clear_cue_black_hold(none); }); }},
        {"player_load_video_file", [=] { return !player_load_video_file(none, "/clip.mov"); }},
        {"player_load_media", [=] { return !player_load_media(none, "/clip.mov", "/a.wav", 5); }},
        {"player_preload_and_show_first_frame",
         [=] { return !player_preload_and_show_first_frame(none, "/c.mov", 3); }},
        {"player_preload_show_media", [=] { return !player_preload_show_media(none, "/c.mov", nullptr, 3, 0); }},
        {"player_await_first_frame", [=] { return !player_await_first_frame(none); }},
        {"player_unload_file", [=] { return !player_unload_file(none); }},
        {"player_get_last_load_error", [=] { return player_get_last_load_error(none) == nullptr; }},
        {"player_sync_current_file_info", [=] { return !player_sync_current_file_info(none); }},
        {"player_get_file_info", [=] { return isAllZero(player_get_file_info(none)); }},
        {"player_get_current_file_path", [=] { return player_get_current_file_path(none) == nullptr; }},
        {"extract_file_metadata", [] { return isAllZero(extract_file_metadata(nullptr)); }},
        {"player_play", [=] { return !player_play(none); }},
        {"player_pause", [=] { return !player_pause(none); }},
        {"player_stop", [=] { return !player_stop(none); }},
        {"player_seek_to_frame", [=] { return !player_seek_to_frame(none, 10); }},
        {"player_seek_to_time", [=] { return !player_seek_to_time(none, 1.5); }},
        {"player_get_playback_state", [=] { return isAllZero(player_get_playback_state(none)); }},
        {"player_is_playing", [=] { return !player_is_playing(none); }},
        {"player_is_paused", [=] { return !player_is_paused(none); }},
        {"player_set_playback_rate", [=] { return nothing([=] { player_set_playback_rate(none, 4); }); }},
        {"player_get_playback_rate", [=] { return player_get_playback_rate(none) == 1; }},
        {"player_set_review_mode", [=] { return nothing([=] { player_set_review_mode(none, true); }); }},
        {"player_set_loop_range", [=] { return nothing([=] { player_set_loop_range(none, 1, 20); }); }},
        {"player_get_current_frame_number", [=] { return player_get_current_frame_number(none) == 0; }},
        {"player_get_current_frame", [=] { return player_get_current_frame(none) == nullptr; }},
        {"player_drain_preview_frames",
         [=] {
             orvelo_pixel_buffer* out[4] = {};
             // A non-null marker that is only compared, never followed. With it, a null in current
             // afterwards proves that the function cleared the pointer rather than left it alone.
             auto* sentinel = reinterpret_cast<orvelo_pixel_buffer*>(0x1);
             orvelo_pixel_buffer* current = sentinel;
             double paceFps = kUntouchedDouble;
             // Unlike the metrics row, this function does write its outputs on a null handle: the
             // current picture becomes null and the pace 0, so a caller that ignores the count of
             // 0 does not go on with stale values.
             return player_drain_preview_frames(none, out, 4, &current, &paceFps) == 0 && current == nullptr &&
                    paceFps == 0.0;
         }},
        {"player_set_video_ended_callback",
         [=] { return nothing([=] { player_set_video_ended_callback(none, [] {}); }); }},
        {"player_start_reverse", [=] { return nothing([=] { player_start_reverse(none, 2); }); }},
        {"player_stop_reverse", [=] { return nothing([=] { player_stop_reverse(none); }); }},
        {"player_is_reversing", [=] { return !player_is_reversing(none); }},
        {"player_set_looping", [=] { return nothing([=] { player_set_looping(none, true); }); }},
        {"player_is_looping", [=] { return !player_is_looping(none); }},
        {"player_preload_next_video", [=] { return !player_preload_next_video(none, "/n.mov", true, 0, 10, false); }},
        {"player_preload_next_media",
         [=] { return !player_preload_next_media(none, "/n.mov", nullptr, false, -1, -1, false, 5, 1, 1, -3); }},
        {"player_switch_to_next_video", [=] { return !player_switch_to_next_video(none); }},
        {"player_update_next_video_loop_setting",
         [=] { return nothing([=] { player_update_next_video_loop_setting(none, true); }); }},
        {"player_clear_next_video_preload", [=] { return nothing([=] { player_clear_next_video_preload(none); }); }},
        {"player_get_synth_output_spec",
         [=] {
             // The markers show that all three outputs are really written: the expected 1920, 1080
             // and 30 cannot be left over from before the call.
             int32_t width = kUntouchedInt, height = kUntouchedInt;
             double fps = kUntouchedDouble;
             player_get_synth_output_spec(none, &width, &height, &fps);
             // Each output pointer may be null as well. This second call only has to return; the
             // values checked below come from the first one.
             player_get_synth_output_spec(none, nullptr, nullptr, nullptr);
             // This is the fallback for a missing player, not the format of a new one: a fresh
             // player answers 3840x2160 at 29.97.
             return width == 1920 && height == 1080 && fps == 30.0;
         }},
        {"player_push_live_synth_frame",
         [=] { return player_push_live_synth_frame(none, "page.orveloweb", nullptr) == 0; }},
        {"player_drop_live_synth", [=] { return nothing([=] { player_drop_live_synth(none, "page.orveloweb"); }); }},
        {"player_refresh_cued_live_synth", [=] { return !player_refresh_cued_live_synth(none); }},
        {"player_set_outgoing_transition",
         [=] { return nothing([=] { player_set_outgoing_transition(none, 1, 0.5, 0, 0xFF0000u); }); }},
        {"player_set_ftb", [=] { return nothing([=] { player_set_ftb(none, 1, 1); }); }},
        {"player_get_audio_levels",
         [=] {
             float levels[16];
             // The marker is -1 because 0 is a real answer: a live player that has played nothing
             // reports 0 on all 16 channels. Only a value other than 0 can tell "not written" from
             // "silent".
             for (float& level : levels) level = -1;
             player_get_audio_levels(none, levels);
             // Null handle and null array together must be accepted too.
             player_get_audio_levels(none, nullptr);
             // One changed channel is enough to fail the row, so a partial write is caught as
             // well.
             for (const float level : levels)
                 if (level != -1) return false;
             return true;
         }},
        {"player_set_audio_channel_muted",
         [=] { return nothing([=] { player_set_audio_channel_muted(none, 3, true); }); }},
        {"player_is_audio_channel_muted", [=] { return !player_is_audio_channel_muted(none, 3); }},
        {"player_set_clip_gain_db", [=] { return nothing([=] { player_set_clip_gain_db(none, -6); }); }},
        {"player_set_audio_routing", [=] { return nothing([=] { player_set_audio_routing(none, nullptr, true); }); }},
        {"player_get_ram_buffer_status",
         [=] {
             // Both outputs must keep their markers, as in the metrics row. The function returns
             // nothing, so untouched variables are the only sign a caller gets that there was no
             // player.
             int32_t level = kUntouchedInt, capacity = kUntouchedInt;
             player_get_ram_buffer_status(none, &level, &capacity);
             return level == kUntouchedInt && capacity == kUntouchedInt;
         }},
        {"player_set_ram_buffer_depth", [=] { return nothing([=] { player_set_ram_buffer_depth(none, 8); }); }},
        {"player_set_monitor_audio", [=] { return nothing([=] { player_set_monitor_audio(none, true, nullptr); }); }},
        {"player_set_monitor_routing", [=] { return nothing([=] { player_set_monitor_routing(none, nullptr, 99); }); }},
        {"player_set_monitor_sample_rate",
         [=] { return nothing([=] { player_set_monitor_sample_rate(none, 44100); }); }},
        {"player_set_monitor_audio_delay_ms",
         [=] { return nothing([=] { player_set_monitor_audio_delay_ms(none, -40); }); }},
        {"player_set_sdi_timecode_embed_enabled",
         [=] { return nothing([=] { player_set_sdi_timecode_embed_enabled(none, true); }); }},
        {"player_set_sdi_timecode_absolute_mode",
         [=] { return nothing([=] { player_set_sdi_timecode_absolute_mode(none, true); }); }},
        {"player_set_ltc_output_enabled", [=] { return nothing([=] { player_set_ltc_output_enabled(none, true); }); }},
        {"player_set_ltc_absolute_mode", [=] { return nothing([=] { player_set_ltc_absolute_mode(none, true); }); }},
        {"player_set_ltc_channel", [=] { return nothing([=] { player_set_ltc_channel(none, 15); }); }},
        {"player_set_ltc_level_db", [=] { return nothing([=] { player_set_ltc_level_db(none, -18); }); }},
        {"player_set_analog_ltc_absolute_mode",
         [=] { return nothing([=] { player_set_analog_ltc_absolute_mode(none, true); }); }},
        {"player_set_xlr_ltc_enabled", [=] { return nothing([=] { player_set_xlr_ltc_enabled(none, true); }); }},
        {"player_set_xlr_ltc_channel", [=] { return nothing([=] { player_set_xlr_ltc_channel(none, 2); }); }},
        {"player_set_xlr_ltc_level_db", [=] { return nothing([=] { player_set_xlr_ltc_level_db(none, -18); }); }},
        {"player_set_xlr_ltc_absolute_mode",
         [=] { return nothing([=] { player_set_xlr_ltc_absolute_mode(none, true); }); }},
    };
}

// Uses EXPECT rather than ASSERT, so one wrong answer does not hide the rows after it, and the
// printed name tells which function gave it.
TEST(PlayerApiNullHandle, EveryFunctionAnswersItsNullValue) {
    for (const Row& row : nullHandleRows()) EXPECT_TRUE(row.answersItsNullValue()) << row.function;
}

}  // namespace
