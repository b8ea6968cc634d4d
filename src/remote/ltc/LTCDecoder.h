#pragma once

// Decodes linear timecode (SMPTE 12M biphase-mark code) straight from audio samples: it
// follows the zero crossings of one channel, measures each interval against an adaptive
// bit period, shifts the bits into an 80-bit window and reads a frame whenever the window
// ends in the forward sync word. The rate is guessed from the bit period. A break in the
// signal (silence, an interval too long for a cell, a whole cell after a lone half) empties
// the window, so that a frame is read only from 80 bits received since; a sample that is not
// a finite number is skipped. Which frames are passed on is the gate's to say. One decoder per
// capture, used by one thread at a time; no allocation and no lock per sample.

#include "remote/ltc/LTCFrameGate.h"
#include "remote/ltc/LTCFrameList.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvelo {

class LTCDecoder {
public:
    // The bit rate of 25 fps LTC (80 bits × 25 frames): the starting estimate.
    static constexpr double kStartBitsPerSecond = 2000.0;
    // The bit period stays within what 24 to 30 fps need, with room either side, so that
    // noise in a fading signal cannot drag it where real cells no longer fit.
    static constexpr double kSlowestBitsPerSecond = 1800.0;
    static constexpr double kFastestBitsPerSecond = 2600.0;
    static constexpr float kEnvelopeDecay = 0.9995f;
    // At or below this envelope a crossing only moves the polarity.
    static constexpr float kSilentEnvelope = 0.01f;
    // Interval limits in bit periods: below a glitch, up to a half cell, up to a full cell.
    static constexpr double kGlitchLimit = 0.25;
    static constexpr double kHalfCellLimit = 0.75;
    static constexpr double kFullCellLimit = 1.6;
    static constexpr double kAdaptation = 0.05;
    static constexpr int kWindowBits = 80;
    // Bits 64 to 79, oldest first: 0011 1111 1111 1101.
    static constexpr std::uint16_t kSyncWord = 0x3FFD;

    explicit LTCDecoder(double sampleRate);

    // Runs `count` samples through the decoder, sample k read at index k × stride (one
    // channel of an interleaved block: its first sample and the channel count). Returns the
    // frames completed during this call, in order.
    LTCFrameList process(const float* samples, std::size_t count, std::size_t stride);

private:
    void adaptBitPeriod(double measured);
    void breakSignal();
    void push(std::uint8_t bit, LTCFrameList& frames);
    int field(int first, int last) const;

    const double sampleRate_;
    double bitPeriod_;
    const double shortestBitPeriod_;
    const double longestBitPeriod_;
    bool lastPositive_ = false;
    double samplesSinceTransition_ = 0;
    // How far before the sample that showed it the last crossing lay, in samples.
    double crossingLag_ = 0;
    float lastFinite_ = 0;
    bool halfPending_ = false;
    // The first half cell of a pending "1", so that the bit adapts from both halves.
    double firstHalfLength_ = 0;
    // The last 80 bits, oldest first.
    std::array<std::uint8_t, kWindowBits> bits_{};
    // The newest 16 bits, newest in the lowest bit, to spot the sync word cheaply.
    std::uint16_t lastSixteen_ = 0;
    // Bits pushed since the last break, counted up to a full window.
    int bitsSinceBreak_ = 0;
    // Bits pushed since the last sync word (counted round a multiple of a frame's bits), or
    // -1 when none has come since the last break.
    static constexpr int kStepCheckBits = kWindowBits * 1000;
    int bitsSinceSync_ = -1;
    float envelope_ = 0;
    std::uint64_t samplesRead_ = 0;
    LTCFrameGate gate_;
};

}  // namespace orvelo
