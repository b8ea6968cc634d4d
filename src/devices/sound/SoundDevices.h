#pragma once

// The machine's sound devices as RtAudio's back ends (JACK, PulseAudio, ALSA) report them,
// read afresh on every call, on the calling thread. A device's identifier is
// "<back end>:<device name>", e.g. "pulse:Null Output": RtAudio numbers devices by their
// position in a back end's list, and positions change whenever a device comes or goes.
// Stored settings hold these identifiers, so their form never changes.

#include <RtAudio.h>

#include <optional>
#include <string>
#include <vector>

namespace orvelo::devices::sound {

// A span of rates in hertz; a single rate has minimum equal to maximum.
struct SampleRateRange {
    double minimum = 0;
    double maximum = 0;
};

// Where RtAudio finds a device at this moment; a stream is opened with these. Good only
// until the devices change: keep the identifier and look the device up again.
struct SoundDeviceAddress {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    unsigned int index = 0;
};

enum class SoundDirection { output, input };

struct SoundDevice {
    std::string uid;
    std::string name;
    int outputChannels = 0;
    int inputChannels = 0;
    // The back end's default output; the first back end that has one gives the machine's.
    bool isDefaultOutput = false;
    unsigned int preferredSampleRate = 0;
    std::vector<SampleRateRange> sampleRates;
    SoundDeviceAddress address;

    int channels(SoundDirection direction) const {
        return direction == SoundDirection::output ? outputChannels : inputChannels;
    }
};

// Every device of every back end, back end by back end, each in its own order. A back end
// with no server or card to talk to adds nothing, and a device that cannot be probed is
// left out, so with no sound server and no card the list is empty.
std::vector<SoundDevice> listSoundDevices();

// The device with that identifier, asking only its own back end; with a direction, only a
// device with channels that way. None for the empty identifier or a device not present.
std::optional<SoundDevice> findSoundDevice(const std::string& uid,
                                           std::optional<SoundDirection> direction = std::nullopt);

// The machine's default output as the list gives it; none when no back end has one.
std::optional<SoundDevice> findDefaultOutputDevice();

}  // namespace orvelo::devices::sound
