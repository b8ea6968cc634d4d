// One second of an 8-channel 48 kHz input through the LTC receiver's input callback, as
// its audio thread runs it: automatic channel choice, level and decode, and the hand-off
// to the main thread. Goal: at most 1 ms per second of input on one core, and nothing
// allocated in the callback (`allocations`, per second of input).

#include "AllocationHook.h"
#include "LtcSignal.h"
#include "ScriptedLTCInput.h"
#include "core/UserDefaults.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/AudioDeviceLists.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace orvelo;
using engine::bench::watchAllocationsOf;
using engine::bench::watchedAllocations;

constexpr int kChannels = 8;
constexpr int kLtcChannel = 5;
constexpr int kBlockFrames = 512;
constexpr double kSampleRate = 48000;
const QString kDevice = QStringLiteral("scripted:Eight In");

class EightChannelInput final : public AudioDeviceLists {
public:
    QList<AudioDevice> outputDevices() const override { return {}; }
    QList<AudioDevice> inputDevices() const override { return {{kDevice, QStringLiteral("Eight In"), kChannels}}; }
    QList<double> availableSampleRates(const QString&) const override { return {}; }
};

// LTC on one channel, quiet noise on the others, as a real interface gives.
std::vector<float> oneSecondOfInput() {
    const test::LtcSignal ltc = test::encodeLtc({25, false}, kSampleRate, {10, 0, 0, 0}, 25);
    std::vector<float> input = test::interleave(ltc.samples, 0, int(kSampleRate), kChannels, kLtcChannel);
    const std::vector<float> hiss = test::bandNoise(int(kSampleRate) * kChannels, 3, 0.003f);
    for (std::size_t k = 0; k < input.size(); ++k)
        if (int(k % kChannels) != kLtcChannel) input[k] = hiss[k];
    return input;
}

void BM_LtcInputOneSecondOfEightChannels(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "orvelo_remote_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("settings.json")));
    AppSettings settings(store);
    EightChannelInput devices;
    AudioDeviceLists::install(&devices);
    ScriptedLTCInputs inputs;
    inputs.addDevice(kDevice, {kSampleRate, kChannels});
    LTCReceiver receiver(settings, inputs.factory());
    std::size_t framesReceived = 0;
    receiver.onFrame = [&](const LTCFrame&) { ++framesReceived; };
    settings.ltcInputDeviceUID.set(kDevice);
    settings.tcControlEnabled.set(true);
    receiver.start();
    QCoreApplication::processEvents();

    const std::vector<float> input = oneSecondOfInput();
    uint64_t allocations = 0;
    for (auto _ : state) {
        watchAllocationsOf(pthread_self());
        for (int first = 0; first + kBlockFrames <= int(kSampleRate); first += kBlockFrames)
            inputs.deliver(input.data() + std::size_t(first) * kChannels, kBlockFrames);
        allocations += watchedAllocations();
        watchAllocationsOf(0);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    AudioDeviceLists::install(nullptr);
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(double(framesReceived), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LtcInputOneSecondOfEightChannels)->Unit(benchmark::kMillisecond);

}  // namespace
