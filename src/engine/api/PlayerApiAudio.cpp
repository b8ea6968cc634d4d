// The C interface: transitions, programme and monitor audio and the RAM buffer.

#include <algorithm>
#include <array>

#include "engine/api/PlayerApiSupport.h"

using namespace orvelo::engine;

extern "C" {

// When playerFrom yields no player the call does nothing and reports nothing; the other setters
// here behave the same way.
void player_set_outgoing_transition(orvelo_player* handle, int32_t type, double seconds, int32_t direction,
                                    uint32_t colour) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setOutgoingTransition(type, seconds, direction, colour);
}

void player_set_ftb(orvelo_player* handle, double fadeInSeconds, double fadeOutSeconds) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setFTB(fadeInSeconds, fadeOutSeconds);
}

void player_get_audio_levels(orvelo_player* handle, float* levels) {
    // Without a player the caller's levels are left as they were, so they should be initialised
    // beforehand.
    if (VideoFilePlayer* player = playerFrom(handle)) player->getAudioLevels(levels);
}

void player_set_audio_channel_muted(orvelo_player* handle, int32_t channel, bool muted) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setAudioChannelMuted(channel, muted);
}

bool player_is_audio_channel_muted(orvelo_player* handle, int32_t channel) {
    const VideoFilePlayer* player = playerFrom(handle);
    // Without a player every channel reads as not muted.
    return player != nullptr && player->isAudioChannelMuted(channel);
}

void player_set_clip_gain_db(orvelo_player* handle, double db) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setClipGainDB(db);
}

void player_set_audio_routing(orvelo_player* handle, const int32_t* map, bool deviceEnabled) {
    // The map goes on as the caller's own pointer, unlike the monitor map, which is copied first.
    if (VideoFilePlayer* player = playerFrom(handle)) player->setAudioRouting(map, deviceEnabled);
}

void player_get_ram_buffer_status(orvelo_player* handle, int32_t* level, int32_t* capacity) {
    VideoFilePlayer* player = playerFrom(handle);
    if (player == nullptr) return;
    // The engine fills int references, so locals stand between them and the caller's pointers.
    // That also lets a caller pass null for a value it does not need. Without a player neither
    // output is written.
    int queued = 0;
    int room = 0;
    player->getRamBufferStatus(queued, room);
    if (level != nullptr) *level = queued;
    if (capacity != nullptr) *capacity = room;
}

void player_set_ram_buffer_depth(orvelo_player* handle, int32_t frames) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setRamBufferDepth(frames);
}

void player_set_monitor_audio(orvelo_player* handle, bool enabled, const char* device_uid) {
    // The device name may be missing; optionalText deals with that case before the engine sees it.
    if (VideoFilePlayer* player = playerFrom(handle)) player->setMonitorAudio(enabled, optionalText(device_uid));
}

void player_set_monitor_routing(orvelo_player* handle, const int32_t* map, int32_t lane_count) {
    VideoFilePlayer* player = playerFrom(handle);
    if (player == nullptr) return;
    // Copied first: the caller's array may change while the engine reads it.
    std::array<int32_t, 16> lanes{};
    // A count of 0 becomes 1 and 20 becomes 16, so the copy cannot run past the local array. A map
    // that is given must hold at least the clamped count of entries, which means one entry even
    // for a lane_count of 0.
    const int32_t count = std::clamp(lane_count, 1, int32_t(lanes.size()));
    if (map != nullptr) std::copy_n(map, count, lanes.begin());
    // A missing map is passed on as null and not as an array of zeros, so the engine can tell no
    // map from a map that names channel 0 throughout.
    player->setMonitorRouting(map != nullptr ? lanes.data() : nullptr, count);
}

void player_set_monitor_sample_rate(orvelo_player* handle, double hz) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setMonitorSampleRate(hz);
}

void player_set_monitor_audio_delay_ms(orvelo_player* handle, int32_t ms) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setMonitorAudioDelayMs(ms);
}

}  // extern "C"
