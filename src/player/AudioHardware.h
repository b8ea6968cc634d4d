#pragma once

// The machine's sound devices as RtAudio's back ends (JACK, PulseAudio, ALSA) report them,
// read afresh on every call. A device's identifier is "<back end>:<device name>", e.g.
// "pulse:Null Output": RtAudio numbers devices by their position in a back end's list, and
// positions change whenever a device comes or goes.

#include "player/SampleRateRanges.h"

#include <QString>

#include <RtAudio.h>
#include <vector>

namespace orvelo {

// Where RtAudio finds a device at this moment; a stream is opened with these. Good only
// until the devices change: keep the identifier and look the device up again.
struct AudioDeviceAddress {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    unsigned int index = 0;
};

struct AudioHardwareDevice {
    QString uid;
    QString name;
    int outputChannels = 0;
    int inputChannels = 0;
    // The back end's default output; the first back end that has one gives the machine's.
    bool isDefaultOutput = false;
    std::vector<SampleRateRange> sampleRates;
    AudioDeviceAddress address;
};

// Every device of every back end, back end by back end, each in its own order. A back end
// with no server or card to talk to adds nothing, and a device that cannot be probed is
// left out, so with no sound server and no card the list is empty.
std::vector<AudioHardwareDevice> audioHardwareDevices();

}  // namespace orvelo
