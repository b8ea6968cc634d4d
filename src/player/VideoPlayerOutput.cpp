// VideoPlayer: the output device, the idle picture, mutes, the synthetic raster and the
// preview drain.

#include <cstdint>
#include <vector>

#include "log/Log.h"
#include "player/AudioMeterState.h"
#include "player/ListedOutputFormat.h"
#include "player/PlayerPreviewSource.h"
#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"
#include "settings/AppSettings.h"

namespace orvelo {

// The index is ignored: the device is picked by the stable identifier kept in the settings. The
// result is false without an engine handle and in preview-only mode, where no attach is tried.
bool VideoPlayer::initializeAJADevice(int /*deviceIndex*/) {
    if (playerRef_ == nullptr) return false;
    const AppSettings& settings = services_.settings;
    player_set_bmd_output_connector(playerRef_, settings.bmdOutputConnector.value());
    bool attached = false;
    if (services_.previewOnly()) {
        log::line("OUTPUT", "Second copy of the application: preview only, no output device");
    } else {
        attached = player_initialize_output_by_stable_id(playerRef_,
                                                         settings.selectedOutputStableID.value().toUtf8().constData());
    }
    // Readiness is asked of the engine again instead of being copied from the attach result, and
    // this also runs when preview-only mode skipped the attach.
    publishDeviceReady();
    return attached;
}

// Clears the published flag without asking the engine. pollGenlock relies on this after a device
// has gone: with the flag false, its next tick neither looks for the device nor shuts it down
// again.
void VideoPlayer::shutdownAJADevice() {
    if (playerRef_ == nullptr) return;
    player_shutdown_aja_device(playerRef_);
    publish(isAJADeviceReady_, false, &VideoPlayer::isAJADeviceReadyChanged);
}

void VideoPlayer::setDefaultOutputFormat(AJAOutputFormat format) {
    if (playerRef_ == nullptr) return;
    const AJAOutputFormat listed = listedOutputFormat(format);
    if (listed != format)
        log::line("OUTPUT", "the output device does not list " + displayName(format).toStdString() + " \u2014 using " +
                                displayName(listed).toStdString() + ", the nearest format it lists");
    // A device attached later that does not list the format is offered the others in turn,
    // before its first configure.
    std::vector<std::int32_t> widths;
    // The three arrays run in parallel: entry i of each describes one format. Only the length of
    // the widths is passed on, so every pass of the loop must add to all three.
    std::vector<std::int32_t> heights;
    std::vector<double> rates;
    // Ordered by nearness to the format asked for, not to the one the present device lists.
    for (AJAOutputFormat fallback : formatsNearestFirst(format)) {
        const OutputFormatSpec fallbackSpec = outputFormatSpec(fallback);
        widths.push_back(fallbackSpec.width);
        heights.push_back(fallbackSpec.height);
        rates.push_back(fallbackSpec.fps);
    }
    // Sent before the default format, because setting that may already bring a device up, which
    // then needs the fallbacks.
    player_set_output_format_fallbacks(playerRef_, widths.data(), heights.data(), rates.data(),
                                       std::int32_t(widths.size()));
    const OutputFormatSpec spec = outputFormatSpec(listed);
    player_set_default_output_format(playerRef_, spec.width, spec.height, spec.fps);
    // The idle picture was engaged again at the new format, which may bring the device up.
    publishDeviceReady();
}

AJAOutputFormat VideoPlayer::listedOutputFormat(AJAOutputFormat configured) const {
    // The qualified name reaches the free function; unqualified, it would find this member
    // instead. The free function makes the choice and asks the device through the callback.
    return orvelo::listedOutputFormat(configured, [this](const OutputFormatSpec& spec) {
        return deviceSupportsOutputFormat(spec.width, spec.height, spec.fps);
    });
}

void VideoPlayer::setIdleContent(AJAIdleContent content) {
    if (playerRef_ == nullptr) return;
    const char* text = content == AJAIdleContent::text ? "ORVELO" : "";
    // The enum's numeric value goes to the engine unchanged, so its order must agree with the
    // engine's numbering.
    player_set_idle_content(playerRef_, std::int32_t(content), text);
}

QString VideoPlayer::activeOutputKindString() const {
    if (playerRef_ == nullptr) return outputKindName(0);
    return outputKindName(player_get_active_output_kind(playerRef_));
}

// A channel outside 0 to kAudioChannelCount - 1 is ignored without a message.
void VideoPlayer::setAudioChannelMuted(int channel, bool muted) {
    if (playerRef_ == nullptr || channel < 0 || channel >= kAudioChannelCount) return;
    player_set_audio_channel_muted(playerRef_, channel, muted);
    // The change is made on a copy, so that publish still finds the old mutes in the member to
    // compare with.
    ChannelMutes mutes = audioChannelMuted_;
    mutes[std::size_t(channel)] = muted;
    publish(audioChannelMuted_, mutes, &VideoPlayer::audioChannelMutedChanged);
    // A muted meter drops to 0 at once; an unmuted one waits for the next level poll.
    if (muted) services_.audioMeters.zeroLevel(channel);
}

void VideoPlayer::toggleAudioChannelMute(int channel) {
    // The setter checks the range too, but the array is read here first: channel -1 would turn
    // into a huge index.
    if (playerRef_ == nullptr || channel < 0 || channel >= kAudioChannelCount) return;
    setAudioChannelMuted(channel, !audioChannelMuted_[std::size_t(channel)]);
}

OutputRaster VideoPlayer::synthOutputRaster() const {
    OutputRaster raster;
    if (playerRef_ == nullptr) return raster;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0;
    player_get_synth_output_spec(playerRef_, &width, &height, &fps);
    // Each value is taken on its own, and one of 0 or less leaves the raster's default: 1280 x 720
    // with a rate of 0 changes the size and keeps the default rate.
    if (width > 0) raster.width = width;
    if (height > 0) raster.height = height;
    if (fps > 0) raster.fps = fps;
    return raster;
}

PreviewDrain VideoPlayer::drainPreviewFrames(std::vector<EnginePicture>& into) {
    return previewSource_->drainPreviewFrames(into);
}

// The caller shares ownership, so the source lives on while a copy is held.
std::shared_ptr<PreviewFrameSource> VideoPlayer::previewFrameSource() const { return previewSource_; }

}  // namespace orvelo
