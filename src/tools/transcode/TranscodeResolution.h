#pragma once

// The size rule of a transcode: keep the source's size, or scale it down into a box.
// rawValue, fromRawValue and allCases (settings/SettingsEnums.h) work on it.

#include "settings/SettingsEnums.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace orvelo {

enum class TranscodeResolution { original, hd1080, hd720 };

template <>
struct EnumCases<TranscodeResolution> {
    static const std::array<std::pair<TranscodeResolution, std::string_view>, 3> table;
};

// "Keep original", "Scale down to 1080p", …
QString displayText(TranscodeResolution resolution);

// The box a picture is scaled down into; none for original.
std::optional<QSize> boundingBox(TranscodeResolution resolution);

// The size to write for a source picture of the given natural size, or none when the output
// keeps the source's size: original, a source already inside the box, or a size that is not
// a positive finite number. Never larger than the source; both sides even, at least 2.
std::optional<QSize> targetSize(TranscodeResolution resolution, QSizeF naturalSize);

}  // namespace orvelo
