#pragma once

// Test media made by the ffmpeg command-line tool on first use and kept in a temporary
// folder shared by every test process of a run (each gtest case runs as its own
// process). Every picture of the frame-numbered clips carries its frame number in the
// binary band that FrameBand.h reads back.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelo::engine::test {

struct MediaRecipe {
    std::string fileName;                // extension decides the container
    std::vector<std::string> arguments;  // ffmpeg arguments between the inputs and the output
};

// Path of the file the recipe makes; made once and reused. Empty when ffmpeg cannot
// make it (its output is then on standard error).
std::string testMediaPath(const MediaRecipe& recipe);

// A scratch folder of this process, removed at exit, for files a test writes itself.
std::string scratchFolder();

// A file in the scratch folder holding exactly `bytes`.
std::string writeScratchFile(const std::string& name, const std::string& bytes);

// The whole content of the file at `path`; empty when it cannot be read.
std::string fileBytes(const std::string& path);

// A copy of `path` in the scratch folder, named `name`, with `length` bytes from `at`
// overwritten by noise (the same noise in every run): a file damaged in that stretch.
std::string damagedCopy(const std::string& path, const std::string& name, int64_t at, int64_t length);

// A copy of the first `length` bytes of `path` in the scratch folder, named `name`: a file
// whose copy stopped half-way, as `head -c` makes it.
std::string cutCopy(const std::string& path, const std::string& name, int64_t length);

// A two-second 320 × 180 MJPEG movie whose every picture's frame header claims 16384 ×
// 16384, a size the decoder refuses; with `inContainer`, its sample description too. It
// opens, but none of its pictures decodes.
std::string movieClaiming16384(bool inContainer);

// Recipe pieces.
// lavfi input of a frame-numbered picture: `rate` as ffmpeg reads it ("25", "30000/1001").
std::vector<std::string> frameNumberedVideoInput(const std::string& rate, double seconds, int width = 320,
                                                 int height = 180);
// As frameNumberedVideoInput, with one grey of 8-bit `luma` (16 to 235) below the band.
std::vector<std::string> frameNumberedFlatInput(const std::string& rate, double seconds, int luma, int width = 320,
                                                int height = 180);
// lavfi input of a sawtooth ramp per channel at `sampleRate`, repeating every 480 samples.
std::vector<std::string> audioRampInput(int channels, int sampleRate, double seconds);

// The catalogue used by the engine tests (320×180 unless said otherwise).
namespace media {
MediaRecipe h264LongGop25();        // 25 fps, 6 s, GOP 50, stereo 48 kHz ramp, timecode 01:00:00:00
MediaRecipe proRes2997DropFrame();  // ProRes 422, 29.97 fps, 3 s, 6 ch 48 kHz, timecode 01:00:00;00
MediaRecipe h264At5994Mp4();        // 59.94 fps, 2 s, stereo 44.1 kHz AAC, MP4
MediaRecipe h264At23976Mkv();       // 23.976 fps, 3 s, mono 48 kHz, Matroska
MediaRecipe proRes4444Alpha();      // 25 fps, 2 s, with an alpha channel
MediaRecipe proRes4444Opaque();     // 25 fps, 2 s, no alpha
MediaRecipe twoAudioTracks();       // 25 fps, 2 s, tracks of 2 and 6 channels
MediaRecipe rec2020();              // 25 fps, 2 s, tagged BT.2020 primaries
MediaRecipe pngStill();
MediaRecipe jpegStill();
// Stills about the engine's pixel limit: 16000 × 16000 black grey (a 300 kB PNG), and a red
// 20000 × 10000 JPEG, exactly at the limit.
MediaRecipe pngAbovePixelLimit();
MediaRecipe jpegAtPixelLimit();
MediaRecipe wavStereo();     // 2 ch 48 kHz, 3 s
MediaRecipe flacSurround();  // 6 ch 44.1 kHz, 2 s
MediaRecipe proRes1080p();   // benchClip: 1920×1080 ProRes 422 HQ, 25 fps, 4 s (benchmarks)
MediaRecipe h264At1080p();   // benchClip: 1920×1080 H.264, 25 fps, 4 s (benchmarks)
// Containers whose seeks may land after the wanted time: 25 fps, 8 s, no audio.
MediaRecipe mpeg2ProgramStream();   // MPEG-2 video in an MPEG program stream (.mpg), GOP 50
MediaRecipe h264TransportStream();  // H.264 in an MPEG transport stream (.ts), GOP 50
MediaRecipe h264VeryLongGop();      // H.264 in MP4 with one key frame every 100 frames

// The codecs the benchmarks compare, at any raster, rate ("25", "60000/1001") and length.
// Every picture carries moving grain, so that the files are as large as a camera's or an
// edit's: ProRes and DNxHR at their profile's bitrate, H.264 and HEVC at deliveryBitrate.
enum class BenchCodec { ProResHq, ProRes4444, H264, Hevc10, DnxHrHqx };
struct BenchClipExtras {
    bool frameBand = false;  // the frame-number band, as frameNumberedVideoInput draws it
    int soundChannels = 0;   // audioRampInput's ramps at 48 kHz; 0 for no sound
    std::string soundCodec;  // the ffmpeg encoder of the sound ("aac", "pcm_s24le")
};
MediaRecipe benchClip(BenchCodec codec, int width, int height, const std::string& rate, double seconds,
                      BenchClipExtras extras = {});
// A delivery file's bitrate in bits per second: 100 Mbit/s at 3840 × 2160 up to 30 fps,
// 150 Mbit/s above, in proportion to the picture's area at other rasters.
int64_t deliveryBitrate(int width, int height, const std::string& rate);
// The codec's name as a benchmark prints it.
const char* benchCodecName(BenchCodec codec);
}  // namespace media

}  // namespace orvelo::engine::test
