#include "tools/transcode/SoundFormat.h"

#include <algorithm>

namespace orvelo {

SoundFormat soundFormat(int sampleRate, const AVChannelLayout& layout) {
    SoundFormat format;
    format.sampleRate = sampleRate > 0 ? sampleRate : 48000;
    const int channels = std::max(layout.nb_channels, 1);
    // A layout that names no speakers stays so: mono and stereo carry no layout setting, and
    // three or more channels are written discrete, in order.
    if (layout.order != AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels >= 1 &&
        av_channel_layout_copy(&format.layout, &layout) == 0)
        return format;
    format.layout = AVChannelLayout{};
    format.layout.order = AV_CHANNEL_ORDER_UNSPEC;
    format.layout.nb_channels = channels;
    return format;
}

}  // namespace orvelo
