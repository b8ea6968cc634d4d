#pragma once

// What the engine's output shows now, read through its C interface: black or a picture.

namespace orvelo {
class VideoPlayer;
}

namespace orvelo::test {

// True when the picture on the output is black (legal-range black for YCbCr formats).
bool outputIsBlack(VideoPlayer& player);

}  // namespace orvelo::test
