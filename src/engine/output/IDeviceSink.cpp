/*
 * Supplies neutral answers for the optional device operations: queries report no, zero or unknown,
 * and setters do nothing, so a device overrides just what it has. The default
 * flushPendingFramesToRewrite() is built from two other virtual calls and so follows a device's
 * own versions of them.
 */
#include "engine/output/IDeviceSink.h"

#include <algorithm>

namespace orvelo::engine {

bool IDeviceSink::pacesByFrameQueue() const { return false; }
bool IDeviceSink::isStalled() const { return false; }
uint32_t IDeviceSink::samplesPerVideoFrame(uint64_t) const { return 0; }
void IDeviceSink::setSDITimecodeEmbedEnabled(bool) {}
bool IDeviceSink::isSDITimecodeEmbedEnabled() const { return false; }
void IDeviceSink::setNextFrameTimecode(int, int, int, int, bool) {}
void IDeviceSink::setNextFrameAnalogLTC(int, int, int, int, bool) {}
bool IDeviceSink::supportsAnalogLTCBNC() const { return false; }
bool IDeviceSink::supportsAnalogBreakoutLTC() const { return false; }
bool IDeviceSink::supportsSDIEmbeddedAudio() const { return false; }
void IDeviceSink::setOutputConnector(int64_t) {}
bool IDeviceSink::offersKeying() const { return false; }
bool IDeviceSink::supportsKeying(bool) const { return false; }
void IDeviceSink::setKeying(bool, bool) {}
// Accepts every format, unlike the other support queries, so a device with limits has to override
// it.
bool IDeviceSink::supportsOutputFormat(const VideoFormatSpec&) const { return true; }
// The pointer is left unwritten here, so a caller must not read the reference rate after -1.
int IDeviceSink::referenceLockCheck(double, double*) const { return -1; }
int64_t IDeviceSink::alignedPlayDeadlineWallNs(double) const { return 0; }
void IDeviceSink::setExtraVideoLatencyMs(int) {}
uint32_t IDeviceSink::currentDeviceFrameIndex() const { return 0; }
int32_t IDeviceSink::deviceBufferLevel() const { return 0; }
int32_t IDeviceSink::deviceBufferCapacity() const { return 0; }
void IDeviceSink::flushPendingFrames() {}
int32_t IDeviceSink::flushPendingFramesToRewrite() {
    // The level is read before the flush, which may empty the queue it counts. A level of 3
    // returns 3; a negative one returns 0.
    const int32_t held = std::max(deviceBufferLevel(), 0);
    flushPendingFrames();
    return held;
}
bool IDeviceSink::flushTakesFrameOnOutput() const { return false; }
int32_t IDeviceSink::slotsOfLastWrite() const { return 1; }
void IDeviceSink::resetAudioOutput() {}

}  // namespace orvelo::engine
