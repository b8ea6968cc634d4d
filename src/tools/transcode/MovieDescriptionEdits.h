#pragma once

// What a finished movie's sample descriptions must say that FFmpeg's QuickTime muxer cannot be
// told to write: the discrete-in-order channel layout of a sound whose channels name no
// speaker, and the timecode description's flags (drop frame, 24-hour maximum). Applied to the
// movie's description atom once the muxer has finished; the media data never moves.

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct MovieDescriptionEdits {
    // Channels of the sound to describe as discrete, in order; none leaves the sound as written.
    std::optional<int> discreteSoundChannels;
    // Flags for the timecode description; none leaves them as written.
    std::optional<std::uint32_t> timecodeFlags;

    bool empty() const { return !discreteSoundChannels && !timecodeFlags; }
};

// Applies `edits` to the movie written through `fd` (open for reading and writing). The
// system's text of the failure when the movie cannot be read back or rewritten.
std::optional<QString> applyMovieDescriptionEdits(int fd, const MovieDescriptionEdits& edits);

}  // namespace orvelo
