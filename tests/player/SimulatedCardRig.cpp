/*
 * Sets up simulated AJA cards from JSON and records when each numbered picture first reaches one
 * of them. The constructor writes the JSON to a scratch file, names it in an environment variable
 * and installs a frame number reader on the driver. That reader stamps arrivals into a
 * process-wide atomic table, which the waiting methods poll while Qt events keep running. Tests
 * clear the table between phases so that earlier pictures don't count.
 */
#include "SimulatedCardRig.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

#include <QTest>

#include "FrameBand.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/player_api.h"

namespace orvelo::test {
namespace {

namespace aja = devices::aja;

constexpr std::size_t kTrackedFrames = 1024;

// First arrival of each numbered picture; 0 = not yet. The card calls the reader on the
// thread that transfers, with no context, so the table is the process's.
std::array<std::atomic<std::int64_t>, kTrackedFrames>& arrivals() {
    static std::array<std::atomic<std::int64_t>, kTrackedFrames> table{};
    return table;
}

std::int64_t readAndNoteArrival(const std::uint8_t* v210, int width, int height, std::size_t rowBytes) {
    // Read before the band is decoded, so that decoding time doesn't make the arrival look later.
    const std::int64_t now = player_clock_now_ns();
    const std::int64_t frame = engine::test::readFrameBand(v210, engine::kPixelFormatV210, width, height, rowBytes);
    if (frame >= 0 && std::size_t(frame) < kTrackedFrames) {
        std::int64_t unseen = 0;
        // The exchange succeeds only while the slot is still 0, so a picture transferred again
        // keeps its first time.
        arrivals()[std::size_t(frame)].compare_exchange_strong(unseen, now);
    }
    return frame;
}

}  // namespace

SimulatedCardRig::SimulatedCardRig(const std::string& cardsJson) {
    // A file per rig: the driver of a file lives as long as the process.
    static int files = 0;
    const std::string path = engine::test::writeScratchFile("player-cards-" + std::to_string(files++) + ".json",
                                                            R"({"cards": [)" + cardsJson + "]}");
    // Must be set before fromEnvironment() runs, as the driver is made from this variable.
    setenv(aja::kSimulatedCardsVariable, path.c_str(), 1);
    driver_ = aja::SimulatedAjaDriver::fromEnvironment();
    driver_->setFrameNumberReader(readAndNoteArrival);
    // The table outlives any rig, so times left by an earlier one would otherwise pass for new
    // arrivals.
    forgetArrivals();
}

SimulatedCardRig::~SimulatedCardRig() { unsetenv(aja::kSimulatedCardsVariable); }

std::string SimulatedCardRig::stableId(const std::string& name) {
    // The extra element keeps the buffer non-empty even when no device is counted.
    std::vector<COutputDeviceInfo> outputs(std::size_t(zk_output_device_count()) + 1);
    const int count = zk_get_output_devices(outputs.data(), int(outputs.size()));
    for (int index = 0; index < count; ++index)
        if (outputs[std::size_t(index)].kind == 0 && name == outputs[std::size_t(index)].name)
            return outputs[std::size_t(index)].stableID;
    return {};
}

std::vector<aja::TransferRecord> SimulatedCardRig::clipTransfers(std::size_t index) const {
    std::vector<aja::TransferRecord> clip;
    // Records with a negative frame number carry no clip picture and are dropped; the rest keep
    // their transfer order.
    for (const aja::TransferRecord& record : card(index).transfers())
        if (record.frameNumber >= 0) clip.push_back(record);
    return clip;
}

std::optional<std::int64_t> SimulatedCardRig::waitForArrival(std::int64_t frame,
                                                             std::chrono::milliseconds limit) const {
    // The main thread's events go on meanwhile: the player publishes through them.
    const std::atomic<std::int64_t>& arrival = arrivals()[std::size_t(frame)];
    if (!QTest::qWaitFor([&] { return arrival.load() != 0; }, int(limit.count()))) return std::nullopt;
    return arrival.load();
}

bool SimulatedCardRig::waitForArrivalFrom(std::int64_t frame, std::chrono::milliseconds limit) const {
    const auto& table = arrivals();
    return QTest::qWaitFor(
        [&] {
            // The search covers slots from frame to 1023. With frame at 1024 the range is empty,
            // so the wait runs to its limit and returns false.
            return std::any_of(table.begin() + frame, table.end(),
                               [](const std::atomic<std::int64_t>& arrival) { return arrival.load() != 0; });
        },
        int(limit.count()));
}

void SimulatedCardRig::forgetArrivals() {
    // Slots are cleared one by one, so a transfer still running can note its picture again
    // straight away.
    for (std::atomic<std::int64_t>& arrival : arrivals()) arrival.store(0);
}

std::string numberedClipWithTimecode(double seconds) {
    std::vector<std::string> arguments = engine::test::frameNumberedFlatInput("25", seconds, 128, 1920, 1080);
    const std::vector<std::string> audio = engine::test::audioRampInput(2, 48000, seconds);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    // Output options follow both inputs. A group of 25 pictures puts key frames at most one second
    // apart at 25 fps.
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25",
                                       "-crf", "18", "-c:a", "pcm_s16le", "-timecode", "01:00:00:00", "-shortest"});
    // The name carries the length in whole milliseconds, so clips of 1 and 4 seconds become 1000ms
    // and 4000ms and don't share a file.
    return engine::test::testMediaPath(
        {"player-numbered-tc-1080p-" + std::to_string(int(seconds * 1000)) + "ms.mov", arguments});
}

}  // namespace orvelo::test
