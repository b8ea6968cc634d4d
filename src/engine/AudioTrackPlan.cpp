/*
 * Chooses which audio tracks of a file are used and how many channels each one supplies.
 * decodableAudioTracks() makes the selection under a shared channel limit, and planAudioTracks()
 * turns it into plans, marking tracks whose stored PCM can be passed through. Both work out
 * channel counts by the same rules, so a change to one must be made in the other or the limit no
 * longer holds.
 */
#include "engine/AudioTrackPlan.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/MediaProbe.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kMergedChannels = 16;

struct StoredSample {
    AVCodecID codec;
    int32_t bits;
    bool isFloat;
    bool bigEndian;
};

constexpr StoredSample kStoredSamples[] = {
    {AV_CODEC_ID_PCM_S16LE, 16, false, false}, {AV_CODEC_ID_PCM_S16BE, 16, false, true},
    {AV_CODEC_ID_PCM_S24LE, 24, false, false}, {AV_CODEC_ID_PCM_S24BE, 24, false, true},
    {AV_CODEC_ID_PCM_S32LE, 32, false, false}, {AV_CODEC_ID_PCM_S32BE, 32, false, true},
    {AV_CODEC_ID_PCM_F32LE, 32, true, false},  {AV_CODEC_ID_PCM_F32BE, 32, true, true},
};

}  // namespace

// A missing track or a codec outside the table gives the default format, with the other fields
// left unfilled.
PcmFormat storedPcmFormat(const AVStream* track) {
    PcmFormat format;
    if (track == nullptr) return format;
    const AVCodecParameters& parameters = *track->codecpar;
    for (const StoredSample& stored : kStoredSamples) {
        if (stored.codec != parameters.codec_id) continue;
        format.linearPcm = true;
        format.sampleRate = parameters.sample_rate;
        format.channels = parameters.ch_layout.nb_channels;
        format.bitsPerChannel = stored.bits;
        format.isFloat = stored.isFloat;
        format.bigEndian = stored.bigEndian;
        format.interleaved = true;
        // One frame spans all channels: stereo at 24 bits is 2 * 24 / 8 = 6 bytes.
        format.bytesPerFrame = format.channels * stored.bits / 8;
    }
    return format;
}

std::vector<const AVStream*> decodableAudioTracks(const std::vector<const AVStream*>& tracks, int32_t config,
                                                  int32_t& channels) {
    std::vector<const AVStream*> kept;
    channels = 0;
    const bool single = tracks.size() == 1;
    for (const AVStream* track : tracks) {
        int32_t count = single && config == 2 ? 2 : detectSourceChannelCount(track);
        // A lone track counts as at least stereo, so mono, or a count of 0, becomes 2.
        if (single) count = std::max(count, 2);
        if (!single && count == 0) continue;
        // Stops at the first track that does not fit instead of looking for a smaller one: with 8,
        // 6, 4 and 1 channels the first two are kept, as 14 + 4 exceeds 16, and the last is left
        // out too.
        if (channels + count > kMergedChannels) break;
        kept.push_back(track);
        channels += count;
    }
    return kept;
}

std::vector<AudioTrackPlan> planAudioTracks(const std::vector<const AVStream*>& tracks, int32_t config,
                                            int32_t& channels) {
    const bool single = tracks.size() == 1;
    // Forced stereo is for a single track only.
    if (!single && config == 2) config = 0;
    std::vector<AudioTrackPlan> plans;
    channels = 0;
    int32_t total = 0;
    for (const AVStream* track : decodableAudioTracks(tracks, config, total)) {
        AudioTrackPlan plan;
        plan.streamIndex = track->index;
        if (single) {
            plan.channels = config == 2 ? 2 : std::max(2, detectSourceChannelCount(track));
        } else {
            plan.channels = detectSourceChannelCount(track);
            const PcmFormat stored = storedPcmFormat(track);
            // Pass-through is considered only among several tracks; a lone track keeps the plan's
            // default.
            plan.passThrough = passthroughSupported(&stored, plan.channels);
            if (plan.passThrough) plan.storedFormat = stored;
        }
        channels += plan.channels;
        plans.push_back(plan);
    }
    return plans;
}

}  // namespace orvelo::engine
