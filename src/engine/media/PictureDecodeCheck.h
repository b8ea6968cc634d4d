#pragma once

// Whether a movie's pictures can be decoded at all, asked of a video track its probe could
// not describe: one whose frame headers claim a size the decoder refuses opens, but
// would "play" to its end without one picture.

#include <atomic>
#include <string>

struct AVStream;

namespace orvelo::engine {

// Why the pictures of `track`, of the file at `path`, cannot be decoded: too large, when a
// decoder refused their size, or else the decoder's own complaint, found by decoding the
// track's first packets on a source of its own. Empty
// when its probe described the track (a picture size and pixel layout) or when a picture
// decodes after all (its first lay past what the probe read).
std::string undecodablePicturesReason(const std::string& path, const AVStream& track,
                                      const std::atomic<bool>* giveUp = nullptr);

}  // namespace orvelo::engine
