/*
 * Maps typed text onto a clip: smartParseTimecode makes a well-formed timecode of loose typing,
 * and timecodeTarget turns such a timecode into a frame and seconds. Both take the drop-frame
 * reading from timecodeDropFrame.
 */
#include "mainwindow/transport/TimecodeConversion.h"

#include <algorithm>

#include "core/SaturatingMath.h"
#include "mainwindow/transport/TransportFrames.h"
#include "model/PlaylistItem.h"
#include "model/Timecode.h"

namespace orvelo {
namespace {

constexpr double kRateWithoutClip = 30.0;

bool hasNumeral(const QString& text) {
    // Whole code points, since a numeral outside the 16-bit range is a surrogate pair in a QString
    // and neither half would count as a number.
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

}  // namespace

bool timecodeDropFrame(const PlaylistItem& row, bool relativeMode) {
    return relativeMode ? Timecode::isDropFrameRate(row.fileInfo.frameRate) : row.fileInfo.dropFrame;
}

QString smartParseTimecode(const QString& text, const std::optional<PlaylistItem>& row, bool relativeMode) {
    const double rate = row ? row->fileInfo.frameRate : kRateWithoutClip;
    const bool dropFrame = row && timecodeDropFrame(*row, relativeMode);
    if (!hasNumeral(text)) {
        const std::int64_t start = (row && !relativeMode) ? row->fileInfo.startFrame : 0;
        return Timecode::format(start, rate, dropFrame);
    }
    return Timecode::smartParse(text, rate, dropFrame).formatted;
}

std::optional<TimecodeTarget> timecodeTarget(const QString& text, const PlaylistItem& row, bool relativeMode) {
    TimecodeTarget target;
    target.rate = playableRate(row.fileInfo.frameRate);
    target.dropFrame = timecodeDropFrame(row, relativeMode);
    const std::optional<std::int64_t> absolute = Timecode::parse(text, target.rate, target.dropFrame);
    if (!absolute) return std::nullopt;
    target.absoluteFrame = *absolute;
    // With a start frame of 108000 at 30 fps, non-drop, "01:00:10:00" is frame 108300 and lands on
    // 300. "00:00:10:00" is frame 300, below the start, so it is taken as it stands and lands on
    // 300 too: 10 seconds either way.
    const std::int64_t fromStart = saturating::add(*absolute, -row.fileInfo.startFrame);
    std::int64_t linear = fromStart;
    if (relativeMode) {
        linear = *absolute;
        target.modeLabel = QStringLiteral("REL (Playback mode)");
    } else if (fromStart < 0) {
        linear = *absolute;
        target.modeLabel = QStringLiteral("REL");
    } else {
        target.modeLabel = QStringLiteral("ABS");
    }
    // Seconds come from the held frame, so a timecode past the end leads to the last frame.
    target.linearFrame = std::clamp<std::int64_t>(linear, 0, lastFrameOf(row));
    target.seconds = double(target.linearFrame) / target.rate;
    return target;
}

}  // namespace orvelo
