/*
 * Holds soundFormat to keeping what a source states about its sound and filling in what it lacks.
 * A positive rate and a layout with channels come back as given, while a rate of 0 or -1 becomes
 * 48000 and a layout of 0 channels becomes one channel. The returned layout belongs to the caller,
 * so each test ends its use with av_channel_layout_uninit.
 */
#include "tools/transcode/SoundFormat.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

AVChannelLayout unnamed(int channels) {
    AVChannelLayout layout{};
    // The order says only how many channels there are, not which speaker each feeds; stereo()
    // below differs by naming left and right.
    layout.order = AV_CHANNEL_ORDER_UNSPEC;
    layout.nb_channels = channels;
    return layout;
}

AVChannelLayout stereo() {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, 2);
    return layout;
}

// Six channels by default carry named speakers, so the comparison catches a changed order as well
// as a changed count.
TEST(SoundFormat, KeepsTheSourcesRateAndNamedLayout) {
    AVChannelLayout surround{};
    av_channel_layout_default(&surround, 6);
    SoundFormat format = soundFormat(44100, surround);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_EQ(av_channel_layout_compare(&format.layout, &surround), 0);
    av_channel_layout_uninit(&format.layout);
}

TEST(SoundFormat, FillsWhatTheSourceLeavesOut) {
    struct Case {
        int rate;
        AVChannelLayout layout;
        int expectedRate;
        int expectedChannels;
    };
    for (const Case& c :
         {Case{0, stereo(), 48000, 2}, Case{-1, unnamed(1), 48000, 1}, Case{48000, unnamed(0), 48000, 1},
          Case{96000, unnamed(6), 96000, 6}, Case{48000, unnamed(2), 48000, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.layout.nb_channels << " channels");
        SoundFormat format = soundFormat(c.rate, c.layout);
        EXPECT_EQ(format.sampleRate, c.expectedRate);
        EXPECT_EQ(format.layout.nb_channels, c.expectedChannels);
        // Channels the source names no speakers for stay discrete, in order.
        if (c.layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            EXPECT_EQ(format.layout.order, AV_CHANNEL_ORDER_UNSPEC);
        }
        av_channel_layout_uninit(&format.layout);
    }
}

}  // namespace
}  // namespace orvelo
