/*
 * Turns BGRA, l10r, l64r and 2vuy pictures into v210 one row at a time. A reader chosen by pixel
 * format spreads the row into 10-bit luma, Cb and Cr scratch arrays, and packV210Row then writes
 * them into a pooled picture. RGB passes through fixed-point BT.709 arithmetic, while 2vuy is only
 * widened. The pool and the scratch row are sized together for the current raster and shared by
 * calls, so the mutex covers the whole conversion.
 */
#include "engine/picture/V210Converter.h"

#include <algorithm>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"
#include "engine/picture/V210Rows.h"

namespace orvelo::engine {

namespace {

// BT.709 from full-range RGB to video-range 10-bit Y'CbCr, with R, G, B from 0 to 1:
// Y' = 64 + 876 (Kr R + Kg G + Kb B), Cb = 512 + 896 (B − Y) / 1.8556,
// Cr = 512 + 896 (R − Y) / 1.5748. Fixed point with `kShift` fraction bits over inputs
// whose largest code is `kMaximum`; chroma is taken from the sum of a pair of pixels.
template <typename Wide, int kShift, int kMaximum>
struct Bt709 {
    static constexpr double kKr = 0.2126;
    static constexpr double kKg = 0.7152;
    static constexpr double kKb = 0.0722;
    // Dividing by the largest input code lets one formula serve each depth. With 8-bit input and
    // 16 fraction bits the sums stay below 2^27, so int32_t holds them; 876 << 24 already exceeds
    // 32 bits, which is why the deeper formats use int64_t.
    static constexpr double kLumaScale = 876.0 / kMaximum * double(Wide(1) << kShift);
    static constexpr double kChromaScale = 896.0 / kMaximum * double(Wide(1) << kShift);
    // The cast truncates toward zero, so the half takes the value's sign to round negative chroma
    // coefficients to nearest as well.
    static constexpr Wide fixed(double value) { return Wide(value + (value < 0 ? -0.5 : 0.5)); }
    static constexpr Wide kYr = fixed(kKr * kLumaScale), kYg = fixed(kKg * kLumaScale), kYb = fixed(kKb * kLumaScale);
    static constexpr Wide kCbR = fixed(-kKr / 1.8556 * kChromaScale), kCbG = fixed(-kKg / 1.8556 * kChromaScale),
                          kCbB = fixed(0.5 * kChromaScale);
    static constexpr Wide kCrR = fixed(0.5 * kChromaScale), kCrG = fixed(-kKg / 1.5748 * kChromaScale),
                          kCrB = fixed(-kKb / 1.5748 * kChromaScale);
    // Black level plus half a unit, so the final shift rounds to nearest: 8-bit black gives 64 and
    // white gives 940.
    static constexpr Wide kLumaOffset = (Wide(64) << kShift) + (Wide(1) << (kShift - 1));
    // Chroma works on the sum of two pixels, so it has one more fraction bit and the extra shift
    // halves the sum. The 512 offset outweighs the most negative sum, so the shifted value stays
    // positive, from 64 to 960.
    static constexpr Wide kChromaOffset = (Wide(512) << (kShift + 1)) + (Wide(1) << kShift);

