// The emit thread's side of trim OUT: no frame at or past it reaches the output, whatever
// the frame queue or the device already holds when OUT moves while the clip plays, and
// every frame the device held inside the range still does, once and in order. The decoder
// ends or wraps the clip behind the frames it had decoded past the new OUT.

#include <algorithm>
#include <mutex>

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
    // Its display-lag entry went in before the wait for its slot, unless taking the device's
    // frames back has withdrawn it already.
    if (!parts_.lag.empty() && parts_.lag.newest().frame == frame) parts_.lag.dropNewest();
    return true;
}

void EmitLoop::noteWritten(int64_t frame, const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes) {
    // A device that restarted its output on this write queued copies of the picture ahead
    // of the audio: each is a frame it holds, to be written again should OUT move now.
    for (int32_t copy = 1; device_ != nullptr && copy < device_->slotsOfLastWrite(); ++copy)
        parts_.written.keep(frame, picture, nullptr, 0);
    parts_.written.keep(frame, picture, audio, audioBytes);
    noteFrameShownNext();
}

void EmitLoop::forgetWritten() {
    parts_.written.clear();
    parts_.transport.setFrameShownNext(-1);
    parts_.transport.setFrameWrittenLast(-1);
}

bool EmitLoop::writtenPastTrimOut(const WrittenFrames::Write& write) const {
    return !write.clipBefore && parts_.transport.pastTrimOut(write.frame);
}

void EmitLoop::noteFrameShownNext() {
    if (device_ == nullptr) return;
    // The device holds the newest writes, as many as its level; the oldest of them is on
    // its output already when its level counts that frame. A restart's copies are writes
    // of their own, so the count holds then too.
    const WrittenFrames& writes = parts_.written;
    const int32_t onOutput = device_->flushTakesFrameOnOutput() ? 1 : 0;
    const int64_t held = std::max(device_->deviceBufferLevel(), 0);
    const int64_t written = int64_t(writes.size());
    const bool known = held > onOutput && held <= written;
    const WrittenFrames::Write* next = known ? &writes.at(size_t(written - held + onOutput)) : nullptr;
    parts_.transport.setFrameShownNext(next != nullptr && !next->clipBefore ? next->frame : -1);
    const bool anyWritten = written > 0 && !writes.at(size_t(written - 1)).clipBefore;
    parts_.transport.setFrameWrittenLast(anyWritten ? writes.at(size_t(written - 1)).frame : -1);
}

void EmitLoop::followTrimOutLocked() {
    if (parts_.transport.takeTrimOutMoved()) keepDeviceInsidePlayedRangeLocked();
}

void EmitLoop::keepDeviceInsidePlayedRangeLocked() {
    if (device_ == nullptr) return;
    TransportState& transport = parts_.transport;
    WrittenFrames& writes = parts_.written;
    const auto past = [this](const WrittenFrames::Write& write) { return writtenPastTrimOut(write); };
    // What the device gave back when OUT moved, and what it still holds, are the newest
    // writes, oldest first; nothing was written in between.
    const size_t givenBack = size_t(transport.takeFramesGivenBackForOut());
    const size_t written = writes.size();
    const size_t held = std::min(written, givenBack + size_t(std::max(device_->deviceBufferLevel(), 0)));
    size_t firstPast = written - held;
    while (firstPast < written && !past(writes.at(firstPast))) ++firstPast;
    if (firstPast == written && givenBack == 0) return;

    if (firstPast < written)
        log::line("TRIM-OUT", log::format("OUT=%lld moved before frame %lld written to the output \u2014 withdrawn",
                                          static_cast<long long>(transport.trimOut()),
                                          static_cast<long long>(writes.at(firstPast).frame)));
    // The device drops its whole queue: the frames inside the range go in again, in their
    // order, with the sound they carried, those of a loop wrap queued behind OUT and those
    // of the clip before a switch still ahead of this one's included.
    const size_t givenBackNow =
        std::min(written, givenBack + size_t(std::max(parts_.sink.flushPacingDeviceToRewrite(), 0)));
    writes.forgetNewestWhere(givenBackNow, past);
    const size_t kept = writes.size();
    for (size_t i = kept - std::min(kept, givenBackNow - (written - kept)); i < kept; ++i) {
        const WrittenFrames::Write& write = writes.at(i);
        parts_.writer.emitFrameWithAudio(write.picture, write.audio.empty() ? nullptr : write.audio.data(),
                                         write.audio.size(), false, nullptr, 0, 0);
    }
    noteFrameShownNext();
    if (!parts_.lag.empty()) parts_.lag.withdrawFrom(1, [&](int64_t frame) { return transport.pastTrimOut(frame); });
}

}  // namespace orvelo::engine
