#pragma once

// Where the quick jumps and the review jog land, and the labels and help texts of their
// buttons. Targets are frames of the clip; seconds that have no frame count give nothing.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

// The frame with the given seconds left before OUT: never before IN, at most OUT − 1.
std::optional<std::int64_t> remainingJumpTarget(const PlaylistItem& row, double seconds);
// The playhead moved by signed seconds, held to the file; IN and OUT do not limit it.
std::optional<std::int64_t> offsetJumpTarget(const PlaylistItem& row, std::int64_t playhead, double seconds);

// "− m:ss" (U+2212) of a preset's seconds, read as 0 below 0.
QString quickJumpLabel(std::int64_t presetSeconds);
// A quick jump needs a clip longer than its seconds (the whole clip, not the trimmed part).
bool quickJumpEnabled(const std::optional<PlaylistItem>& row, double seconds);
QString quickJumpHelp(double seconds);
QString offsetJumpHelp(double offsetSeconds);

struct OffsetJump {
    const char* label;
    double seconds;
};
// The review jog's buttons, back then forward; a wider gap stands between the two halves.
inline constexpr std::array<OffsetJump, 4> kReviewJogBack{
    {{"\u221230", -30}, {"\u221215", -15}, {"\u221210", -10}, {"\u22125", -5}}};
inline constexpr std::array<OffsetJump, 4> kReviewJogForward{{{"+5", 5}, {"+10", 10}, {"+15", 15}, {"+30", 30}}};

}  // namespace orvelo
