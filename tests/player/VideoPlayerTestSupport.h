#pragma once

// Clips for the VideoPlayer tests, made by ffmpeg at test time: small 25 fps test
// pictures with a stereo ramp, of the given length; and loading one and waiting for it.

#include <string>

namespace orvelo {
class VideoPlayer;
}

namespace orvelo::test {

// H.264.
std::string playerTestClip(double seconds);
// ProRes (every frame a key frame), its moov first so that every byte after it is
// picture or sound.
std::string proResPlayerTestClip(double seconds);

// Loads `path` and waits, with the tests' patience, for this load's own outcome: the
// player's clip work done and the file's name published. A reload is not taken for done
// by what the load before it published. False when the load was refused or never published.
bool loadAndWait(VideoPlayer& player, const std::string& path);

}  // namespace orvelo::test
