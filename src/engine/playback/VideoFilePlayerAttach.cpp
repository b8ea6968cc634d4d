// Attaching an output: the device sink for one enumerated output replaces the current
// sink (by unified index, or by the stable identifier the settings keep, with a
// fallback), and detaching puts a fresh preview sink back. Every failed attach leaves a
// working preview sink in place and the reason in the last error.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/FourCC.h"
#include "engine/output/DeviceSinkFactory.h"
#include "engine/output/OutputEnumeration.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// The first AJA or DeckLink output: an external display is attached only by its own identifier.
int firstNonDisplayIndex(const std::vector<OutputDeviceDescriptor>& devices) {
    const auto found = std::find_if(devices.begin(), devices.end(), [](const OutputDeviceDescriptor& device) {
        return device.kind != kSinkKindExternalDisplay;
    });
    return found == devices.end() ? -1 : int(found - devices.begin());
}

int indexOfStableID(const std::vector<OutputDeviceDescriptor>& devices, const std::string& stableID) {
    if (stableID.empty()) return -1;
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const OutputDeviceDescriptor& device) { return device.stableID == stableID; });
    return found == devices.end() ? -1 : int(found - devices.begin());
}

}  // namespace

// --- The public operations -------------------------------------------------------

bool VideoFilePlayer::initializeAJADevice(int unifiedIndex) { return impl_->attachAJADevice(unifiedIndex); }

bool VideoFilePlayer::initializeOutputByStableID(const char* stableID) {
    return impl_->attachOutputByStableID(stableID != nullptr ? stableID : "");
}

void VideoFilePlayer::shutdownAJADevice() {
    log::line("SINK", "detach to preview: stopping output threads, releasing device");
    impl_->detachToPreview();
    log::line("SINK", "detach to preview: done");
}

void VideoFilePlayer::setDeviceSinkMaker(DeviceSinkMaker maker) { impl_->setDeviceSinkMaker(std::move(maker)); }

std::string VideoFilePlayer::getAttachNotice() const { return impl_->sink().attachNotice(); }

// --- Attaching -------------------------------------------------------------------

void VideoFilePlayer::Impl::setDeviceSinkMaker(DeviceSinkMaker maker) {
    deviceSinkMaker_ = maker ? std::move(maker) : DeviceSinkMaker(createDeviceSink);
}

