/* Compiled as C: the interface header must stand on its own in a C program. */
#include "engine/player_api.h"

#include <string.h>

int player_api_from_c_failures(void);

static int g_endedCalls;

static void noteEnded(void) { ++g_endedCalls; }

/* Returns how many checks failed, so 0 is a pass; without a player nothing else can be tried and
   the count is 1. */
int player_api_from_c_failures(void) {
    int failures = 0;
    orvelo_player* player = player_create();
    if (player == NULL) return 1;

    if (player_get_active_output_kind(player) != 0) ++failures;
    if (!player_device_supports_output_format(player, 1920, 1080, 25.0)) ++failures;
    if (player_get_playback_rate(NULL) != 1) ++failures;
    player_set_video_ended_callback(player, noteEnded);

    CVideoFileInfo info = player_get_file_info(player);
    /* The sizes pin the struct layout a C compiler sees, which callers in other languages have to
       match. */
    if (sizeof info != 480 || info.width != 0 || strcmp(info.filename, "") != 0) ++failures;
    CPlaybackState state = player_get_playback_state(NULL);
    if (sizeof state != 48 || state.isPlaying || state.currentFrame != 0) ++failures;

    int32_t hours = -1, minutes = -1, seconds = -1, frames = -1;
    /* Drop-frame counting skips labels 00 and 01 when minute 1 begins, so frame 1800 reads
       00:01:00;02. */
    frame_to_timecode(1800, true, &hours, &minutes, &seconds, &frames, 29.97);
    if (hours != 0 || minutes != 1 || seconds != 0 || frames != 2) ++failures;

    COutputDeviceInfo outputs[2];
    if (sizeof outputs[0] != 396 || zk_get_output_devices(outputs, 0) != 0) ++failures;
    AJADeviceInfoC cards[2];
    if (sizeof cards[0] != 620 || aja_get_all_devices(NULL, 2) != 0) ++failures;

    orvelo_pixel_buffer* picture = pixel_buffer_create(PIXEL_FORMAT_V210, 1920, 1080);
    /* V210 packs 6 pixels into 16 bytes: 1920 / 6 * 16 = 5120. */
    if (picture == NULL || pixel_buffer_get_bytes_per_row(picture) != 5120) ++failures;
    pixel_buffer_release(picture);

    player_destroy(player);
    /* Read after the destroy, so a call made during teardown would count too. */
    if (g_endedCalls != 0) ++failures;
    return failures;
}
