// The emit thread's side of trim OUT: no frame at or past it reaches the output, whatever
// the frame queue or the device already holds when OUT moves while the clip plays. The
// decoder ends or wraps the clip behind the frames it had decoded past the new OUT.

#include <algorithm>
#include <mutex>
#include <span>

#include "engine/output/DisplayLag.h"
#include "engine/output/IDeviceSink.h"
#include "engine/playback/EmitLoop.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/TransportState.h"
#include "log/Log.h"

namespace orvelo::engine {

bool EmitLoop::pastTrimOut(const DecodedFrame& item) const {
    // A loop restart lands on IN: it is the way back inside the range.
    return item.picture && item.kind != DecodedFrame::Kind::LoopRestart &&
           parts_.transport.pastTrimOut(item.frameNumber);
}

bool EmitLoop::withdrawnPastTrimOut(int64_t frame) {
    if (!parts_.transport.pastTrimOut(frame)) return false;
    // Its display-lag entry went in before the wait for its slot.
    if (!parts_.lag.empty()) parts_.lag.dropNewest();
    return true;
}

void EmitLoop::keepWrittenAudio(const uint8_t* audio, size_t audioBytes) {
    if (!parts_.lag.empty()) writtenAudio_.keep(parts_.lag.newest().sequence, audio, audioBytes);
}

void EmitLoop::keepDeviceInsidePlayedRange() {
    DisplayLag& lag = parts_.lag;
    // Without a publication in this run, the lag does not describe what the device holds.
    if (device_ == nullptr || !lag.primed() || lag.empty()) return;
    std::lock_guard range(parts_.transport.playedRangeMutex());
    const TransportState& transport = parts_.transport;
    // The oldest entry is on the output, the newest ones still wait in the device.
    const size_t size = lag.size();
    size_t firstPast = 1;
    while (firstPast < size && !transport.pastTrimOut(lag.at(firstPast).frame)) ++firstPast;
    if (firstPast == size) return;
    const size_t firstQueued = size - std::min<size_t>(size_t(std::max(device_->deviceBufferLevel(), 0)), size - 1);

    log::line("TRIM-OUT", log::format("OUT=%lld moved before frame %lld written to the output \u2014 withdrawn",
                                      static_cast<long long>(transport.trimOut()),
                                      static_cast<long long>(lag.at(firstPast).frame)));
    // The device drops its whole queue: the frames inside the range go in again with the
    // sound they carried, those of a loop wrap queued behind OUT included. With none of them
    // queued before the first past OUT, the range's last frame is put back, so that the
    // device holds it.
    parts_.sink.flushPacingDeviceToRewrite();
    for (size_t i = std::min(firstQueued, firstPast - 1); i < size; ++i) {
        const DisplayLagEntry& entry = lag.at(i);
        if (transport.pastTrimOut(entry.frame)) continue;
        const std::span<const uint8_t> audio = writtenAudio_.of(entry.sequence);
        parts_.writer.emitFrameWithAudio(entry.picture, audio.empty() ? nullptr : audio.data(), audio.size(), false,
                                         nullptr, 0, 0);
    }
    lag.withdrawFrom(firstPast, [&](int64_t frame) { return transport.pastTrimOut(frame); });
}

}  // namespace orvelo::engine
