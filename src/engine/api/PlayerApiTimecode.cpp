// The C interface: the timecode outputs' settings, and timecode helpers that need no player.

#include <algorithm>
#include <cmath>

#include "engine/api/PlayerApiSupport.h"
#include "engine/base/TimecodeMath.h"
#include "engine/player_api.h"

using namespace orvelo::engine;

namespace {

// Beyond this many frames a time is not a clip position; it only overflows.
constexpr double kMaxFrameNumber = 1e12;

// Each output pointer may be null, so a caller can ask for only the fields it wants.
void writeTimecode(const TimecodeFields& timecode, int32_t* hours, int32_t* minutes, int32_t* seconds,
                   int32_t* frames) {
    if (hours != nullptr) *hours = timecode.hours;
    if (minutes != nullptr) *minutes = timecode.minutes;
    if (seconds != nullptr) *seconds = timecode.seconds;
    if (frames != nullptr) *frames = timecode.frames;
}

}  // namespace

extern "C" {

// This setter and those down to player_set_xlr_ltc_absolute_mode only pass their value on. A null
// handle is ignored without a report, and channels and levels are not checked for range on this
// side.
void player_set_sdi_timecode_embed_enabled(orvelo_player* handle, bool enabled) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setSDITimecodeEmbedEnabled(enabled);
}

void player_set_sdi_timecode_absolute_mode(orvelo_player* handle, bool absolute) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setSDITimecodeAbsoluteMode(absolute);
}

void player_set_ltc_output_enabled(orvelo_player* handle, bool enabled) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLTCOutputEnabled(enabled);
}

void player_set_ltc_absolute_mode(orvelo_player* handle, bool absolute) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLTCAbsoluteMode(absolute);
}

void player_set_ltc_channel(orvelo_player* handle, int32_t channel) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLTCChannel(channel);
}

void player_set_ltc_level_db(orvelo_player* handle, double db) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLTCLevelDB(db);
}

void player_set_analog_ltc_absolute_mode(orvelo_player* handle, bool absolute) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setAnalogLTCAbsoluteMode(absolute);
}

void player_set_xlr_ltc_enabled(orvelo_player* handle, bool enabled) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setXLRLTCEnabled(enabled);
}

void player_set_xlr_ltc_channel(orvelo_player* handle, int32_t channel) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setXLRLTCChannel(channel);
}

void player_set_xlr_ltc_level_db(orvelo_player* handle, double db) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setXLRLTCLevelDB(db);
}

void player_set_xlr_ltc_absolute_mode(orvelo_player* handle, bool absolute) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setXLRLTCAbsoluteMode(absolute);
}

double timecode_to_seconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t frames, double fps) {
    const double rate = timecodeRateFor(fps);
    // A frame rate with no usable timecode rate gives 0 and never reaches the division below.
    if (rate <= 0) return 0;
    // The frames are counted at the timecode rate but divided by the caller's fps. Where both are
    // 25, 00:00:10:05 is 10 * 25 + 5 = 255 frames, or 10.2 seconds.
    return double(timecodeToFrameCount(TimecodeFields{hours, minutes, seconds, frames}, rate)) / fps;
}

void seconds_to_timecode(double seconds, double fps, int32_t* hours, int32_t* minutes, int32_t* secs, int32_t* frames) {
    const double rate = timecodeRateFor(fps);
    // The added half frame makes the cast below, which drops the fraction, round to the nearest
    // frame. If 10.2 seconds at 25 comes out as 254.9999, it becomes 255.4999 and then frame 255
    // instead of 254.
    const double position = seconds * fps + 0.5;
    // NaN would pass through the clamp, and casting it to an integer is undefined, so such input
    // gives an all-zero timecode.
    if (rate <= 0 || !std::isfinite(position)) {
        writeTimecode({}, hours, minutes, secs, frames);
        return;
    }
    // Clamping comes before the cast because a double outside the range of int64_t can't be
    // converted. Negative times end at frame 0: -3 seconds at 25 gives -74.5, then 0.
    const auto frame = int64_t(std::clamp(position, 0.0, kMaxFrameNumber));
    // Drop-frame counting follows from the rate here; in frame_to_timecode the caller chooses it.
    writeTimecode(frameToTimecode(frame, isDropFrameRate(rate), rate), hours, minutes, secs, frames);
}

// Takes a frame number instead of a time, so there is no rounding. Frame, drop-frame choice and
// fps reach frameToTimecode as given, without the clamp or the timecodeRateFor step of
// seconds_to_timecode.
void frame_to_timecode(int64_t frame, bool dropFrame, int32_t* hours, int32_t* minutes, int32_t* seconds,
                       int32_t* frames, double fps) {
    writeTimecode(frameToTimecode(frame, dropFrame, fps), hours, minutes, seconds, frames);
}

}  // extern "C"
