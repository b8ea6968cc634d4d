#include "engine/picture/V210Scaler.h"

#include <algorithm>
#include <cstddef>

extern "C" {
#include <libswscale/swscale.h>
}

#include "engine/base/FourCC.h"
#include "engine/picture/V210Rows.h"

namespace orvelo::engine {

namespace {

constexpr uint16_t kBlackLuma = 64;
constexpr uint16_t kBlackChroma = 512;
// swscale warns and slows down when a plane or stride is off a 16-byte boundary; whole
// cache lines suit its vector code better still.
constexpr size_t kAlignment = 64;
constexpr size_t kSamplesPerAlignment = kAlignment / sizeof(uint16_t);
// Source rows unpacked and scaled at a time. swscale takes in each row it is given before
// it returns, so the band's planes are used again for the next band and stay in cache.
constexpr int32_t kBandLines = 16;

int32_t groupsOf(int32_t width) { return (width + 5) / 6; }

// `value` × `numerator` / `denominator`, rounded to nearest.
int32_t scaled(int32_t value, int32_t numerator, int32_t denominator) {
    return int32_t((2 * int64_t(value) * numerator + denominator) / (2 * int64_t(denominator)));
}

bool isUsableV210(const PixelBuffer& picture) {
    return picture.pixelFormat() == kPixelFormatV210 && picture.width() >= 1 && picture.height() >= 1;
}

}  // namespace

void V210Scaler::SwsContextFree::operator()(SwsContext* context) const { sws_freeContext(context); }

void V210Scaler::SamplePlane::allocate(size_t samples, int32_t rows, uint16_t value, int32_t alignedColumn,
                                       int32_t alignedRow) {
    stride = (samples + kSamplesPerAlignment - 1) / kSamplesPerAlignment * kSamplesPerAlignment;
    memory.assign(stride * size_t(rows) + kSamplesPerAlignment, value);
    // The vector's memory is at least 2-byte aligned, so some shift below one alignment
    // puts the chosen sample on the boundary.
    const size_t chosen = stride * size_t(alignedRow) + size_t(alignedColumn);
    const auto address = reinterpret_cast<uintptr_t>(memory.data() + chosen);
    const size_t shift = (kAlignment - address % kAlignment) % kAlignment / sizeof(uint16_t);
    origin = memory.data() + shift;
}

V210Scaler::V210Scaler() = default;

V210Scaler::~V210Scaler() = default;

bool V210Scaler::scaleInto(const PixelBuffer& source, PixelBuffer& out) {
    if (!isUsableV210(source) || !isUsableV210(out)) return false;
    if (!prepare({source.width(), source.height(), out.width(), out.height()})) return false;
    packOut(out, 0, placement_.y);
    // A band of source rows at a time, packing the out rows each band completes.
    int32_t scaledLines = 0;
    for (int32_t first = 0; first < source.height(); first += kBandLines) {
        const int32_t lines = std::min(kBandLines, source.height() - first);
        unpackSource(source, first, lines);
        const int produced = scaleBand(first, lines);
        if (produced < 0) return false;
        packOut(out, placement_.y + scaledLines, produced);
        scaledLines += produced;
    }
    if (scaledLines != placement_.height) return false;
    packOut(out, placement_.y + placement_.height, out.height() - placement_.y - placement_.height);

    PixelBufferAttachments attachments = source.attachments();
    // The clean aperture is counted in pixels, so it shrinks or grows with the picture;
    // the picture is centred, so its offsets from the centre scale the same way.
    const double scale = std::min(double(out.width()) / source.width(), double(out.height()) / source.height());
    CleanAperture& aperture = attachments.cleanAperture;
    aperture = {aperture.width * scale, aperture.height * scale, aperture.horizontalOffset * scale,
                aperture.verticalOffset * scale};
    out.setAttachments(attachments);
    return true;
}

V210Scaler::Placement V210Scaler::fit(const Rasters& rasters) {
    Placement placement;
    // Compared crosswise in integers, so that the side that fits exactly is exact.
    if (int64_t(rasters.outWidth) * rasters.sourceHeight <= int64_t(rasters.outHeight) * rasters.sourceWidth) {
        placement.width = rasters.outWidth;
        placement.height = scaled(rasters.sourceHeight, rasters.outWidth, rasters.sourceWidth);
    } else {
        placement.height = rasters.outHeight;
        placement.width = scaled(rasters.sourceWidth, rasters.outHeight, rasters.sourceHeight);
    }
    placement.width = std::clamp(placement.width, 1, rasters.outWidth);
    placement.height = std::clamp(placement.height, 1, rasters.outHeight);
    placement.x = (rasters.outWidth - placement.width) / 2 & ~1;
    placement.y = (rasters.outHeight - placement.height) / 2;
    return placement;
}

bool V210Scaler::prepare(const Rasters& rasters) {
    if (scaler_ && rasters == rasters_) return true;
    scaler_.reset();
    const Placement placement = fit(rasters);
    scaler_.reset(sws_getContext(rasters.sourceWidth, rasters.sourceHeight, AV_PIX_FMT_YUV422P10LE, placement.width,
                                 placement.height, AV_PIX_FMT_YUV422P10LE, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return false;
    rasters_ = rasters;
    placement_ = placement;

    const size_t sourceGroups = size_t(groupsOf(rasters.sourceWidth));
    source_[0].allocate(6 * sourceGroups, kBandLines, kBlackLuma, 0, 0);
    source_[1].allocate(3 * sourceGroups, kBandLines, kBlackChroma, 0, 0);
    source_[2].allocate(3 * sourceGroups, kBandLines, kBlackChroma, 0, 0);
    // Black everywhere once; each frame's scaling writes only the placement.
    const size_t outGroups = size_t(groupsOf(rasters.outWidth));
    out_[0].allocate(6 * outGroups, rasters.outHeight, kBlackLuma, placement.x, placement.y);
    out_[1].allocate(3 * outGroups, rasters.outHeight, kBlackChroma, placement.x / 2, placement.y);
    out_[2].allocate(3 * outGroups, rasters.outHeight, kBlackChroma, placement.x / 2, placement.y);
    return true;
}

void V210Scaler::unpackSource(const PixelBuffer& source, int32_t first, int32_t lines) {
    for (int32_t line = 0; line < lines; ++line) {
        unpackV210Row(reinterpret_cast<const uint32_t*>(source.row(first + line)), source.width(),
                      {source_[0].row(line), source_[1].row(line), source_[2].row(line)});
    }
}

int V210Scaler::scaleBand(int32_t first, int32_t lines) {
    const uint8_t* sourcePlanes[4] = {};
    int sourceStrides[4] = {};
    uint8_t* outPlanes[4] = {};
    int outStrides[4] = {};
    for (int plane = 0; plane < 3; ++plane) {
        const int32_t column = plane == 0 ? placement_.x : placement_.x / 2;
        sourcePlanes[plane] = reinterpret_cast<const uint8_t*>(source_[plane].origin);
        sourceStrides[plane] = int(source_[plane].stride * sizeof(uint16_t));
        // The whole placement every time: swscale keeps count of the rows it has written.
        outPlanes[plane] = reinterpret_cast<uint8_t*>(out_[plane].row(placement_.y) + column);
        outStrides[plane] = int(out_[plane].stride * sizeof(uint16_t));
    }
    return sws_scale(scaler_.get(), sourcePlanes, sourceStrides, first, lines, outPlanes, outStrides);
}

void V210Scaler::packOut(PixelBuffer& out, int32_t first, int32_t lines) {
    for (int32_t line = first; line < first + lines; ++line) {
        packV210Row({out_[0].row(line), out_[1].row(line), out_[2].row(line)}, out.width(),
                    reinterpret_cast<uint32_t*>(out.row(line)));
    }
}

}  // namespace orvelo::engine
