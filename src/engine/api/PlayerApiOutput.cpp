// The C interface: output attachment, device queries, start gate, output format, idle
// picture and cue in black.

#include <utility>
#include <vector>

#include "engine/api/PlayerApiSupport.h"
#include "engine/base/EngineClock.h"

using namespace orvelo::engine;

extern "C" {

// Passes C calls on to the VideoFilePlayer behind the opaque handle and keeps no state besides
// per-thread copies of returned texts. A null handle is accepted: setters then do nothing, and
// queries give a fixed answer that differs from one question to the next. Values go through
// unchecked, except that null texts and arrays become empty ones. No lock is taken here, so which
// calls may overlap is decided by the player.
bool player_initialize_aja_device(orvelo_player* handle, int32_t unifiedIndex) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->initializeAJADevice(unifiedIndex);
}

bool player_initialize_output_by_stable_id(orvelo_player* handle, const char* stableID) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->initializeOutputByStableID(stableID);
}

// The connector value isn't checked on this side, and nothing is returned, so the caller doesn't
// learn here whether it was taken up.
void player_set_bmd_output_connector(orvelo_player* handle, int64_t connector) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setBMDOutputConnector(connector);
}

void player_shutdown_aja_device(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->shutdownAJADevice();
}

bool player_is_aja_device_ready(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isAJADeviceReady();
}

bool player_is_aja_device_present_live(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isAJADevicePresentLive();
}

const char* player_get_last_aja_error(orvelo_player* handle) {
    // The returned pointer leads into this copy. It holds until the same thread calls this
    // function again, even for another player, or until the thread ends. A caller that needs the
    // text longer, or on another thread, must copy it. Null means either no player or an empty
    // text.
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getLastAJAError()) : nullptr;
}

const char* player_get_attach_notice(orvelo_player* handle) {
    // Each text getter has a copy of its own, so fetching the notice leaves an error text fetched
    // earlier on this thread intact.
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getAttachNotice()) : nullptr;
}

const char* player_get_attached_device_name(orvelo_player* handle) {
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getAttachedDeviceName()) : nullptr;
}

int32_t player_get_active_output_kind(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->activeOutputKind() : 0;
}

// Without a player the answer is true, so a null handle reads as "no restriction". The three
// queries that follow keep to the same rule, while player_device_supports_keying answers false.
bool player_device_supports_analog_ltc_bnc(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player == nullptr || player->deviceSupportsAnalogLTCBNC();
}

bool player_device_supports_xlr_ltc(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player == nullptr || player->deviceSupportsXLRBreakoutLTC();
}

bool player_device_supports_sdi_embedded_audio(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player == nullptr || player->deviceSupportsSDIEmbeddedAudio();
}

bool player_device_supports_output_format(orvelo_player* handle, int32_t width, int32_t height, double fps) {
    VideoFilePlayer* player = playerFrom(handle);
    return player == nullptr || player->deviceSupportsOutputFormat(width, height, fps);
}

// A null handle gives -1 and leaves referenceFps unwritten, so a caller that reads it regardless
// must set it beforehand.
int32_t player_reference_lock_check(orvelo_player* handle, double fps, double* referenceFps) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->referenceLockCheck(fps, referenceFps) : -1;
}

const char* player_get_genlock_status(orvelo_player* handle) {
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getGenlockStatus()) : nullptr;
}

// The rate is 0.0 for a null handle; check it before dividing by it.
double player_get_genlock_framerate(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->getGenlockFramerate() : 0.0;
}

// Each output pointer is optional, so a caller can ask for just the values it needs. When the
// result is false none of them is written, and the caller's variables keep their old contents.
bool player_get_device_metrics(orvelo_player* handle, double* fps, double* smoothness, uint64_t* framesWritten,
                               uint32_t* deviceFrameIndex, int32_t* bufferLevel, int32_t* bufferCapacity,
                               uint64_t* framesDropped) {
    VideoFilePlayer* player = playerFrom(handle);
    // One local record is filled by a single getDeviceMetrics call and then spread over the
    // outputs, so the values belong to the same reading.
    VideoFilePlayer::DeviceMetrics metrics;
    if (player == nullptr || !player->getDeviceMetrics(metrics)) return false;
    if (fps != nullptr) *fps = metrics.observedFPS;
    if (smoothness != nullptr) *smoothness = metrics.observedSmoothness;
    if (framesWritten != nullptr) *framesWritten = metrics.totalFramesWritten;
    if (deviceFrameIndex != nullptr) *deviceFrameIndex = metrics.currentDeviceFrameIndex;
    if (bufferLevel != nullptr) *bufferLevel = metrics.deviceBufferLevel;
    if (bufferCapacity != nullptr) *bufferCapacity = metrics.deviceBufferCapacity;
    if (framesDropped != nullptr) *framesDropped = metrics.framesDropped;
    return true;
}

