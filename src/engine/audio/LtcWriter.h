#pragma once

// Linear timecode as audio: one 80-bit LTC frame per video frame, biphase-mark coded as
// a hard square wave into one column of an interleaved programme block. Pure functions,
// no allocation: they run once or twice per decoded frame on the decoder thread.

#include <array>
#include <cstdint>

#include "engine/base/TimecodeMath.h"

namespace orvelo::engine {

constexpr int kLtcBitsPerFrame = 80;
// Interleaved channels of the programme block the LTC is written into.
constexpr int kLtcBlockChannels = 16;

using LtcBits = std::array<uint8_t, kLtcBitsPerFrame>;

// One byte per bit, bit 0 first: the BCD time fields, the drop-frame flag and the sync
// word; user bits and the other flags are 0. Hours are taken modulo 24 (the hours-tens
// field has two bits); each other field keeps only the bits its place has.
void packLTCBits(LtcBits& bits, const TimecodeFields& timecode, bool dropFrame);

// Which bits of the LTC frame one video frame carries: all 80, or, at rates above 30 fps
// where LTC runs at half the frame rate (its frame field counts no higher than 39), the
// first or the second 40 of the frame pair's word.
enum class LtcSpan { Whole, FirstHalf, SecondHalf };

// Writes the LTC frame of `timecode` (or the half `span` says) over `sampleFrames` sample
// frames into column `channel` (clamped to 0..15) of `block`, 16 int32 per sample frame.
// `level` is the linear amplitude (clamped to 0..1). `polarity` (+1 or -1) is the level
// the wave ended the previous frame on, and is left at the level this frame ends on, so
// the wave stays continuous from frame to frame. Nothing is written when `sampleFrames` < 1.
void writeLTCToChannel(int32_t* block, int64_t sampleFrames, int32_t channel, const TimecodeFields& timecode,
                       bool dropFrame, int32_t& polarity, float level, LtcSpan span = LtcSpan::Whole);

}  // namespace orvelo::engine
