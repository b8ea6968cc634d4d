/*
 * Answers questions about a video format from one constant table, and derives frame sizes and
 * audio sample counts from the result. The format queries go through factsOf, so a format without
 * a row gets a neutral answer: zero, false, Unknown or Invalid. Frame rates are handled separately
 * by switches, which callers reach by passing on what frameRateOf returned. Nothing here keeps
 * state, so the calls need no particular order.
 */
#include "devices/aja/AjaVideoFormat.h"

#include <array>

namespace orvelo::devices::aja {

namespace {

struct FormatFacts {
    AjaVideoFormat format;
    const char* name;
    int width;
    int height;
    // Whole frames per second, not fields: 1080i59.94 carries R2997.
    AjaFrameRate rate;
    bool progressive;
    AjaStandard standard;
};

using F = AjaVideoFormat;
using R = AjaFrameRate;
using S = AjaStandard;

// Lookups compare the format field, so row order is free, but each format needs a single row
// because the first match wins. A format added to the enumeration stays unknown to every query
// until it has a row here.
constexpr std::array kFormats = {
    FormatFacts{F::F1080i5000, "1080i50", 1920, 1080, R::R2500, false, S::S1080},
    FormatFacts{F::F1080i5994, "1080i59.94", 1920, 1080, R::R2997, false, S::S1080},
    FormatFacts{F::F1080i6000, "1080i60", 1920, 1080, R::R3000, false, S::S1080},
    FormatFacts{F::F720p5994, "720p59.94", 1280, 720, R::R5994, true, S::S720},
    FormatFacts{F::F720p6000, "720p60", 1280, 720, R::R6000, true, S::S720},
    FormatFacts{F::F720p5000, "720p50", 1280, 720, R::R5000, true, S::S720},
    FormatFacts{F::F525i5994, "525i59.94", 720, 486, R::R2997, false, S::S525},
    FormatFacts{F::F625i5000, "625i50", 720, 576, R::R2500, false, S::S625},
    FormatFacts{F::F1080p2398, "1080p23.98", 1920, 1080, R::R2398, true, S::S1080p},
    FormatFacts{F::F1080p2400, "1080p24", 1920, 1080, R::R2400, true, S::S1080p},
    FormatFacts{F::F1080p2500, "1080p25", 1920, 1080, R::R2500, true, S::S1080p},
    FormatFacts{F::F1080p2997, "1080p29.97", 1920, 1080, R::R2997, true, S::S1080p},
    FormatFacts{F::F1080p3000, "1080p30", 1920, 1080, R::R3000, true, S::S1080p},
    FormatFacts{F::F1080p5000A, "1080p50a", 1920, 1080, R::R5000, true, S::S1080p},
    FormatFacts{F::F1080p5994A, "1080p59.94a", 1920, 1080, R::R5994, true, S::S1080p},
    FormatFacts{F::F1080p6000A, "1080p60a", 1920, 1080, R::R6000, true, S::S1080p},
    FormatFacts{F::F1080p2K2398, "2048x1080p23.98", 2048, 1080, R::R2398, true, S::S2K1080p},
    FormatFacts{F::F1080p2K2400, "2048x1080p24", 2048, 1080, R::R2400, true, S::S2K1080p},
    FormatFacts{F::F1080p2K2500, "2048x1080p25", 2048, 1080, R::R2500, true, S::S2K1080p},
    FormatFacts{F::F1080p2K2997, "2048x1080p29.97", 2048, 1080, R::R2997, true, S::S2K1080p},
    FormatFacts{F::F1080p2K3000, "2048x1080p30", 2048, 1080, R::R3000, true, S::S2K1080p},
    FormatFacts{F::F1080p2K5000A, "2048x1080p50a", 2048, 1080, R::R5000, true, S::S2K1080p},
    FormatFacts{F::F1080p2K5994A, "2048x1080p59.94a", 2048, 1080, R::R5994, true, S::S2K1080p},
    FormatFacts{F::F1080p2K6000A, "2048x1080p60a", 2048, 1080, R::R6000, true, S::S2K1080p},
    FormatFacts{F::F4x1920x1080p2398, "3840x2160p23.98", 3840, 2160, R::R2398, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p2400, "3840x2160p24", 3840, 2160, R::R2400, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p2500, "3840x2160p25", 3840, 2160, R::R2500, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p2997, "3840x2160p29.97", 3840, 2160, R::R2997, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p3000, "3840x2160p30", 3840, 2160, R::R3000, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p5000, "3840x2160p50", 3840, 2160, R::R5000, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p5994, "3840x2160p59.94", 3840, 2160, R::R5994, true, S::S3840x2160p},
    FormatFacts{F::F4x1920x1080p6000, "3840x2160p60", 3840, 2160, R::R6000, true, S::S3840x2160p},
    FormatFacts{F::F4x2048x1080p2398, "4096x2160p23.98", 4096, 2160, R::R2398, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p2400, "4096x2160p24", 4096, 2160, R::R2400, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p2500, "4096x2160p25", 4096, 2160, R::R2500, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p2997, "4096x2160p29.97", 4096, 2160, R::R2997, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p3000, "4096x2160p30", 4096, 2160, R::R3000, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p5000, "4096x2160p50", 4096, 2160, R::R5000, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p5994, "4096x2160p59.94", 4096, 2160, R::R5994, true, S::S4096x2160p},
    FormatFacts{F::F4x2048x1080p6000, "4096x2160p60", 4096, 2160, R::R6000, true, S::S4096x2160p},
};

// The pointer refers to the constant table and stays valid for the whole run. Unknown has no row,
// so it gives null like any unlisted number.
const FormatFacts* factsOf(AjaVideoFormat format) {
    for (const FormatFacts& facts : kFormats) {
        if (facts.format == format) return &facts;
    }
    return nullptr;
}

// v210 rows: 6 pixels per 16 bytes, padded to 128-byte multiples.
uint32_t v210RowBytes(int width) { return uint32_t((width + 47) / 48) * 128; }

// Rates that are a whole number times 1000/1001, such as 30000/1001 for 29.97.
bool isThousandOneFamily(AjaFrameRate rate) {
    return rate == R::R5994 || rate == R::R2997 || rate == R::R2398 || rate == R::R4795;
}

}  // namespace

AjaVideoFormat videoFormatFromNumber(int number) {
    // The enumeration has a fixed underlying type, so casting any int is well defined; the table
    // then decides whether the number is known.
    const FormatFacts* facts = factsOf(AjaVideoFormat(number));
    return facts ? facts->format : AjaVideoFormat::Unknown;
}

std::string videoFormatName(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->name : "Unknown";
}

int displayWidth(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->width : 0;
}

int displayHeight(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->height : 0;
}

AjaFrameRate frameRateOf(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->rate : AjaFrameRate::Unknown;
}

// Keeps the 1001 rates as exact ratios rather than rounded decimals, so long runs do not drift.
// Unknown gives 0.0, which a caller must check before dividing by it.
double framesPerSecond(AjaFrameRate rate) {
    switch (rate) {
    case R::R6000: return 60.0;
    case R::R5994: return 60000.0 / 1001.0;
    case R::R5000: return 50.0;
    case R::R4800: return 48.0;
    case R::R4795: return 48000.0 / 1001.0;
    case R::R3000: return 30.0;
    case R::R2997: return 30000.0 / 1001.0;
    case R::R2500: return 25.0;
    case R::R2400: return 24.0;
    case R::R2398: return 24000.0 / 1001.0;
    case R::Unknown: break;
    }
    return 0.0;
}

// For 1920x1080 a row takes (1920 + 47) / 48 = 40 groups of 128 bytes, or 5120, and the frame
// 5,529,600 bytes. A 1280-pixel row does not fill its last group: it takes 27 groups, or 3456
// bytes.
uint32_t videoActiveSize(AjaVideoFormat format, AjaPixelFormat) {
    const FormatFacts* facts = factsOf(format);
    return facts ? v210RowBytes(facts->width) * uint32_t(facts->height) : 0;
}

// A 720-line frame of 2,488,320 bytes is 607.5 pages, so it becomes 608 pages or 2,490,368 bytes.
// A 1080-line frame 1920 wide is exactly 1350 pages and stays as it is. An unknown format stays 0.
uint32_t videoWriteSize(AjaVideoFormat format, AjaPixelFormat pixelFormat) {
    constexpr uint32_t kPage = 4096;
    return (videoActiveSize(format, pixelFormat) + kPage - 1) / kPage * kPage;
}

AjaStandard standardOf(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->standard : AjaStandard::Invalid;
}

// False also covers unknown formats, so it does not by itself prove that a format is interlaced.
bool isProgressive(AjaVideoFormat format) {
    const FormatFacts* facts = factsOf(format);
    return facts && facts->progressive;
}

bool isMultiFormatCompatible(AjaFrameRate output, AjaFrameRate reference) {
    if (output == R::Unknown || reference == R::Unknown) return false;
    return isThousandOneFamily(output) == isThousandOneFamily(reference);
}

// The index should advance by one per video frame, since repeating or skipping one upsets the
// running total. Index 7 at 59.94 picks entry 2, which is 801 samples, or 1602 at 96 kHz. An
// unknown rate gives 0.
uint32_t audioSamplesPerFrame(AjaFrameRate rate, AjaAudioRate audioRate, uint64_t cadenceIndex) {
    // 48 kHz; the 1001 rates spread their fractional samples over a five-frame cadence.
    static constexpr uint32_t k5994[5] = {800, 801, 801, 801, 801};
    // Five frames must add up to exactly 8008 samples (48000 x 5 x 1001 / 30000); the 59.94 table
    // likewise adds up to 4004. Changing one entry would make audio drift against video.
    static constexpr uint32_t k2997[5] = {1602, 1601, 1602, 1601, 1602};
    uint32_t samples = 0;
    switch (rate) {
    case R::R6000: samples = 800; break;
    case R::R5994: samples = k5994[cadenceIndex % 5]; break;
    case R::R5000: samples = 960; break;
    case R::R4800: samples = 1000; break;
    case R::R4795: samples = 1001; break;
    case R::R3000: samples = 1600; break;
    case R::R2997: samples = k2997[cadenceIndex % 5]; break;
    case R::R2500: samples = 1920; break;
    case R::R2400: samples = 2000; break;
    case R::R2398: samples = 2002; break;
    case R::Unknown: break;
    }
    return audioRate == AjaAudioRate::Rate96k ? samples * 2 : samples;
}

}  // namespace orvelo::devices::aja
