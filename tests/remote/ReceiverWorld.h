#pragma once

// An LTC receiver on a settings store of its own, capturing from scripted devices, with
// the application's time stepped by hand.

#include "LtcSignal.h"
#include "ManualTime.h"
#include "ScriptedLTCInput.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"

#include "../settings/FakeAudioDevices.h"
#include "../settings/SettingsTestStore.h"

#include <vector>

namespace orvelo::test {

inline const QString kStereoInput = QStringLiteral("scripted:Stereo In");

class ReceiverWorld {
public:
    ReceiverWorld() {
        devices.inputs = {{kStereoInput, QStringLiteral("Stereo In"), 2}};
        inputs.addDevice(kStereoInput, {48000, 2});
        receiver.onFrame = [this](const LTCFrame& frame) { received.push_back(frame); };
    }

    // Runs what the main loop has waiting: queued settings and frames from the input thread.
    static void settle();
    // Timecode control on with the device, and the receiver started.
    void listenTo(const QString& uid, qint64 channel = 0);
    // Plays interleaved samples through the running capture in blocks of `blockFrames`,
    // letting the main loop publish after each; time moves on by each block's length.
    void play(const std::vector<float>& interleaved, int channels, int blockFrames = 1024);
    // LTC on one channel of a stereo input.
    void playLtc(const LtcSignal& signal, int channel = 0, int blockFrames = 1024);

    ManualTime time;
    SettingsTestStore store;
    AppSettings settings{store.store()};
    FakeAudioDevices devices;
    ScriptedLTCInputs inputs;
    LTCReceiver receiver{settings, inputs.factory()};
    std::vector<LTCFrame> received;
};

}  // namespace orvelo::test
