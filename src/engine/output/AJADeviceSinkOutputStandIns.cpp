// Stand-ins of the AJA sink's frame output, status and idle pictures until they are built.

#include "engine/output/AJADeviceSink.h"

namespace orvelo::engine {

void FallbackPacer::pace(double) {}

// Returns at once, so a loop that calls this gets no pacing from it.
void AJADeviceSink::waitForNextFrameTime() {}
// Reports each frame as not written; neither pointer is read, so both may be null.
bool AJADeviceSink::writeFrame(const PixelBuffer*, const uint8_t*, size_t) { return false; }
// Zero for any frame index, so a caller must not divide by it.
uint32_t AJADeviceSink::samplesPerVideoFrame(uint64_t) const { return 0; }
void AJADeviceSink::setSDITimecodeEmbedEnabled(bool) {}
// False even after setSDITimecodeEmbedEnabled(true), because that setter keeps nothing.
bool AJADeviceSink::isSDITimecodeEmbedEnabled() const { return false; }
void AJADeviceSink::setNextFrameTimecode(int, int, int, int, bool) {}
void AJADeviceSink::setNextFrameAnalogLTC(int, int, int, int, bool) {}
bool AJADeviceSink::supportsAnalogLTCBNC() const { return false; }
bool AJADeviceSink::supportsAnalogBreakoutLTC() const { return false; }
bool AJADeviceSink::supportsSDIEmbeddedAudio() const { return false; }
bool AJADeviceSink::writeIdleFrame() { return false; }
std::string AJADeviceSink::genlockStatus() const { return "—"; }
double AJADeviceSink::genlockFramerate() const { return 0; }
double AJADeviceSink::observedFPS() const { return 0; }
// 1.0 while observedFPS is 0, so smoothness alone does not show that frames are flowing.
double AJADeviceSink::observedSmoothness() const { return 1.0; }
uint64_t AJADeviceSink::totalFramesWritten() const { return 0; }
uint32_t AJADeviceSink::currentDeviceFrameIndex() const { return 0; }
int32_t AJADeviceSink::deviceBufferLevel() const { return 0; }
// Level and capacity are both 0, so a fill ratio needs a check before dividing.
int32_t AJADeviceSink::deviceBufferCapacity() const { return 0; }
uint64_t AJADeviceSink::framesDropped() const { return 0; }
void AJADeviceSink::resetDropBaseline() {}
void AJADeviceSink::suppressDropReportingForFrames(int) {}
void AJADeviceSink::armFpsWarmupFrames(int) {}
void AJADeviceSink::armStartupDropGrace(int, int) {}
// The idle and hold setters drop their arguments, and writeIdleFrame returns false whatever was
// set.
void AJADeviceSink::setIdleContent(DeviceIdleKind, const std::string&) {}
void AJADeviceSink::setIdleImagePath(const std::string&) {}
void AJADeviceSink::setHoldImage(const std::string&) {}
void AJADeviceSink::clearHoldImage() {}
void AJADeviceSink::ioDiagRestart(bool) {}

}  // namespace orvelo::engine
