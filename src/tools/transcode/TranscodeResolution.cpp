#include "tools/transcode/TranscodeResolution.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

using namespace std::string_view_literals;

const std::array<std::pair<TranscodeResolution, std::string_view>, 3> EnumCases<TranscodeResolution>::table{{
    {TranscodeResolution::original, "original"sv},
    {TranscodeResolution::hd1080, "hd1080"sv},
    {TranscodeResolution::hd720, "hd720"sv},
}};

QString displayText(TranscodeResolution resolution) {
    switch (resolution) {
    case TranscodeResolution::original: return QStringLiteral("Keep original");
    case TranscodeResolution::hd1080: return QStringLiteral("Scale down to 1080p");
    case TranscodeResolution::hd720: return QStringLiteral("Scale down to 720p");
    }
    return {};
}

std::optional<QSize> boundingBox(TranscodeResolution resolution) {
    switch (resolution) {
    case TranscodeResolution::original: return std::nullopt;
    case TranscodeResolution::hd1080: return QSize(1920, 1080);
    case TranscodeResolution::hd720: return QSize(1280, 720);
    }
    return std::nullopt;
}

namespace {

// The nearest even number (halves away from zero), at least 2. The side is at most the
// box's, so it fits an int.
int evenSide(double side) { return std::max(2, 2 * static_cast<int>(std::round(side / 2.0))); }

}  // namespace

std::optional<QSize> targetSize(TranscodeResolution resolution, QSizeF naturalSize) {
    const std::optional<QSize> box = boundingBox(resolution);
    if (!box) return std::nullopt;
    const double w = naturalSize.width();
    const double h = naturalSize.height();
    // A size read from a damaged file may be NaN or infinite: it is no size to scale.
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    if (w <= box->width() && h <= box->height()) return std::nullopt;
    const double s = std::min(box->width() / w, box->height() / h);
    return QSize(evenSide(w * s), evenSide(h * s));
}

}  // namespace orvelo
