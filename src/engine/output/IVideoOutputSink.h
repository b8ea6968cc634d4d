#pragma once

// The contract between the engine and the one output it writes every frame into.
// The preview sink implements this base alone; output devices implement IDeviceSink.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

class IDeviceSink;
class PixelBuffer;

// Kind numbers, also carried across the C interface as the active output kind.
enum SinkKind : int {
    kSinkKindPreview = 0,
    kSinkKindAJA = 1,
    kSinkKindDeckLink = 2,
    kSinkKindExternalDisplay = 3,
};

// Raster and rate of an output. 29.97 is carried as 29.97, not as 30000/1001.
struct VideoFormatSpec {
    int32_t width = 0;
    int32_t height = 0;
    double fps = 0;
    // The frames carry alpha for a key-and-fill output.
    bool keyFill = false;
};

// What a device shows while nothing plays.
enum class DeviceIdleKind : int32_t { Black = 0, Text = 1, Image = 2 };

// Audio handed to writeFrame: interleaved signed 32-bit PCM, 16 channels, 48 kHz,
// so the byte count is sample frames x 64. Null or 0 bytes means no audio.
constexpr int kSinkAudioChannels = 16;
constexpr size_t kSinkAudioBytesPerSampleFrame = kSinkAudioChannels * sizeof(int32_t);

class IVideoOutputSink {
public:
    virtual ~IVideoOutputSink() = default;

    virtual int kind() const = 0;
    // The same sink as an output device; null for the preview.
    virtual IDeviceSink* asDevice() { return nullptr; }
    // Opens the output; false means the attach failed (device sinks say why in lastError()).
    virtual bool initialize() = 0;
    // Releases the output; initialize() may follow again.
    virtual void shutdown() = 0;
    virtual bool isReady() const = 0;
    // Sets raster and rate; false means the format was rejected.
    virtual bool configure(const VideoFormatSpec& spec) = 0;
    // Blocks until the output's next frame slot; returns early after abortWaits().
    virtual void waitForNextFrameTime() = 0;
    // Releases every thread blocked in waitForNextFrameTime().
    virtual void abortWaits() {}
    // Presents one frame with its audio; true when accepted. The picture stays the caller's.
    virtual bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) = 0;
};

}  // namespace orvelo::engine
