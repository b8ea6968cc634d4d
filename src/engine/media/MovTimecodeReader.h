#pragma once

// Reads the start frame of a QuickTime / ISO base-media timecode track straight from
// the file's box tree: the first sample of the first `tmcd` track is the frame count
// of the clip's first frame.

#include <cstdint>
#include <istream>
#include <string>

namespace orvelo::engine {

// 0 when the file cannot be read, has no timecode track, or its boxes are malformed; and
// 0 for a pipe or socket, which cannot be walked. Reads through MediaIo, so a file that
// stops answering gives up after mediaReadTimeLimit().
int64_t readMovTimecodeStartFrame(const std::string& path);

// The same walk over any seekable byte stream.
int64_t readMovTimecodeStartFrame(std::istream& bytes);

}  // namespace orvelo::engine