bool VideoFilePlayer::Impl::attachAJADevice(int index) {
    log::line("SINK", log::format("attachAJADevice index=%d", index));
    sink_.setAttachNotice({});
    transport_.halt();
    stopPlaybackThread();
    joinFirstFrameWork();
    idle_.stop();

    // The device in place goes first, so that it is released before it is opened again.
    if (std::unique_ptr<IVideoOutputSink> previous = sink_.takeOut()) previous->shutdown();
    sink_.setAttachedDeviceName({});

    const std::vector<OutputDeviceDescriptor> devices = enumerateOutputDevices();
    if (devices.empty()) {
        const std::string error = "No output devices found (AJA or Blackmagic)";
        sink_.setLastError(error);
        log::error("SINK", error);
        sink_.installPreview();
        return false;
    }
    if (index == -1) {
        sink_.setLastError({});
        log::line("SINK", "no output device selected \u2014 preview/idle");
        sink_.installPreview();
        engageIdleOutput(true);
        return false;
    }
    if (index < 0 || size_t(index) >= devices.size()) {
        log::line("SINK",
                  log::format("device index %d out of range (%zu devices) \u2014 using 0", index, devices.size()));
        index = 0;
    }

    const OutputDeviceDescriptor& device = devices[size_t(index)];
    log::line("SINK", log::format("attaching %s device '%s' (vendor index %d, unified %d)",
                                  device.kind == kSinkKindDeckLink ? "Blackmagic" : "AJA", device.name.c_str(),
                                  device.vendorIndex, index));
    std::unique_ptr<IDeviceSink> sink = deviceSinkMaker_(device);
    if (!sink) {
        const std::string error =
            "No driver for the output \u201c" + device.name + "\u201d is built into this program.";
        sink_.setLastError(error);
        log::error("SINK", "device initialize() failed: " + error);
        sink_.installPreview();
        return false;
    }
    sink->setOutputConnector(sink_.outputConnector());
    sink->setKeying(sink_.keyEnabled(), sink_.keyExternal());
    sink->setSDITimecodeEmbedEnabled(timecodeOutputs_.sdiTimecodeEmbedEnabled());
    sink->setExtraVideoLatencyMs(std::max(-monitorAudio_.delayMs(), 0));

    // Opened and configured before it goes in, outside the sink mutex: a device may take
    // seconds for either, and the main thread's polls take that mutex.
    if (!sink->initialize()) {
        const std::string error = sink->lastError();
        sink_.setLastError(error);
        log::error("SINK", "device initialize() failed: " + error);
        sink.reset();
        sink_.installPreview();
        return false;
    }
    // A format the device does not list would fail its first configure.
    if (sink_.fitOutputFormatTo(*sink) && sink_.fixedOutputFormat()) configureFrameConverters();
    if (media_.loaded()) {
        const VideoFormatSpec format = sink_.formatForClip(clipInfo_.snapshot(), synth_.isCurrent(), true,
                                                           media_.decodeFormat() == kPixelFormatBGRA);
        if (!sink->configure(format)) {
            const std::string error = sink->lastError();
            sink_.setLastError(error);
            log::error("SINK", "device configure() rejected current clip: " + error);
            sink->shutdown();
            sink.reset();
            sink_.installPreview();
            sink_.setConfiguredRate(0);
            return false;
        }
        sink_.setConfiguredRate(format.fps);
    }

    sink_.install(std::move(sink));
    sink_.setAttachedDeviceName(device.name);
    sink_.setLastError({});
    if (!media_.loaded()) engageIdleOutput(true);
    return true;
}

bool VideoFilePlayer::Impl::attachOutputByStableID(const std::string& stableID) {
    const std::vector<OutputDeviceDescriptor> devices = enumerateOutputDevices();
    int index = indexOfStableID(devices, stableID);
    const bool fellBack = index < 0;
    if (fellBack) index = firstNonDisplayIndex(devices);
    log::line("SINK", log::format("attachOutputByStableID '%s' -> unified index %d", stableID.c_str(), index));
    const bool attached = attachAJADevice(index);
    if (attached && fellBack && !stableID.empty()) {
        // The operator chose another output; say which one is on air in its place.
        const std::string onAir = sink_.attachedDeviceName();
        log::warning("SINK", "stored output '" + stableID + "' is not present \u2014 attached '" + onAir + "' instead");
        sink_.setAttachNotice("The chosen output (" + stableID + ") was not found; \u201c" + onAir +
                              "\u201d is on air instead. Choose the output again in the settings to keep it.");
    }
    return attached;
}

// --- Detaching -------------------------------------------------------------------

void VideoFilePlayer::Impl::detachToPreview() {
    // A device given up because it stopped taking frames leaves its reason for the operator.
    const std::string stallReason = sink_.ask(std::string(), [](const IDeviceSink& device) {
        return device.isStalled() ? device.lastError() : std::string();
    });
    transport_.halt();
    sink_.setAttachedDeviceName({});
    sink_.setAttachNotice({});
    stopPlaybackThread();
    joinFirstFrameWork();
    idle_.stop();

    auto preview = std::make_unique<PreviewSink>();
    preview->initialize();
    if (media_.loaded()) {
        const VideoFileInfo clip = clipInfo_.snapshot();
        const double rate = clip.frameRate > 0 ? clip.frameRate : kDefaultClipRate;
        preview->configure({clip.width, clip.height, rate, false});
        sink_.setConfiguredRate(rate);
    }
    sink_.install(std::move(preview));
    if (!stallReason.empty()) sink_.setLastError(stallReason);
}

}  // namespace orvelo::engine
