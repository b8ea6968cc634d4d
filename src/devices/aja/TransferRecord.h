#pragma once

// What the simulated card keeps of each frame it was given: enough to check pictures,
// audio and timecodes without keeping the frames.

#include <array>
#include <cstdint>

#include "devices/aja/AjaTimecode.h"
#include "devices/aja/AjaTypes.h"

namespace orvelo::devices::aja {

struct TransferRecord {
    // Transfers since AutoCirculate was last set up, from 0; the records of every set-up stay.
    uint64_t sequence = 0;
    // The card frame of the ring the transfer filled.
    int32_t cardFrame = -1;
    // The number the picture carries (see SimulatedAjaDriver::setFrameNumberReader); -1 none.
    int64_t frameNumber = -1;
    // CRC-32C of the video bytes.
    uint32_t videoCrc = 0;
    uint32_t videoBytes = 0;
    uint32_t audioBytes = 0;
    // Audio was given and every byte of it is zero.
    bool audioSilent = false;
    // Each embedded channel's largest sample magnitude (of the 32-bit samples) in this
    // frame's audio, as the audio system's channel count lays the samples out; 0 past it.
    std::array<uint32_t, 16> audioPeaks{};
    // The RP188 of the channel's SDI output and the analog LTC output.
    AjaRp188 rp188 = AjaRp188::invalid();
    AjaRp188 ltc1 = AjaRp188::invalid();
    // The output's vertical interrupt count when the frame arrived.
    uint64_t verticalInterrupt = 0;
    AjaChannel channel = AjaChannel::Channel1;
    // A flush of the ring took the frame back before the card showed it.
    bool flushed = false;
};

}  // namespace orvelo::devices::aja
