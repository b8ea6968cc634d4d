#include "engine/picture/TransitionBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/PixelBuffer.h"
#include "engine/picture/V210WordBlend.h"

namespace orvelo::engine {

namespace {

constexpr size_t kWordsPerGroup = 4;

uint32_t weightFor(float fraction) { return uint32_t(std::round(fraction * float(kV210FullWeight))); }

// The part of the picture that shows B: groups of every row for a horizontal edge, whole
// rows for a vertical one. B's content for index i comes from index i + sourceShift.
struct Band {
    int64_t first = 0;
    int64_t end = 0;
    int64_t sourceShift = 0;
};

// count is the groups of a row or the rows of the picture; a slide carries B's far edge
// in first, a wipe uncovers B where it stands.
Band bandFor(bool fromStart, bool slide, int64_t count, float progress) {
    const int64_t shown = std::min(count, int64_t(std::round(progress * float(count))));
    const int64_t hidden = count - shown;
    if (fromStart) return {0, shown, slide ? hidden : 0};
    return {hidden, count, slide ? -hidden : 0};
}

void copyWords(const uint32_t* from, uint32_t* to, int64_t words) {
    if (words > 0) std::memcpy(to, from, size_t(words) * sizeof(uint32_t));
}

void moveEdgeAcross(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, bool fromLeft, bool slide,
                    float progress) {
    const size_t words = v210WidthWords(a.width());
    const Band groups = bandFor(fromLeft, slide, int64_t(words / kWordsPerGroup), progress);
    const int64_t first = groups.first * int64_t(kWordsPerGroup);
    const int64_t end = groups.end * int64_t(kWordsPerGroup);
    const int64_t shift = groups.sourceShift * int64_t(kWordsPerGroup);
    for (int32_t line = 0; line < a.height(); ++line) {
        const uint32_t* rowA = v210RowWords(a, line);
        uint32_t* rowOut = v210RowWords(out, line);
        copyWords(rowA, rowOut, first);
        copyWords(v210RowWords(b, line) + first + shift, rowOut + first, end - first);
        copyWords(rowA + end, rowOut + end, int64_t(words) - end);
    }
}

void moveEdgeDown(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, bool fromTop, bool slide,
                  float progress) {
    const auto words = int64_t(v210WidthWords(a.width()));
    const Band rows = bandFor(fromTop, slide, a.height(), progress);
    for (int32_t line = 0; line < a.height(); ++line) {
        const bool showsB = line >= rows.first && line < rows.end;
        const uint32_t* from = showsB ? v210RowWords(b, int32_t(line + rows.sourceShift)) : v210RowWords(a, line);
        copyWords(from, v210RowWords(out, line), words);
    }
}

void crossFade(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, float progress) {
    const uint32_t weightB = weightFor(progress);
    const size_t words = v210WidthWords(a.width());
    for (int32_t line = 0; line < a.height(); ++line)
        blendV210Row(v210RowWords(a, line), v210RowWords(b, line), v210RowWords(out, line), words, weightB);
}

// A fades into the colour over the first half, the colour into B over the second.
void dipThroughColour(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out,
                      const std::array<uint32_t, 4>& colour, float progress) {
    const bool towardColour = progress < 0.5f;
    const PixelBuffer& picture = towardColour ? a : b;
    // Mixing the colour toward B by w is mixing B toward the colour by 256 − w.
    const uint32_t weightColour =
        towardColour ? weightFor(progress * 2) : kV210FullWeight - weightFor((progress - 0.5f) * 2);
    const size_t words = v210WidthWords(a.width());
    for (int32_t line = 0; line < a.height(); ++line)
        blendV210RowTowardGroup(v210RowWords(picture, line), colour, v210RowWords(out, line), words, weightColour);
}

}  // namespace

bool TransitionBlend::apply(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out,
                            const TransitionParams& params) {
    if (!v210BlendFits(a, b, out)) return false;
    // Not a number counts as the start.
    const float progress = std::clamp(params.progress >= 0 ? params.progress : 0.0f, 0.0f, 1.0f);
    const int32_t direction = params.direction;
    const bool horizontal = direction == kTransitionFromLeft || direction == kTransitionFromRight;
    const bool fromStart = direction == kTransitionFromLeft || direction == kTransitionFromTop;
    switch (params.mode) {
    case kTransitionModeCrossFade: crossFade(a, b, out, progress); break;
    case kTransitionModeSlide:
    case kTransitionModeWipe: {
        const bool slide = params.mode == kTransitionModeSlide;
        if (horizontal)
            moveEdgeAcross(a, b, out, fromStart, slide, progress);
        else
            moveEdgeDown(a, b, out, fromStart, slide, progress);
        break;
    }
    default: dipThroughColour(a, b, out, params.colorWords, progress); break;
    }
    return true;
}

std::array<uint32_t, 4> TransitionBlend::packColorWords(uint32_t rgb) {
    // Single precision in this order, compiled without fused multiply-adds, so that every
    // caller gets the same codes for the same colour.
    const float red = float((rgb >> 16) & 0xff) / 255.0f;
    const float green = float((rgb >> 8) & 0xff) / 255.0f;
    const float blue = float(rgb & 0xff) / 255.0f;
    const float luma = 0.2126f * red + 0.7152f * green + 0.0722f * blue;
    const auto code = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1023.0f)); };
    const uint32_t y = code(64.0f + 876.0f * luma);
    const uint32_t cb = code(512.0f + 896.0f * (blue - luma) / 1.8556f);
    const uint32_t cr = code(512.0f + 896.0f * (red - luma) / 1.5748f);
    const auto word = [](uint32_t first, uint32_t second, uint32_t third) {
        return first | (second << 10) | (third << 20);
    };
    return {word(cb, y, cr), word(y, cb, y), word(cr, y, cb), word(y, cr, y)};
}

}  // namespace orvelo::engine
