#pragma once

// One device frame of v210 for the idle output, rendered once per change of picture: the
// hold image when one is set, else the idle kind's picture (a picture file fitted whole,
// the logo for the text kind, or black).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/IVideoOutputSink.h"
#include "engine/output/IdleImageFit.h"

namespace orvelo::engine {

struct IdlePictureChoice {
    DeviceIdleKind kind = DeviceIdleKind::Black;
    std::string imagePath;
    // Wins over the idle kind when not empty.
    std::string holdImagePath;
};

// The device's raster: the picture is drawn at width × height and packed at rowBytes a
// line into a frame of frameBytes (the card's write size, at least rowBytes × height).
struct IdleFrameRaster {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t rowBytes = 0;
    size_t frameBytes = 0;
};

// Renders the chosen picture into `frame` (resized to frameBytes) and names what it drew:
// "hold-still", "image", "text" or "black". A picture file that cannot be read gives
// black with a log line naming it, in the sink's words.
const char* renderIdleFrame(const IdlePictureChoice& choice, const IdleFrameRaster& raster, std::vector<uint8_t>& frame,
                            const IdleImageLogText& logText = kAjaIdleImageLogText);

// Legal v210 black (Y 64, Cb and Cr 512) over the whole block, group by group.
void fillV210Black(uint8_t* frame, size_t bytes);

}  // namespace orvelo::engine
