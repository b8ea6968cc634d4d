#pragma once

// One media file described for the rest of the engine and, through the C interface,
// for the application: raster, rate, length, audio layout and embedded timecode.

#include <cstdint>
#include <string>

namespace orvelo::engine {

struct VideoFileInfo {
    std::string filename;
    std::string format;           // video codec as four characters, e.g. "apch"
    std::string containerFormat;  // "MOV", "MP4", … from the file's extension
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0.0;
    int64_t totalFrames = 0;
    double duration = 0.0;    // seconds
    std::string pixelFormat;  // the colour label, e.g. "Rec. 709"
    bool hasAudio = false;
    int32_t audioChannels = 0;
    int32_t audioSampleRate = 0;
    std::string fileInfoVersion;  // fresh upper-case UUID per extraction
    int64_t startFrame = 0;       // embedded start timecode as a frame count
    bool dropFrame = false;
    bool hasAlpha = false;
};

}  // namespace orvelo::engine
