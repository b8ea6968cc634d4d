#pragma once

// The sound a converted movie carries: 24-bit PCM at the source's rate and channel count.

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace orvelo {

// The rate and the channels to write for a source whose stream says `sampleRate` and
// `layout`: the source's rate, or 48000 when it gives none; at least one channel; the
// source's own layout when it names its channels, else the channels in order with no
// speaker named. The caller owns the result (av_channel_layout_uninit).
struct SoundFormat {
    int sampleRate = 48000;
    AVChannelLayout layout{};
};

SoundFormat soundFormat(int sampleRate, const AVChannelLayout& layout);

}  // namespace orvelo
