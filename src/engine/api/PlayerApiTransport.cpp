// The C interface: transport, preview, reverse play, next clip and synthetic clips.

#include "engine/api/CRecordConversion.h"
#include "engine/api/PlayerApiSupport.h"
#include "engine/playback/SynthClipInfo.h"

using namespace orvelo::engine;

extern "C" {

// When playerFrom gives null, this answers false, and so do the other bool calls here; && stops
// before the method is reached through a null pointer. False can therefore mean either no player
// or a player that returned false.
bool player_play(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->play();
}

bool player_pause(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->pause();
}

bool player_stop(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->stop();
}

// The frame number goes on as given, with no range check here, so negative or too large values are
// left to seekToFrame.
bool player_seek_to_frame(orvelo_player* handle, int64_t frame) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->seekToFrame(frame);
}

bool player_seek_to_time(orvelo_player* handle, double seconds) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->seekToTime(seconds);
}

// The state is returned by value with no success flag beside it, so a call without a player still
// gives back a record, the one from zeroedRecord.
CPlaybackState player_get_playback_state(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? convertPlaybackState(player->getPlaybackState()) : zeroedRecord<CPlaybackState>();
}

bool player_is_playing(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isPlaying();
}

bool player_is_paused(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isPaused();
}

// Setters without a result do nothing when there is no player, and the caller is not told.
void player_set_playback_rate(orvelo_player* handle, int32_t rate) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setPlaybackRate(rate);
}

// The fallback is 1 and not 0, unlike the frame number, which falls back to 0.
int32_t player_get_playback_rate(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->playbackRate() : 1;
}

void player_set_review_mode(orvelo_player* handle, bool enabled) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setReviewMode(enabled);
}

void player_set_loop_range(orvelo_player* handle, int64_t inFrame, int64_t outFrame) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLoopRange(inFrame, outFrame);
}

// Without a player the answer is 0, which cannot be told apart from frame 0 by the value alone.
int64_t player_get_current_frame_number(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? player->getCurrentFrameNumber() : 0;
}

// detach() takes the picture out of the temporary wrapper before that wrapper is destroyed at the
// end of the expression, so its reference passes to the caller, who has to let go of it. Null
// means no player or no picture.
orvelo_pixel_buffer* player_get_current_frame(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? handleFor(player->getCurrentFrameAsPixelBuffer().detach()) : nullptr;
}

int32_t player_drain_preview_frames(orvelo_player* handle, orvelo_pixel_buffer** out, int32_t max,
                                    orvelo_pixel_buffer** current, double* paceFps) {
    // Both optional results are reset before any early return, so a caller never reads a stale
    // picture or pace from them. The entries of out are not cleared: only the returned count says
    // how many are valid.
    if (current != nullptr) *current = nullptr;
    if (paceFps != nullptr) *paceFps = 0;
    VideoFilePlayer* player = playerFrom(handle);
    // Nothing to drain into: the queue stays as it is for the next caller.
    if (player == nullptr || out == nullptr || max < 1) return 0;
    // The casts change only the pointer type, so the player writes straight into the caller's
    // array and the caller's current slot. Either of current and paceFps may still be null at this
    // point.
    return player->drainPreviewFrames(reinterpret_cast<PixelBuffer**>(out), max,
                                      reinterpret_cast<PixelBuffer**>(current), paceFps);
}

void player_set_video_ended_callback(orvelo_player* handle, player_callback callback) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setVideoEndedCallback(callback);
}

void player_start_reverse(orvelo_player* handle, int32_t step) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->startReverse(step);
}

void player_stop_reverse(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->stopReverse();
}

bool player_is_reversing(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isReversing();
}

void player_set_looping(orvelo_player* handle, bool looping) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->setLooping(looping);
}

bool player_is_looping(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->isLooping();
}

// A null path is refused before the player is called, so such a call leaves whatever was preloaded
// as it was.
bool player_preload_next_video(orvelo_player* handle, const char* path, bool loop, int64_t inFrame, int64_t outFrame,
                               bool cueBlack) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && path != nullptr && player->preloadNextVideo(path, loop, inFrame, outFrame, cueBlack);
}

bool player_preload_next_media(orvelo_player* handle, const char* path, const char* linkedAudio, bool loop,
                               int64_t inFrame, int64_t outFrame, bool cueBlack, double stillDuration,
                               double fadeInSeconds, double fadeOutSeconds, double gainDb) {
    VideoFilePlayer* player = playerFrom(handle);
    // The player's method takes stillDuration before loop, while this function takes it after
    // cueBlack. Numbers and bools convert silently into each other, so a swapped argument would
    // still compile; check the order when adding one. Unlike path, linkedAudio is not checked for
    // null here but goes through optionalText.
    return player != nullptr && path != nullptr &&
           player->preloadNextMedia(path, optionalText(linkedAudio), stillDuration, loop, inFrame, outFrame, cueBlack,
                                    fadeInSeconds, fadeOutSeconds, gainDb);
}

bool player_switch_to_next_video(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->switchToNextVideo();
}

void player_update_next_video_loop_setting(orvelo_player* handle, bool loop) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->updateNextVideoLoopSetting(loop);
}

void player_clear_next_video_preload(orvelo_player* handle) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->clearNextVideoPreload();
}

// The locals start at the defaults and are passed to the player by reference, so a call without a
// player still reports a usable size and rate. Each result pointer may be null on its own.
void player_get_synth_output_spec(orvelo_player* handle, int32_t* width, int32_t* height, double* fps) {
    int32_t specWidth = kSynthDefaultWidth;
    int32_t specHeight = kSynthDefaultHeight;
    double specFps = kSynthDefaultFps;
    if (VideoFilePlayer* player = playerFrom(handle)) player->getSynthOutputSpec(specWidth, specHeight, specFps);
    if (width != nullptr) *width = specWidth;
    if (height != nullptr) *height = specHeight;
    if (fps != nullptr) *fps = specFps;
}

int32_t player_push_live_synth_frame(orvelo_player* handle, const char* key, orvelo_pixel_buffer* frame) {
    VideoFilePlayer* player = playerFrom(handle);
    if (player == nullptr || key == nullptr || frame == nullptr) return 0;
    // The wrapper made by retaining() has its own hold on the picture, so the caller keeps the
    // reference it came with. This is the reverse of player_get_current_frame, where the reference
    // is handed over.
    return player->pushLiveSynthFrame(key, RetainedPixelBuffer::retaining(pictureFrom(frame)));
}

void player_drop_live_synth(orvelo_player* handle, const char* key) {
    // The initializer form lets the player and the key be tested together; a null key drops
    // nothing.
    if (VideoFilePlayer* player = playerFrom(handle); player != nullptr && key != nullptr) player->dropLiveSynth(key);
}

bool player_refresh_cued_live_synth(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->refreshCuedLiveSynth();
}

}  // extern "C"
