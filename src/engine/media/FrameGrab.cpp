/*
 * Makes one small BGRA picture from a media file. Stills are handed to renderStillThumbnail(); for
 * a clip, a ClipReader on the first video track decodes a single picture, fitWithin() works out
 * its size and shrink() scales it. The source and reader live only for the call, so nothing is
 * kept between two grabs.
 */
#include "engine/media/FrameGrab.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "engine/base/FfmpegPointers.h"
#include "engine/base/FourCC.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/MediaSource.h"
#include "engine/media/StillImageRenderer.h"

namespace orvelo::engine {
namespace {

struct FittedSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The pixel aspect goes into the width, so the result has square pixels. A 1440×1080 picture with
// aspect 4:3 is shown 1920 wide; within 320×320 the scale is 1/6, which gives 320×180.
FittedSize fitWithin(const PixelBuffer& picture, int32_t maxWidth, int32_t maxHeight) {
    const PixelBufferAttachments& shape = picture.attachments();
    const double aspect = shape.pixelAspectHorizontal > 0 && shape.pixelAspectVertical > 0
                              ? double(shape.pixelAspectHorizontal) / shape.pixelAspectVertical
                              : 1.0;
    const double shownWidth = picture.width() * aspect;
    // The 1.0 in the minimum is what keeps a small picture from being enlarged.
    const double scale = std::min({1.0, maxWidth / shownWidth, double(maxHeight) / picture.height()});
    // An extreme shape may round to nothing: 4000×2 within 320×320 has a height of 0.16, which the
    // clamp lifts to 1.
    return {std::clamp(int32_t(std::lround(shownWidth * scale)), 1, maxWidth),
            std::clamp(int32_t(std::lround(picture.height() * scale)), 1, maxHeight)};
}

RetainedPixelBuffer shrink(const PixelBuffer& picture, FittedSize size) {
    std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA,
                                                                  size.width, size.height, AV_PIX_FMT_BGRA, SWS_AREA,
                                                                  nullptr, nullptr, nullptr));
    RetainedPixelBuffer small =
        RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, size.width, size.height));
    if (!scaler || !small) return {};
    // BGRA is packed, so only the first of the four planes swscale expects is used.
    const uint8_t* sourcePlanes[4] = {picture.data(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {int(picture.bytesPerRow()), 0, 0, 0};
    uint8_t* targetPlanes[4] = {small->data(), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {int(small->bytesPerRow()), 0, 0, 0};
    // The return value is the number of rows written; fewer than asked counts as failure.
    if (sws_scale(scaler.get(), sourcePlanes, sourceStrides, 0, picture.height(), targetPlanes, targetStrides) !=
        size.height)
        return {};
    return small;
}

}  // namespace

RetainedPixelBuffer grabFrameBGRA(const std::string& path, double seconds, int32_t maxWidth, int32_t maxHeight,
                                  std::string& error) {
    // The clamps in fitWithin() need both limits to be at least 1.
    if (maxWidth < 1 || maxHeight < 1) {
        error = "A thumbnail needs a size of at least one pixel.";
        return {};
    }
    if (isStillImagePath(path)) return renderStillThumbnail(path, maxWidth, maxHeight, error);
    std::shared_ptr<MediaSource> source = MediaSource::open(path, error, mediaReadTimeLimit());
    if (!source) return {};
    const std::vector<AVStream*> tracks = source->videoTracks();
    if (tracks.empty()) {
        error = "The file holds no picture.";
        return {};
    }
    std::unique_ptr<ClipReader> reader = ClipReader::create(source, tracks.front()->index, kPixelFormatBGRA, error);
    if (!reader) return {};
    // NaN, infinite and negative times all become the first picture.
    const double from = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    std::optional<ReadSample> sample;
    // A failed start and a failed read end in the same empty sample and the same text.
    if (reader->start(from)) sample = reader->readNext();
    if (!sample || !sample->picture) {
        error = "No picture could be decoded from the file.";
        return {};
    }
    RetainedPixelBuffer small = shrink(*sample->picture, fitWithin(*sample->picture, maxWidth, maxHeight));
    if (!small) error = "The picture could not be scaled.";
    return small;
}

}  // namespace orvelo::engine
