#pragma once

// The card's video formats and frame rates, with what the card derives from a format:
// raster, rate, frame sizes in v210, SDI standard and the audio cadence. Format numbers
// are the card's own, so logs and an adapter to the vendor's library agree on them.

#include <cstdint>
#include <string>

#include "devices/aja/AjaTypes.h"

namespace orvelo::devices::aja {

enum class AjaVideoFormat : int32_t {
    Unknown = 0,
    F1080i5000 = 1,
    F1080i5994 = 2,
    F1080i6000 = 3,
    F720p5994 = 4,
    F720p6000 = 5,
    F1080p2997 = 8,
    F1080p3000 = 9,
    F1080p2500 = 10,
    F1080p2398 = 11,
    F1080p2400 = 12,
    F1080p2K2398 = 13,
    F1080p2K2400 = 14,
    F720p5000 = 17,
    F1080p5000A = 23,
    F1080p5994A = 24,
    F1080p6000A = 25,
    F1080p2K2500 = 26,
    F525i5994 = 32,
    F625i5000 = 33,
    F4x1920x1080p2398 = 83,
    F4x1920x1080p2400 = 84,
    F4x1920x1080p2500 = 85,
    F4x2048x1080p2398 = 89,
    F4x2048x1080p2400 = 90,
    F4x2048x1080p2500 = 91,
    F4x1920x1080p2997 = 92,
    F4x1920x1080p3000 = 93,
    F4x2048x1080p2997 = 96,
    F4x2048x1080p3000 = 97,
    F4x1920x1080p5000 = 100,
    F4x1920x1080p5994 = 101,
    F4x1920x1080p6000 = 102,
    F4x2048x1080p5000 = 103,
    F4x2048x1080p5994 = 104,
    F4x2048x1080p6000 = 105,
    F1080p2K6000A = 110,
    F1080p2K5994A = 111,
    F1080p2K2997 = 112,
    F1080p2K3000 = 113,
    F1080p2K5000A = 114,
};

enum class AjaFrameRate : int32_t {
    Unknown = 0,
    R6000,
    R5994,
    R3000,
    R2997,
    R2500,
    R2400,
    R2398,
    R5000,
    R4800,
    R4795,
};

enum class AjaStandard : int32_t {
    S1080 = 0,
    S720 = 1,
    S525 = 2,
    S625 = 3,
    S1080p = 4,
    S2K1080p = 5,
    S3840x2160p = 6,
    S4096x2160p = 7,
    Invalid = 8
};

// The format with this card number, or Unknown for a number the layer does not know.
AjaVideoFormat videoFormatFromNumber(int number);
// The card's name of the format ("1080p25", "4x1920x1080p59.94"); "Unknown" when unknown.
std::string videoFormatName(AjaVideoFormat format);

int displayWidth(AjaVideoFormat format);
int displayHeight(AjaVideoFormat format);
AjaFrameRate frameRateOf(AjaVideoFormat format);
double framesPerSecond(AjaFrameRate rate);
// Bytes of one v210 frame's active picture (rows padded to the card's 128-byte multiple).
uint32_t videoActiveSize(AjaVideoFormat format, AjaPixelFormat pixelFormat);
// Bytes the card moves per frame: the active size rounded up to its 4096-byte pages.
uint32_t videoWriteSize(AjaVideoFormat format, AjaPixelFormat pixelFormat);
AjaStandard standardOf(AjaVideoFormat format);
bool isProgressive(AjaVideoFormat format);

// Whether an output at `output` can lock to a reference at `reference` (same clock family).
bool isMultiFormatCompatible(AjaFrameRate output, AjaFrameRate reference);
// Audio sample frames that go with video frame `cadenceIndex` at 48 kHz (1602/1601 cadences).
uint32_t audioSamplesPerFrame(AjaFrameRate rate, AjaAudioRate audioRate, uint64_t cadenceIndex);

}  // namespace orvelo::devices::aja
