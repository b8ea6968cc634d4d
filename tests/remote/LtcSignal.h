#pragma once

// LTC audio made at test time by libltc's encoder, with the frames it encodes, so that a
// decoder can be checked against an independent writer. Plain C++.

#include "remote/ltc/LTCFrame.h"

#include <cstddef>
#include <ostream>
#include <vector>

namespace orvelo {

// Test failures name frames as timecode with their rate.
inline void PrintTo(const LTCFrame& frame, std::ostream* out) { *out << frame.display() << " @" << frame.fps; }

}  // namespace orvelo

namespace orvelo::test {

struct LtcRate {
    double fps = 25;  // 24, 25, 29.97 or 30
    bool dropFrame = false;
};

inline void PrintTo(const LtcRate& rate, std::ostream* out) {
    *out << rate.fps << (rate.dropFrame ? " fps DF" : " fps");
}

struct LtcSignal {
    std::vector<float> samples;
    // What each encoded frame holds, in order, with the nominal rate the decoder reports.
    std::vector<LTCFrame> frames;
    // Where each frame ends: the index of the first sample after it.
    std::vector<std::size_t> frameEnds;
};

// `count` consecutive frames from `start` (its rate and flag fields are ignored), at an
// amplitude of `peak` (1 = full scale), each edge rising in `riseMicroseconds` (the standard's
// 40 µs; longer ones stand for a line that rounds the signal).
LtcSignal encodeLtc(LtcRate rate, double sampleRate, LTCFrame start, int count, float peak = 0.7f,
                    double riseMicroseconds = 40);

// Narrow-band noise whose zero crossings come about every `crossingSamples`, peaking
// near `peak`.
std::vector<float> bandNoise(int count, double crossingSamples, float peak, unsigned seed = 7);

// `block` frames of `channels` interleaved channels, `channel` (0-based) carrying `samples`
// from `offset`, the others filled with `others`.
std::vector<float> interleave(const std::vector<float>& samples, int offset, int block, int channels, int channel,
                              float others = 0.0f);

}  // namespace orvelo::test
