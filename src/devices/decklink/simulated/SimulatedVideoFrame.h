/*
 * Stands in for the mutable frame a DeckLink output creates, reference counted through its base
 * class. Callers fill the pixels through GetBytes() and stamp timecodes through the interface, and
 * the plain accessors let other code read both back without it.
 */
#pragma once

// A video frame made by a simulated output: its pixels in memory of its own and the
// timecodes set on it.

#include <DeckLinkAPI.h>

#include <array>
#include <cstdint>
#include <memory>

#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

struct SimulatedTimecode {
    // Tells a timecode of 00:00:00:00 that was set from one that was not set at all.
    bool set = false;
    std::array<uint8_t, 4> components{};  // hours, minutes, seconds, frames
    bool dropFrame = false;
};

class SimulatedVideoFrame final : public SimulatedObject<IDeckLinkMutableVideoFrame> {
public:
    SimulatedVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat);

    long GetWidth() override { return width_; }
    long GetHeight() override { return height_; }
    long GetRowBytes() override { return rowBytes_; }
    BMDPixelFormat GetPixelFormat() override { return pixelFormat_; }
    BMDFrameFlags GetFlags() override { return flags_; }
    HRESULT GetBytes(void** buffer) override;
    HRESULT GetTimecode(BMDTimecodeFormat format, IDeckLinkTimecode** timecode) override;
    // The out pointer is left untouched here, so a caller must go by the result code.
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary**) override { return E_NOTIMPL; }

    HRESULT SetFlags(BMDFrameFlags flags) override;
    HRESULT SetTimecode(BMDTimecodeFormat, IDeckLinkTimecode*) override { return E_NOTIMPL; }
    HRESULT SetTimecodeFromComponents(BMDTimecodeFormat format, uint8_t hours, uint8_t minutes, uint8_t seconds,
                                      uint8_t frames, BMDTimecodeFlags flags) override;
    HRESULT SetAncillaryData(IDeckLinkVideoFrameAncillary*) override { return E_NOTIMPL; }
    HRESULT SetTimecodeUserBits(BMDTimecodeFormat, BMDTimecodeUserBits) override { return E_NOTIMPL; }

    // Borrowed from the frame: hold a reference to the frame while reading, up to byteCount()
    // bytes.
    const uint8_t* pixels() const { return pixels_.get(); }
    size_t byteCount() const { return size_t(rowBytes_) * size_t(height_); }
    // The RP188 VITC1 and LTC timecodes last set.
    const SimulatedTimecode& vitc() const { return vitc_; }
    const SimulatedTimecode& ltc() const { return ltc_; }

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkMutableVideoFrame; }
    HRESULT queryOther(REFIID iid, LPVOID* out) override;

private:
    // The geometry is constant because pixels_ is allocated from it once; byteCount() would no
    // longer match the allocation if it could change.
    const int32_t width_;
    const int32_t height_;
    const int32_t rowBytes_;
    const BMDPixelFormat pixelFormat_;
    BMDFrameFlags flags_ = bmdFrameFlagDefault;
    std::unique_ptr<uint8_t[]> pixels_;
    SimulatedTimecode vitc_;
    SimulatedTimecode ltc_;
};

}  // namespace orvelo::devices::decklink::simulated
