/*
 * Backs a simulated frame with its own pixel memory and checks the timecodes and pointers callers
 * pass in. The memory is allocated once at construction and not replaced by any method here, so a
 * pointer from GetBytes() stays good as long as the frame lives.
 */
#include "devices/decklink/simulated/SimulatedVideoFrame.h"

namespace orvelo::devices::decklink::simulated {

// Row bytes times height, so row padding counts and the width plays no part: 3840 bytes by 1080
// rows gives 4,147,200 bytes.
SimulatedVideoFrame::SimulatedVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat)
    : width_(width), height_(height), rowBytes_(rowBytes), pixelFormat_(pixelFormat),
      // Zeroed, as a fresh device buffer reads.
      pixels_(new uint8_t[size_t(rowBytes) * size_t(height)]()) {}

HRESULT SimulatedVideoFrame::GetBytes(void** buffer) {
    if (buffer == nullptr) return E_POINTER;
    *buffer = pixels_.get();
    return S_OK;
}

// The timecode objects are not simulated; the test hook reads what was set.
HRESULT SimulatedVideoFrame::GetTimecode(BMDTimecodeFormat, IDeckLinkTimecode** timecode) {
    if (timecode == nullptr) return E_POINTER;
    *timecode = nullptr;
    return E_NOTIMPL;
}

HRESULT SimulatedVideoFrame::SetFlags(BMDFrameFlags flags) {
    flags_ = flags;
    return S_OK;
}

HRESULT SimulatedVideoFrame::SetTimecodeFromComponents(BMDTimecodeFormat format, uint8_t hours, uint8_t minutes,
                                                       uint8_t seconds, uint8_t frames, BMDTimecodeFlags flags) {
    SimulatedTimecode* target = format == bmdTimecodeRP188VITC1 ? &vitc_
                                : format == bmdTimecodeRP188LTC ? &ltc_
                                                                : nullptr;
    if (target == nullptr) return E_INVALIDARG;
    // Checked before anything is stored, so a refused timecode leaves the earlier one in place:
    // 23:59:59 passes, hour 24 does not.
    if (hours > 23 || minutes > 59 || seconds > 59) return E_INVALIDARG;
    *target = {.set = true,
               .components = {hours, minutes, seconds, frames},
               .dropFrame = (flags & bmdTimecodeIsDropFrame) != 0};
    return S_OK;
}

HRESULT SimulatedVideoFrame::queryOther(REFIID iid, LPVOID* out) {
    if (!sameInterface(iid, IID_IDeckLinkVideoFrame)) return E_NOINTERFACE;
    // The pointer handed out carries a reference of its own, which the caller must release.
    AddRef();
    *out = static_cast<IDeckLinkVideoFrame*>(this);
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