    static uint32_t luma(Wide r, Wide g, Wide b) {
        return uint32_t((kYr * r + kYg * g + kYb * b + kLumaOffset) >> kShift);
    }
    static uint32_t cb(Wide r, Wide g, Wide b) {
        return uint32_t((kCbR * r + kCbG * g + kCbB * b + kChromaOffset) >> (kShift + 1));
    }
    static uint32_t cr(Wide r, Wide g, Wide b) {
        return uint32_t((kCrR * r + kCrG * g + kCrB * b + kChromaOffset) >> (kShift + 1));
    }
};

// One RGB format: how to read pixel x of a row, and its conversion.
struct BgraPixels {
    using Wide = int32_t;
    using Math = Bt709<int32_t, 16, 255>;
    // The fourth byte, alpha, is not read, so transparency has no effect on the result.
    static void read(const uint8_t* row, int32_t x, Wide& r, Wide& g, Wide& b) {
        const uint8_t* pixel = row + 4 * size_t(x);
        b = pixel[0];
        g = pixel[1];
        r = pixel[2];
    }
};

// 'l10r': 10-bit R, G, B in one little-endian word, 2 bits unused at the top.
struct L10rPixels {
    using Wide = int64_t;
    using Math = Bt709<int64_t, 24, 1023>;
    static void read(const uint8_t* row, int32_t x, Wide& r, Wide& g, Wide& b) {
        const uint8_t* pixel = row + 4 * size_t(x);
        const uint32_t word = pixel[0] | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
        r = (word >> 20) & 0x3FF;
        g = (word >> 10) & 0x3FF;
        b = word & 0x3FF;
    }
};

// 'l64r': 16-bit little-endian R, G, B, A.
struct L64rPixels {
    using Wide = int64_t;
    using Math = Bt709<int64_t, 24, 65535>;
    static void read(const uint8_t* row, int32_t x, Wide& r, Wide& g, Wide& b) {
        const uint8_t* pixel = row + 8 * size_t(x);
        r = pixel[0] | pixel[1] << 8;
        g = pixel[2] | pixel[3] << 8;
        b = pixel[4] | pixel[5] << 8;
    }
};

// Luma is computed per pixel and chroma per pair, from the RGB sum rather than from two rounded
// chroma values. Width 5 gives five luma samples and three of each chroma; the packer fills the
// rest of the group.
template <typename Pixels>
void readRgbRow(const uint8_t* row, int32_t width, const V210RowSamples& samples) {
    using Wide = typename Pixels::Wide;
    using Math = typename Pixels::Math;
    for (int32_t x = 0; x < width; ++x) {
        Wide r, g, b;
        Pixels::read(row, x, r, g, b);
        samples.luma[x] = uint16_t(Math::luma(r, g, b));
    }
    for (int32_t pair = 0; pair < (width + 1) / 2; ++pair) {
        // A last pixel without a partner counts twice, keeping its own colour.
        Wide r0, g0, b0, r1, g1, b1;
        Pixels::read(row, 2 * pair, r0, g0, b0);
        Pixels::read(row, std::min(2 * pair + 1, width - 1), r1, g1, b1);
        samples.cb[pair] = uint16_t(Math::cb(r0 + r1, g0 + g1, b0 + b1));
        samples.cr[pair] = uint16_t(Math::cr(r0 + r1, g0 + g1, b0 + b1));
    }
}

// '2vuy' (Cb Y0 Cr Y1 bytes) keeps its matrix and range; 8-bit codes become 10-bit.
void read2vuyRow(const uint8_t* row, int32_t width, const V210RowSamples& samples) {
    // Two added bits carry video levels over exactly: 16 becomes 64 and 235 becomes 940.
    for (int32_t x = 0; x < width; ++x) samples.luma[x] = uint16_t(row[2 * size_t(x) + 1] << 2);
    for (int32_t pair = 0; pair < (width + 1) / 2; ++pair) {
        samples.cb[pair] = uint16_t(row[4 * size_t(pair)] << 2);
        // With width 5 the last pair's Cr is at byte 10, so a source row has to be stored in whole
        // four-byte pairs.
        samples.cr[pair] = uint16_t(row[4 * size_t(pair) + 2] << 2);
    }
}

// Keep this list in step with the switch in convert(), whose default case reads a row as 2vuy.
bool convertible(uint32_t pixelFormat) {
    return pixelFormat == kPixelFormatBGRA || pixelFormat == kPixelFormatL10r || pixelFormat == kPixelFormatL64r ||
           pixelFormat == kPixelFormat2vuy;
}

}  // namespace

V210Converter::V210Converter() = default;

// Defined here, where PixelBufferPool is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
V210Converter::~V210Converter() = default;

RetainedPixelBuffer V210Converter::convert(const PixelBuffer* picture) {
    if (picture == nullptr || !convertible(picture->pixelFormat())) return {};

    std::lock_guard lock(mutex_);
    const int32_t width = picture->width();
    const size_t groups = size_t(width + 5) / 6;
    // The source format plays no part, since the pool and the scratch depend on the raster alone;
    // alternating between rasters rebuilds both each time.
    if (!pool_ || pool_->width() != width || pool_->height() != picture->height()) {
        pool_ = std::make_unique<PixelBufferPool>(kPixelFormatV210, width, picture->height());
        rowSamples_.assign(groups * 12, 0);
    }
    RetainedPixelBuffer v210 = pool_->acquire();
    if (!v210) return {};
    // Six luma, then three Cb and three Cr per group. Width 1280 needs 214 groups, so Cb starts at
    // sample 1284 and Cr at 1926, leaving room for the packer's padding samples.
    const V210RowSamples samples{rowSamples_.data(), rowSamples_.data() + 6 * groups, rowSamples_.data() + 9 * groups};
    for (int32_t line = 0; line < picture->height(); ++line) {
        const uint8_t* row = picture->row(line);
        switch (picture->pixelFormat()) {
        case kPixelFormatBGRA: readRgbRow<BgraPixels>(row, width, samples); break;
        case kPixelFormatL10r: readRgbRow<L10rPixels>(row, width, samples); break;
        case kPixelFormatL64r: readRgbRow<L64rPixels>(row, width, samples); break;
        default: read2vuyRow(row, width, samples); break;
        }
        packV210Row(samples, width, reinterpret_cast<uint32_t*>(v210->row(line)));
    }
    PixelBufferAttachments attachments = picture->attachments();
    // The RGB source's own matrix tag, if it has one, no longer describes the pixels once they
    // have been through the BT.709 formulas.
    if (picture->pixelFormat() != kPixelFormat2vuy) attachments.yCbCrMatrix = YCbCrMatrix::ItuR709;
    v210->setAttachments(attachments);
    return v210;
}

// Waits for a conversion in progress. The next convert() finds no pool and sizes both the pool and
// the scratch row again.
void V210Converter::release() {
    std::lock_guard lock(mutex_);
    pool_.reset();
    rowSamples_.clear();
    rowSamples_.shrink_to_fit();
}

}  // namespace orvelo::engine
