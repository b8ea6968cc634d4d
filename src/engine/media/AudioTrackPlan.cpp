/*
 * Picks which audio tracks of a clip are read and how many channels each takes. Tracks pass first
 * through a filter on the running channel total, and the kept ones become plans; among several
 * tracks, those that pass the pass-through test also carry their stored layout. Both steps count
 * channels by the same rule and must keep doing so, or the plans would no longer fit the limit the
 * filter applied.
 */
#include "engine/media/AudioTrackPlan.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/media/MediaProbe.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

struct StoredSample {
    AVCodecID codec;
    int32_t bits;
    bool isFloat;
    bool bigEndian;
};

// The codec id alone gives sample width, float and byte order; an id missing here leaves the
// format at its defaults.
constexpr StoredSample kStoredSamples[] = {
    {AV_CODEC_ID_PCM_S16LE, 16, false, false}, {AV_CODEC_ID_PCM_S16BE, 16, false, true},
    {AV_CODEC_ID_PCM_S24LE, 24, false, false}, {AV_CODEC_ID_PCM_S24BE, 24, false, true},
    {AV_CODEC_ID_PCM_S32LE, 32, false, false}, {AV_CODEC_ID_PCM_S32BE, 32, false, true},
    {AV_CODEC_ID_PCM_F32LE, 32, true, false},  {AV_CODEC_ID_PCM_F32BE, 32, true, true},
};

}  // namespace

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
        // A frame holds one sample per channel: 24-bit stereo gives 2 * 24 / 8 = 6 bytes.
        format.bytesPerFrame = format.channels * stored.bits / 8;
    }
    return format;
}

void logAudioASBD(const AVStream* firstTrack) {
    if (firstTrack == nullptr) {
        log::line("PLAYBACK", "audio ASBD: (no audio track)");
        return;
    }
    const AVCodecParameters& parameters = *firstTrack->codecpar;
    const int bits =
        parameters.bits_per_raw_sample > 0 ? parameters.bits_per_raw_sample : parameters.bits_per_coded_sample;
    // The mask is the valid member of the layout's union only for native order; other orders are
    // logged as 0.
    const uint64_t layout = parameters.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? parameters.ch_layout.u.mask : 0;
    log::line("PLAYBACK",
              log::format("audio ASBD: fmt=%s rate=%.0f ch=%u bits=%u flags=0x%x bytesPerFrame=%u bytesPerPacket=%u "
                          "framesPerPacket=%u layoutTag=0x%llx",
                          avcodec_get_name(parameters.codec_id), double(parameters.sample_rate),
                          unsigned(parameters.ch_layout.nb_channels), unsigned(std::max(bits, 0)),
                          unsigned(parameters.format), unsigned(std::max(parameters.block_align, 0)),
                          unsigned(std::max(parameters.block_align, 0)), unsigned(std::max(parameters.frame_size, 0)),
                          static_cast<unsigned long long>(layout)));
}

// Adds tracks in order while the sum stays within kMergedChannels. Counts of 8, 6, 4 and 1 keep
// the first two (14); the third would make 18 and ends the walk, so the mono track after it is not
// tried.
std::vector<const AVStream*> decodableAudioTracks(const std::vector<const AVStream*>& tracks, int32_t config,
                                                  int32_t& channels) {
    std::vector<const AVStream*> kept;
    channels = 0;
    const bool single = tracks.size() == 1;
    for (const AVStream* track : tracks) {
        int32_t count = single && config == 2 ? 2 : detectSourceChannelCount(track);
        // A single track with a detected count of 0 is raised to stereo and kept; one of several
        // with 0 is dropped below.
        if (single) count = std::max(count, 2);
        if (!single && count == 0) continue;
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
            // A single track never gets here: its passThrough stays false, so it is decoded and
            // mono can be widened to stereo.
            const PcmFormat stored = storedPcmFormat(track);
            plan.passThrough = passthroughSupported(&stored, plan.channels);
            if (plan.passThrough) plan.storedFormat = stored;
        }
        channels += plan.channels;
        plans.push_back(plan);
    }
    return plans;
}

}  // namespace orvelo::engine
