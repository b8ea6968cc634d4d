#pragma once

// Clips for the VideoPlayer tests, made by ffmpeg at test time: small 25 fps H.264
// test pictures with a stereo ramp, of the given length.

#include <string>

namespace orvelo::test {

std::string playerTestClip(double seconds);

}  // namespace orvelo::test
