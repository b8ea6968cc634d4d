#pragma once

// One decoded LTC timecode as it travels from the decoder to the trigger logic, the
// receiver's texts and the trigger editor. A plain value; equal when all six fields are.

#include <string>

namespace orvelo {

struct LTCFrame {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    // The drop-frame flag of the LTC word (bit 10).
    bool dropFrame = false;
    // The nominal rate guessed from the bit period: 24, 25 or 30 (29.97 DF reads as 30).
    int fps = 30;

    // "HH:MM:SS:FF", with ";" before the frames in drop frame.
    std::string display() const;
    // The next frame, carrying through to the hours (which wrap at 24); in drop frame the
    // labels 00 and 01 of each minute not divisible by ten are skipped.
    LTCFrame advancedByOneFrame() const;

    bool operator==(const LTCFrame&) const = default;
};

}  // namespace orvelo