void player_set_key_fill(orvelo_player* handle, bool enabled, bool external) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setKeyFill(enabled, external);
}

// A null handle counts as no keying, the opposite of the other device_supports queries above.
bool player_device_supports_keying(orvelo_player* handle, bool external) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->deviceSupportsKeying(external);
}

// Needs no handle because it goes straight to the engine's clock, so readings taken for different
// players come from the same clock.
int64_t player_clock_now_ns(void) { return engineClockNs(); }

void player_arm_start_gate(orvelo_player* handle, int64_t fireNs) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->armStartGate(fireNs);
}

void player_arm_start_gate_hold(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->armStartGateHold();
}

void player_arm_start_gate_after_seek(orvelo_player* handle, int64_t fireNs) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->armStartGateAfterSeek(fireNs);
}

void player_cancel_start_gate(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->cancelStartGate();
}

// The callback is passed on as it is, null included.
void player_set_gate_ready_callback(orvelo_player* handle, player_callback callback) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setGateReadyCallback(callback);
}

// The result for a null handle is 0, which is no deadline; test for it before using the value as a
// time.
int64_t player_aligned_play_deadline_wall_ns(orvelo_player* handle, double leadMs) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->alignedPlayDeadlineWallNs(leadMs) : 0;
}

void player_set_default_output_format(orvelo_player* handle, int32_t width, int32_t height, double fps) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setDefaultOutputFormat(width, height, fps);
}

// Builds one list from three parallel arrays, each of which must hold at least count entries. With
// widths {1920, 1280}, heights {1080, 720}, rates {50, 50} and count 2, the player gets 1920x1080
// at 50, then 1280x720 at 50. The order of the arrays is kept.
void player_set_output_format_fallbacks(orvelo_player* handle, const int32_t* widths, const int32_t* heights,
                                        const double* rates, int32_t count) {
    VideoFilePlayer* player = playerFrom(handle);
    if (player == nullptr) return;
    std::vector<VideoFormatSpec> formats;
    // One null array is enough to skip the loop, and a count of zero or less does the same. The
    // player is still called, with an empty list. The last field of each entry is false because
    // the C interface has no argument for it.
    if (widths != nullptr && heights != nullptr && rates != nullptr)
        for (int32_t i = 0; i < count; ++i) formats.push_back({widths[i], heights[i], rates[i], false});
    player->setOutputFormatFallbacks(std::move(formats));
}

void player_set_aja_output_mode(orvelo_player* handle, bool fixed) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setAJAOutputMode(fixed);
}

void player_set_idle_content(orvelo_player* handle, int32_t kind, const char* text) {
    // A null text becomes an empty one, so the player never gets a null pointer from here; kind is
    // passed on either way.
    if (VideoFilePlayer* player = playerFrom(handle)) player->setIdleContent(kind, text != nullptr ? text : "");
}

void player_set_idle_image_path(orvelo_player* handle, const char* path) {
    // To the player a null path and an empty path are the same.
    if (VideoFilePlayer* player = playerFrom(handle)) player->setIdleImagePath(path != nullptr ? path : "");
}

// False can mean a null handle as well as a refusal by the player; the result doesn't tell them
// apart.
bool player_engage_idle_output(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->engageIdleOutput();
}

bool player_cue_black_on_loaded_clip(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->cueBlackOnLoadedClip();
}

// Unlike player_cue_black_on_loaded_clip this returns nothing, so a null handle goes unnoticed by
// the caller.
void player_set_cue_black_on_next_extract(orvelo_player* handle, bool enabled) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setCueBlackOnNextExtract(enabled);
}

void player_clear_cue_black_hold(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->clearCueBlackHold();
}

}  // extern "C"
