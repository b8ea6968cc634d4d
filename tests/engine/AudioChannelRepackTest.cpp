// The engine's 16-channel audio blocks cut to a device's smaller channel count.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/output/AudioChannelRepack.h"

namespace orvelo::engine {
namespace {

// Sample frames of 16 channels where each sample names its frame and channel.
std::vector<int32_t> engineBlock(size_t sampleFrames) {
    // Samples are interleaved, so channel c of frame f sits at f * 16 + c: frame 3, channel 5
    // holds 305. Channel numbers stay below 100, so no two positions share a value.
    std::vector<int32_t> samples(sampleFrames * 16);
    for (size_t frame = 0; frame < sampleFrames; ++frame)
        for (size_t channel = 0; channel < 16; ++channel)
            samples[frame * 16 + channel] = int32_t(frame * 100 + channel);
    return samples;
}

TEST(AudioChannelRepack, KeepsTheFirstChannelsOfEveryWholeSampleFrame) {
    struct Case {
        const char* name;
        size_t sampleFrames;
        size_t extraBytes;  // a torn sample frame at the end is left out
        int channels;
    };
    const Case cases[] = {
        {"one 25 fps frame to 8 channels", 1920, 0, 8},
        {"one 59.94 fps frame to 8 channels", 801, 0, 8},
        {"a torn last sample frame", 10, 20, 8},
        {"16 channels stay as they are", 1600, 0, 16},
        {"nothing", 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sample frame more than the case counts, so that the extra bytes of a torn frame are
        // real memory and the empty case still has storage to point at.
        const std::vector<int32_t> in = engineBlock(c.sampleFrames + 1);
        // 16 channels of 4 bytes make 64 bytes a sample frame. The torn case passes 10 * 64 + 20 =
        // 660 bytes and still expects 10 * 8 * 4 = 320 back.
        const size_t inBytes = c.sampleFrames * 64 + c.extraBytes;
        ASSERT_EQ(repackedAudioBytes(inBytes, c.channels), c.sampleFrames * size_t(c.channels) * 4);
        // The one element past the expected output holds -1, a value engineBlock never makes, so
        // an overrun shows.
        std::vector<int32_t> out(c.sampleFrames * size_t(c.channels) + 1, -1);
        const size_t written = repackAudioChannels(reinterpret_cast<const uint8_t*>(in.data()), inBytes, c.channels,
                                                   reinterpret_cast<uint8_t*>(out.data()));
        EXPECT_EQ(written, c.sampleFrames * size_t(c.channels) * 4);
        for (size_t frame = 0; frame < c.sampleFrames; ++frame)
            for (size_t channel = 0; channel < size_t(c.channels); ++channel)
                ASSERT_EQ(out[frame * size_t(c.channels) + channel], int32_t(frame * 100 + channel))
                    << "frame " << frame << " channel " << channel;
        EXPECT_EQ(out.back(), -1) << "nothing written past the repacked block";
    }
}

}  // namespace
}  // namespace orvelo::engine
