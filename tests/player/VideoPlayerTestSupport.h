#pragma once

// Clips for the VideoPlayer tests, made by ffmpeg at test time: small 25 fps test
// pictures with a stereo ramp, of the given length.

#include <string>

namespace orvelo::test {

// H.264.
std::string playerTestClip(double seconds);
// ProRes (every frame a key frame), its moov first so that every byte after it is
// picture or sound.
std::string proResPlayerTestClip(double seconds);

}  // namespace orvelo::test
