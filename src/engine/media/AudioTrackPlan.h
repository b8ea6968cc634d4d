#pragma once

// Which of a clip's audio tracks play and how each is read: the tracks are laid side by
// side up to 16 channels, a single track is read as at least stereo (configuration 2
// forces stereo), and in a clip of several tracks a track stored as 48 kHz interleaved
// PCM is read as stored and converted here instead of decoded.

#include <cstdint>
#include <vector>

#include "engine/audio/PcmToS32.h"

struct AVStream;

namespace orvelo::engine {

// The channels of the merged layout the tracks are laid side by side in.
inline constexpr int32_t kMergedChannels = 16;

// How one track is read.
struct AudioTrackPlan {
    int streamIndex = -1;
    // Channels the track takes in the merged layout.
    int32_t channels = 0;
    bool passThrough = false;
    // The stored format, for a pass-through track.
    PcmFormat storedFormat;
};

// The stored layout of a PCM track; `linearPcm` false for any other codec.
PcmFormat storedPcmFormat(const AVStream* track);

// Says how the clip's first audio track is stored, or that it has none, in the log.
void logAudioASBD(const AVStream* firstTrack);

// The tracks that fit in 16 channels, in order, and their channel total.
std::vector<const AVStream*> decodableAudioTracks(const std::vector<const AVStream*>& tracks, int32_t config,
                                                  int32_t& channels);

// The plan for every decodable track under audio configuration `config` (0, 1 or 2).
std::vector<AudioTrackPlan> planAudioTracks(const std::vector<const AVStream*>& tracks, int32_t config,
                                            int32_t& channels);

}  // namespace orvelo::engine
