// VideoPlayer: the operations that only check the engine handle, convert their arguments
// and call the engine.

#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"

namespace orvelo {
namespace {

// Null from the engine becomes an empty optional, while an empty string stays a present, empty
// QString, so callers can tell "no text" from "blank text". fromUtf8 copies the characters, so the
// result does not depend on the engine's buffer once this returns.
std::optional<QString> optionalEngineText(const char* text) {
    if (text == nullptr) return std::nullopt;
    return QString::fromUtf8(text);
}

// Converts a routing map entry by entry and in the same order, so entry 3 of the input is entry 3
// of the result. The size comes from the array type, so a caller cannot pass a map of another
// length by mistake.
template <std::size_t N>
std::array<std::int32_t, N> engineMap(const std::array<int, N>& map) {
    std::array<std::int32_t, N> converted{};
    for (std::size_t i = 0; i < N; ++i) converted[i] = toEngineInt32(map[i]);
    return converted;
}

}  // namespace

// The null test comes first and short-circuits, so the engine is not called without a handle and
// the answer is then false. isPaused is false then too, so "not playing" does not imply "paused".
bool VideoPlayer::isPlaying() const { return playerRef_ != nullptr && player_is_playing(playerRef_); }

bool VideoPlayer::isPaused() const { return playerRef_ != nullptr && player_is_paused(playerRef_); }

// Without an engine the value is dropped, not stored for a later one. The same holds for the other
// setters below, so a caller has to send its settings again once an engine exists.
void VideoPlayer::setLooping(bool looping) {
    if (playerRef_ != nullptr) player_set_looping(playerRef_, looping);
}

bool VideoPlayer::isLooping() const { return playerRef_ != nullptr && player_is_looping(playerRef_); }

// Both frames go on in full 64-bit width and are not compared here, so an in point after the out
// point reaches the engine as given.
void VideoPlayer::setLoopRange(std::int64_t inFrame, std::int64_t outFrame) {
    if (playerRef_ != nullptr) player_set_loop_range(playerRef_, inFrame, outFrame);
}

void VideoPlayer::startReverse(int step) {
    if (playerRef_ != nullptr) player_start_reverse(playerRef_, toEngineInt32(step));
}

void VideoPlayer::stopReverse() {
    if (playerRef_ != nullptr) player_stop_reverse(playerRef_);
}

bool VideoPlayer::isReversing() const { return playerRef_ != nullptr && player_is_reversing(playerRef_); }

void VideoPlayer::setReviewMode(bool enabled) {
    if (playerRef_ != nullptr) player_set_review_mode(playerRef_, enabled);
}

// Without an engine this answers 0, which a caller cannot tell from the engine reporting frame 0.
std::int64_t VideoPlayer::currentFrameNumberLive() const {
    return playerRef_ != nullptr ? player_get_current_frame_number(playerRef_) : 0;
}

bool VideoPlayer::preloadNextVideo(const QString& path, bool shouldLoop, std::int64_t inFrame, std::int64_t outFrame,
                                   bool cueBlackOnArrival, const std::optional<QString>& linkedAudio,
                                   double stillDuration, double ftbIn, double ftbOut, double gainDB) {
    if (playerRef_ == nullptr) return false;
    // The UTF-8 bytes are held in named locals because constData points into them, and they must
    // outlive the engine call below.
    const QByteArray clip = path.toUtf8();
    const QByteArray linked = linkedAudio ? linkedAudio->toUtf8() : QByteArray();
    // The optional decides the linked-audio argument, not the byte array: an absent path is passed
    // as a null pointer, while a present but empty one is passed as an empty C string.
    return player_preload_next_media(playerRef_, clip.constData(), linkedAudio ? linked.constData() : nullptr,
                                     shouldLoop, inFrame, outFrame, cueBlackOnArrival, stillDuration, ftbIn, ftbOut,
                                     gainDB);
}

void VideoPlayer::updateNextVideoLoopSetting(bool loop) {
    if (playerRef_ != nullptr) player_update_next_video_loop_setting(playerRef_, loop);
}

void VideoPlayer::clearNextVideoPreload() {
    if (playerRef_ != nullptr) player_clear_next_video_preload(playerRef_);
}

void VideoPlayer::armStartGate(std::int64_t instantNs) {
    if (playerRef_ != nullptr) player_arm_start_gate(playerRef_, instantNs);
}

void VideoPlayer::cancelStartGate() {
    if (playerRef_ != nullptr) player_cancel_start_gate(playerRef_);
}

// 0 stands for "no engine" here, so it must not be taken as a deadline.
std::int64_t VideoPlayer::alignedPlayDeadlineWallNs(double leadMs) const {
    return playerRef_ != nullptr ? player_aligned_play_deadline_wall_ns(playerRef_, leadMs) : 0;
}

// False covers both a missing engine and the engine's own refusal.
bool VideoPlayer::cueBlackFrame() { return playerRef_ != nullptr && player_cue_black_on_loaded_clip(playerRef_); }

void VideoPlayer::clearCueBlack() {
    if (playerRef_ != nullptr) player_clear_cue_black_hold(playerRef_);
}

void VideoPlayer::setFTB(double inSeconds, double outSeconds) {
    if (playerRef_ != nullptr) player_set_ftb(playerRef_, inSeconds, outSeconds);
}

void VideoPlayer::setOutgoingTransition(TransitionType type, double seconds, TransitionDirection direction,
                                        std::uint32_t colorRGB) {
    // The enumerators cross the C interface as plain numbers, so renumbering or reordering either
    // enum changes what the engine receives.
    if (playerRef_ != nullptr)
        player_set_outgoing_transition(playerRef_, std::int32_t(type), seconds, std::int32_t(direction), colorRGB);
}

void VideoPlayer::setClipGain(double dB) {
    if (playerRef_ != nullptr) player_set_clip_gain_db(playerRef_, dB);
}

void VideoPlayer::setKeyFill(bool enabled, bool external) {
    if (playerRef_ != nullptr) player_set_key_fill(playerRef_, enabled, external);
}

void VideoPlayer::setAJAOutputMode(AJAOutputMode mode) {
    // The engine takes a yes or no: fixed is sent as true and any other mode as false, so a mode
    // added to the enum would also arrive as false.
    if (playerRef_ != nullptr) player_set_aja_output_mode(playerRef_, mode == AJAOutputMode::fixed);
}

void VideoPlayer::setIdleImagePath(const QString& path) {
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the length of the call.
    if (playerRef_ != nullptr) player_set_idle_image_path(playerRef_, path.toUtf8().constData());
}

void VideoPlayer::setRamBufferDepth(int frames) {
    if (playerRef_ != nullptr) player_set_ram_buffer_depth(playerRef_, toEngineInt32(frames));
}

// An empty result means either that there is no engine or that the engine returned no text.
std::optional<QString> VideoPlayer::lastAJAError() const {
    return playerRef_ != nullptr ? optionalEngineText(player_get_last_aja_error(playerRef_)) : std::nullopt;
}

std::optional<QString> VideoPlayer::attachNotice() const {
    return playerRef_ != nullptr ? optionalEngineText(player_get_attach_notice(playerRef_)) : std::nullopt;
}

std::optional<QString> VideoPlayer::attachedDeviceName() const {
    return playerRef_ != nullptr ? optionalEngineText(player_get_attached_device_name(playerRef_)) : std::nullopt;
}

std::optional<QString> VideoPlayer::genlockStatus() const {
    return playerRef_ != nullptr ? optionalEngineText(player_get_genlock_status(playerRef_)) : std::nullopt;
}

bool VideoPlayer::deviceSupportsOutputFormat(int width, int height, double fps) const {
    // Unlike the other queries, this one answers true without an engine, so a format is not
    // reported as unsupported when there is nothing to ask.
    return playerRef_ == nullptr ||
           player_device_supports_output_format(playerRef_, toEngineInt32(width), toEngineInt32(height), fps);
}

VideoPlayer::ReferenceLock VideoPlayer::referenceLockCheck(double fps) const {
    // Starts as status -1 and rate 0, which is what the caller gets when there is no engine.
    // Otherwise the return value replaces the status, and the engine can write the reference rate
    // through the pointer.
    ReferenceLock lock;
    if (playerRef_ == nullptr) return lock;
    lock.status = player_reference_lock_check(playerRef_, fps, &lock.refFps);
    return lock;
}

void VideoPlayer::setAudioRouting(const std::array<int, kAudioChannelCount>& sdiMap, bool deviceEnabled) {
    if (playerRef_ == nullptr) return;
    // The converted map stays in a local because the engine gets a bare pointer, without a length,
    // and reads it during the call.
    const auto map = engineMap(sdiMap);
    player_set_audio_routing(playerRef_, map.data(), deviceEnabled);
}

void VideoPlayer::setMonitorRouting(const std::array<int, kAudioChannelCount>& map, int laneCount) {
    if (playerRef_ == nullptr) return;
    const auto converted = engineMap(map);
    // The full 16-entry map is passed whatever the lane count, and the count is not checked
    // against 16 here.
    player_set_monitor_routing(playerRef_, converted.data(), toEngineInt32(laneCount));
}

void VideoPlayer::setMonitorAudio(bool enabled, const QString& deviceUID) {
    if (playerRef_ != nullptr) player_set_monitor_audio(playerRef_, enabled, deviceUID.toUtf8().constData());
}

void VideoPlayer::setMonitorSampleRate(double hz) {
    if (playerRef_ != nullptr) player_set_monitor_sample_rate(playerRef_, hz);
}

void VideoPlayer::setMonitorAudioDelayMs(int milliseconds) {
    if (playerRef_ != nullptr) player_set_monitor_audio_delay_ms(playerRef_, toEngineInt32(milliseconds));
}

void VideoPlayer::applyTimecodeSettings(const TimecodeOutputSettings& settings) {
    // One check covers the whole run of calls. Each setting has its own engine setter, so a field
    // added to the struct has no effect until a call for it is added here.
    if (playerRef_ == nullptr) return;
    player_set_sdi_timecode_embed_enabled(playerRef_, settings.embedSDI);
    player_set_sdi_timecode_absolute_mode(playerRef_, settings.sdiAbsolute);
    player_set_ltc_output_enabled(playerRef_, settings.outputLTC);
    player_set_ltc_absolute_mode(playerRef_, settings.ltcAbsolute);
    player_set_ltc_channel(playerRef_, toEngineInt32(settings.ltcChannel));
    player_set_ltc_level_db(playerRef_, settings.ltcLevelDB);
    player_set_analog_ltc_absolute_mode(playerRef_, settings.analogLTCAbsolute);
    player_set_xlr_ltc_enabled(playerRef_, settings.xlrLtcEnabled);
    player_set_xlr_ltc_channel(playerRef_, toEngineInt32(settings.xlrLtcChannel));
    player_set_xlr_ltc_level_db(playerRef_, settings.xlrLtcLevelDB);
    player_set_xlr_ltc_absolute_mode(playerRef_, settings.xlrLtcRelative);
}

void VideoPlayer::dropLiveSynth(const QString& rowKey) {
    if (playerRef_ != nullptr) player_drop_live_synth(playerRef_, rowKey.toUtf8().constData());
}

bool VideoPlayer::refreshCuedLiveSynth() { return playerRef_ != nullptr && player_refresh_cued_live_synth(playerRef_); }

}  // namespace orvelo
